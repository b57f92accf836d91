// Whether the address space still has room for another graph.
#pragma once

#include <cstdint>

// The steps that spend address space, each checked before it is taken.
enum class GraphStep {
    kNew,     // a player and its empty graph
    kRender,  // a file's graph, which will stream
    kStream,  // a rendered graph that starts to stream
};

// True when the process has the margin the step needs for a picture of
// pictureArea pixels (0: no video, or a size the header does not tell),
// both in the Windows memory that VirtualQuery sees and, under Wine,
// outside it.
bool RoomForAGraph(GraphStep step, uint64_t pictureArea = 0);
