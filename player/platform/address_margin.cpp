#include "address_margin.h"

#include "address_space.h"

namespace {

// Under Wine a 32-bit process's 4 GiB hold two pools. Windows memory (what
// VirtualQuery calls free) takes DirectShow's thread stacks and the frame
// buffers; the rest, which Wine leaves unmapped, takes the Unix side:
// GStreamer's thread stacks (8 MiB each, in one piece) and its decoded
// frames. When either runs out, Wine's splitter waits for ever inside
// RenderFile for a thread that was never made, or GLib ends the process on a
// failed allocation.
//
// Windows memory: only free blocks that can still take a GStreamer stack
// count (freed players leave the space in pieces). The hangs came with less
// than 4 MiB left in the largest block; two stacks' worth, 16 MiB, keeps
// twenty sound players alive at once. A player can take more (46 MiB for a
// 1080p H.264 file, playing): near the end one render may still fail.
constexpr size_t kUsableBlockBytes = (size_t{8} << 20) + (size_t{64} << 10);
constexpr size_t kWindowsMarginBytes = size_t{16} << 20;
// The Unix side: a player took at most 124 MiB (the same file); 160 MiB
// leaves the game some for its own.
constexpr uint64_t kUnmappedMarginBytes = uint64_t{160} << 20;

}  // namespace

bool RoomForAGraph()
{
    size_t usable = 0;
    ForEachRegion([&](const MEMORY_BASIC_INFORMATION& region) {
        if (region.State == MEM_FREE && region.RegionSize >= kUsableBlockBytes) usable += region.RegionSize;
    });
    // On Windows every mapping is in VirtualQuery's view, and the second
    // test always holds.
    const uint64_t mapped = VirtualSize();
    return usable >= kWindowsMarginBytes && mapped + kUnmappedMarginBytes <= kProcessAddressRange;
}
