// What a load decides once of its file, from the file's header and the
// graph: the rooms after it (the video route, the geometry, the timing) read
// these facts, never the header, so that no room matches the header to the
// graph's streams again.
#pragma once

#include <windows.h>

#include "graph/video_types.h"
#include "media/media_header.h"

struct FileFacts {
    // The header's account of the video stream the grabber takes: the
    // header's stream of the picture size that stream offers. videoKnown is
    // false when the header states none of that size (a container it does
    // not read, a size it does not give).
    bool videoKnown = false;
    VideoStream video;
    // How much later than their presentation times Wine's splitter stamps
    // the frames and the sound: it does not apply an ISO file's edit list,
    // another platform's splitter does.
    LONGLONG frameOffset = 0;
    LONGLONG soundOffset = 0;
    // A fragmented ISO file's length by its own fragments, which can reach
    // past the graph's; 0 for other files.
    LONGLONG fragmentedDuration = 0;
};

// The facts of a file whose main video stream, the one the grabber is to
// take, offers mainVideo first (not found: no video).
FileFacts DecideFileFacts(const MediaHeader& header, const VideoOffer& mainVideo);
