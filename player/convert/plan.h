// Where each output pixel of a frame comes from: the output size, the
// source row and column behind every output row and column, and which
// sampled columns can be gathered with 16-byte shuffles.
#pragma once

#include <cstdint>

#include "formats.h"

namespace convert {

// Pixels are read 3 bytes apart, whatever the pixel size: RGB24 as
// DirectShow delivers it, blue first. Pixels with alpha are read whole.
constexpr int64_t kReadBytesPerPixel = 3;

// What every conversion path works from: the source geometry and the output
// size, the size the frame is shown at when it fits, otherwise the largest
// aspect-kept size inside dest.
struct FramePlan {
    int32_t stride;      // bytes between rows in memory
    int64_t pixelBytes;  // bytes between pixels read: 3, or 4 with alpha
    int64_t rowBytes;    // bytes a row's pixels take, without padding
    int64_t w, h;        // the frame
    int64_t dw;          // dest row length, in pixels
    int64_t ow, oh;      // the picture written at dest's top-left
    RowOrder order;
    bool alpha;  // each pixel's fourth byte is its alpha, kept
};

// The size a w x h frame is drawn at in a dw x dh dest: the frame itself
// when it fits, otherwise the largest aspect-kept size inside, at least one
// pixel each way. All sides positive.
void FitInside(int64_t w, int64_t h, int64_t dw, int64_t dh, int64_t& ow, int64_t& oh);

// The source row or column (of n) that output row or column i (of on)
// shows: the nearest sample, i itself when n == on.
inline int64_t SourceIndex(int64_t i, int64_t n, int64_t on)
{
    return i * n / on;
}

// The size a frame is drawn at in its dest: the shown size fitted inside,
// the frame's own when either side of the shown size is not positive.
void DrawnSize(const FrameGeometry& geometry, int64_t& ow, int64_t& oh);

// Whether the pointers and the geometry's sizes and length leave anything
// to write.
bool DrawsAnything(const uint8_t* src, int32_t length, const FrameGeometry& geometry, const uint8_t* dest);

// False when nothing is to be written.
bool PlanFrame(const uint8_t* src, int32_t length, RgbFormat format, const FrameGeometry& geometry, const uint8_t* dest,
               FramePlan& plan);

// The offset in the sample of the row that output row y shows, or -1 when
// the sample does not hold all of that row's pixels (a short sample keeps
// only its complete rows; the rest of dest stays as it was).
int64_t SourceRowStart(const FramePlan& plan, int64_t y, int32_t length);

// The offset within its row of the pixel that output column x shows.
inline int64_t SourceColumnOffset(const FramePlan& plan, int64_t x)
{
    // Equals x * 3 (x * 4 with alpha) when the frame fits unscaled.
    return SourceIndex(x, plan.w, plan.ow) * plan.pixelBytes;
}

// Columns of a scaled frame worked out at once: a whole 1024-wide texture
// row, kept on the stack so nothing is allocated.
constexpr int32_t kColumnChunk = 1024;
constexpr int32_t kGroupPixels = 4;

// Which source bytes n output columns take, the same for every row.
struct Columns {
    int32_t n;
    // Of the pixel each column samples, from the row's start; these rise.
    uint32_t offsets[kColumnChunk];
    // The first `groups` groups of 4 columns can also be gathered with
    // shuffles: 16 bytes loaded at base[g] (and 16 more after them when
    // loads is 2), picked by lo[g] (and hi[g]). Those loads stay within the
    // row's pixels. The columns after them go one by one.
    int32_t groups;
    int32_t loads;
    uint32_t base[kColumnChunk / kGroupPixels];
    uint8_t lo[kColumnChunk / kGroupPixels][16];
    uint8_t hi[kColumnChunk / kGroupPixels][16];
};

// Fills c for the n output columns from x0 on (n <= kColumnChunk). Pixels
// with alpha get no groups: the shuffles take 3-byte pixels only.
void PlanColumns(const FramePlan& plan, int64_t x0, int32_t n, Columns& c);

}  // namespace convert
