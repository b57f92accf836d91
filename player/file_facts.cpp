#include "file_facts.h"

#include "graph/video_types.h"
#include "platform/platform.h"

FileFacts DecideFileFacts(const MediaHeader& header, IPin* mainVideo)
{
    FileFacts facts;
    if (mainVideo) {
        const VideoOffer offer = FirstVideoOffer(mainVideo);
        const VideoStream* stream =
            offer.found && offer.hasPicture ? StreamOfSize(header, offer.width, offer.height) : nullptr;
        facts.videoKnown = stream != nullptr;
        if (stream) facts.video = *stream;
    }
    if (RunningOnWine()) {
        facts.frameOffset = header.videoEditStart;
        facts.soundOffset = header.hasSound ? header.soundEditStart : header.videoEditStart;
    }
    facts.fragmentedDuration = header.fragmentedDuration;
    return facts;
}
