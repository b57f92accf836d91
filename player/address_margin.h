// Whether the address space still has room for another graph.
#pragma once

// True when the free blocks of the address space large enough for a thread
// stack of the decoders hold the margin that one player's graph needs.
bool RoomForAGraph();
