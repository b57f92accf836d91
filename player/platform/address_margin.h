// Whether the address space still has room for another graph.
#pragma once

// True when the process has the margin one player's graph needs, both in the
// Windows memory that VirtualQuery sees and, under Wine, outside it.
bool RoomForAGraph();
