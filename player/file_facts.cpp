/*
 * Builds a load's FileFacts. It looks up the header stream matching the main video's offered size,
 * and only on Wine does it take the header's edit-list starts as the frame and sound offsets.
 */
#include "file_facts.h"

#include "platform/platform.h"

FileFacts DecideFileFacts(const MediaHeader& header, const VideoOffer& mainVideo)
{
    FileFacts facts;
    const VideoStream* stream =
        mainVideo.found && mainVideo.hasPicture ? StreamOfSize(header, mainVideo.width, mainVideo.height) : nullptr;
    facts.videoKnown = stream != nullptr;
    if (stream) facts.video = *stream;
    if (RunningOnWine()) {
        facts.frameOffset = header.videoEditStart;
        // A file without sound takes the video's start for both offsets.
        facts.soundOffset = header.hasSound ? header.soundEditStart : header.videoEditStart;
    }
    facts.fragmentedDuration = header.fragmentedDuration;
    return facts;
}
