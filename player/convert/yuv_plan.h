// Where a YUV frame's planes lie in the sample, which samples each output
// pixel takes, and the colour matrix as the rows' fixed-point constants.
#pragma once

#include <cstdint>

#include "yuv_convert.h"

namespace convert {

// Offsets and strides in the sample. For YUY2 every plane is the packed
// row: Y at 2 x, U at 4 (x / 2) + 1, V at 4 (x / 2) + 3.
struct YuvLayout {
    int64_t yOffset, uOffset, vOffset;
    int64_t yStride, cStride;
    int64_t bytes;  // the sample's whole size
};

// The layout Wine's splitter gives (GStreamer's: rows padded to 4 bytes).
bool PaddedYuvLayout(YuvFormat format, int64_t w, int64_t h, YuvLayout& layout);

// The layout of the sample, picked by its length: the padded one, else the
// tight one of an even-sized frame. False when length matches neither.
bool YuvLayoutOf(YuvFormat format, int32_t width, int32_t height, int32_t length, YuvLayout& layout);

// The matrix in the rows' arithmetic, all Q14 but the luma offset: with
// c, d, e the luma less yOffset, and U and V less 128, each times 128,
//   R = y + mulhrs(e, vr),  G = y + (mulhrs(d, ug) + mulhrs(e, vg)),
//   B = y +sat (d + mulhrs(d, ubLess2)),  where y = mulhrs(c, yc) + 32,
// then >> 6 and clamped. Only B's last addition can pass 16 bits, and it
// saturates as the SIMD instruction does; the chroma terms depend on U and
// V alone, so 4:2:0 rows work them out once for two pixels. Every path
// computes exactly this.
struct YuvCoefficients {
    int16_t yOffset, yc, vr, ug, vg, ubLess2;
};

YuvCoefficients CoefficientsFor(YuvColour colour);

// Per output column of a chunk: the source luma and chroma offsets within
// their rows (for YUY2 and NV12 in bytes of the packed row). A whole texture
// row, kept on the stack so nothing is allocated.
constexpr int32_t kYuvColumnChunk = 1024;
constexpr int32_t kYuvGroup = 16;

struct YuvColumns {
    int32_t n;
    uint32_t luma[kYuvColumnChunk];
    uint32_t chroma[kYuvColumnChunk];
    // Planar frames scaled by less than 2: the first `groups` groups of 16
    // columns can be gathered with shuffles, luma from the 32 bytes at
    // lumaBase[g] (picked by lumaLo[g] and lumaHi[g]), U and V each from the
    // 16 bytes at chromaBase[g] (picked by chromaPick[g]). Those loads stay
    // within the row's samples. The columns after them go one by one.
    int32_t groups;
    uint32_t lumaBase[kYuvColumnChunk / kYuvGroup];
    uint32_t chromaBase[kYuvColumnChunk / kYuvGroup];
    uint8_t lumaLo[kYuvColumnChunk / kYuvGroup][16];
    uint8_t lumaHi[kYuvColumnChunk / kYuvGroup][16];
    uint8_t chromaPick[kYuvColumnChunk / kYuvGroup][16];
};

// Fills c for the n output columns from x0 on (n <= kYuvColumnChunk) of a
// w-wide frame drawn ow wide.
void PlanYuvColumns(YuvFormat format, int64_t w, int64_t ow, int64_t x0, int32_t n, YuvColumns& c);

}  // namespace convert
