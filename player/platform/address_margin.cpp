#include "address_margin.h"

#include <algorithm>

#include "address_space.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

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

// The Unix side. A player maps its threads' stacks and buffers, and decoded
// frames in GStreamer's pools, which grow with the picture: an I420 frame is
// 1.5 bytes a pixel (3 MiB at 1080p, 47.5 MiB at 7680 x 4320, which GLib
// cannot allocate in pieces). Measured per player, the process's first
// aside: a rendered graph holds up to 9 frames beyond its base, a playing
// one up to 7 more. The margins leave the game kGameBytes besides.
constexpr uint64_t kPlayerBaseBytes = 64 * kMiB;
constexpr uint64_t kFramesRendered = 9;
constexpr uint64_t kFramesStreaming = 7;
constexpr uint64_t kGameBytes = 36 * kMiB;
// Never less than this, whatever the picture: what a player without video
// or of a small picture needs, 124 MiB at most, and the game's share.
constexpr uint64_t kLeastUnmappedBytes = 160 * kMiB;

uint64_t UnmappedMargin(GraphStep step, uint64_t pictureArea)
{
    const uint64_t frame = pictureArea * 3 / 2;
    uint64_t needed = 0;
    switch (step) {
        case GraphStep::kNew:
            break;
        case GraphStep::kRender:
            // The graph will stream: what the render maps and what playing adds.
            needed = kGameBytes + kPlayerBaseBytes + (kFramesRendered + kFramesStreaming) * frame;
            break;
        case GraphStep::kStream:
            needed = kGameBytes + kFramesStreaming * frame;
            break;
    }
    return std::max(needed, kLeastUnmappedBytes);
}

}  // namespace

bool RoomForAGraph(GraphStep step, uint64_t pictureArea)
{
    size_t usable = 0;
    ForEachRegion([&](const MEMORY_BASIC_INFORMATION& region) {
        if (region.State == MEM_FREE && region.RegionSize >= kUsableBlockBytes) usable += region.RegionSize;
    });
    // On Windows every mapping is in VirtualQuery's view, and the second
    // test always holds.
    const uint64_t mapped = VirtualSize();
    return usable >= kWindowsMarginBytes && mapped + UnmappedMargin(step, pictureArea) <= kProcessAddressRange;
}
