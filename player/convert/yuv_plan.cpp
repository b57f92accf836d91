/*
 * Works out where each plane of a YUV sample starts and how far apart its rows lie, which source
 * bytes each output column of a chunk reads, and the fixed-point colour constants the row kernels
 * use. The padded layout is always computed first. YuvLayoutOf keeps it when its size equals the
 * sample's length, and otherwise tries the tight layout of an even-sized frame. PlanYuvColumns
 * fills per-column offsets for every format, then, for I420 and YV12 only, a leading run of
 * 16-column groups whose samples shuffles can fetch.
 */
#include "yuv_plan.h"

#include <cmath>

#include "plan.h"

namespace convert {
namespace {

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
int64_t Pad4(int64_t n)
{
    return (n + 3) & ~int64_t{3};
}

}  // namespace

bool PaddedYuvLayout(YuvFormat format, int64_t w, int64_t h, YuvLayout& layout)
{
    if (w <= 0 || h <= 0) return false;
    // Rounded up, so a 5 x 5 frame has chroma 3 wide and 3 high.
    const int64_t chromaWidth = (w + 1) / 2, chromaRows = (h + 1) / 2;
    layout.yOffset = 0;
    switch (format) {
        case YuvFormat::kI420:
        case YuvFormat::kYv12: {
            layout.yStride = Pad4(w);
            layout.cStride = Pad4(chromaWidth);
            // The luma plane takes an even number of rows.
            const int64_t first = layout.yStride * 2 * chromaRows;
            const int64_t second = first + layout.cStride * chromaRows;
            layout.uOffset = format == YuvFormat::kI420 ? first : second;
            layout.vOffset = format == YuvFormat::kI420 ? second : first;
            // For a 6 x 5 I420 frame, luma takes stride 8 over 6 rows, 48 bytes. U starts at 48
            // with stride 4 over 3 rows, V starts at 60, and the sample is 72 bytes.
            layout.bytes = second + layout.cStride * chromaRows;
            return true;
        }
        case YuvFormat::kNv12:
            layout.yStride = layout.cStride = Pad4(w);
            layout.uOffset = layout.yStride * 2 * chromaRows;
            layout.vOffset = layout.uOffset + 1;
            layout.bytes = layout.uOffset + layout.cStride * chromaRows;
            return true;
        case YuvFormat::kYuy2:
            // chromaWidth pairs of 4 bytes each, already a multiple of 4: a 5-wide row is 12
            // bytes.
            layout.yStride = layout.cStride = Pad4(2 * chromaWidth * 2);
            layout.uOffset = 1;
            layout.vOffset = 3;
            layout.bytes = layout.yStride * h;
            return true;
    }
    return false;
}

bool YuvLayoutOf(YuvFormat format, int32_t width, int32_t height, int32_t length, YuvLayout& layout)
{
    const int64_t w = width, h = height;
    if (!PaddedYuvLayout(format, w, h, layout)) return false;
    if (layout.bytes == length) return true;
    // A tight layout is no smaller than its luma plane; past the length,
    // its size (up to 3 * 2^62 bytes) need not be worked out.
    if (w % 2 != 0 || h % 2 != 0 || w * h > length) return false;
    // Tight planes: luma rows width bytes apart, chroma rows half that.
    switch (format) {
        // The two layouts differ in size for such widths: a 1366 x 1080 I420 frame is 2216160
        // bytes padded and 2212920 tight.
        case YuvFormat::kI420:
        case YuvFormat::kYv12:
            layout.yStride = w;
            layout.cStride = w / 2;
            layout.uOffset = w * h + (format == YuvFormat::kI420 ? 0 : w * h / 4);
            layout.vOffset = w * h + (format == YuvFormat::kI420 ? w * h / 4 : 0);
            layout.bytes = w * h * 3 / 2;
            break;
        case YuvFormat::kNv12:
            layout.yStride = layout.cStride = w;
            layout.uOffset = w * h;
            layout.vOffset = w * h + 1;
            layout.bytes = w * h * 3 / 2;
            break;
        case YuvFormat::kYuy2:
            // uOffset 1 and vOffset 3 carry over from the padded layout set above.
            layout.yStride = layout.cStride = 2 * w;
            layout.bytes = 2 * w * h;
            break;
    }
    return layout.bytes == length;
}

// Offsets are relative to a row's start, so one plan serves every row. Source column 7, for
// example, reads luma 7 and chroma 3 in I420 and YV12, luma 7 and the U,V pair at byte 6 in NV12,
// and luma byte 14 and the pair at byte 12 in YUY2, whose U and V then fall at 13 and 15 through
// the layout's offsets.
void PlanYuvColumns(YuvFormat format, int64_t w, int64_t ow, int64_t x0, int32_t n, YuvColumns& c)
{
    c.n = n;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t sx = SourceIndex(x0 + i, w, ow);
        // Offsets within a row, below its stride, so 32 bits hold them.
        switch (format) {
            case YuvFormat::kI420:
            case YuvFormat::kYv12:
                c.luma[i] = static_cast<uint32_t>(sx);
                c.chroma[i] = static_cast<uint32_t>(sx / 2);
                break;
            case YuvFormat::kNv12:
                c.luma[i] = static_cast<uint32_t>(sx);
                c.chroma[i] = static_cast<uint32_t>(sx / 2 * 2);
                break;
            case YuvFormat::kYuy2:
                c.luma[i] = static_cast<uint32_t>(2 * sx);
                c.chroma[i] = static_cast<uint32_t>(sx / 2 * 4);
                break;
        }
    }

    c.groups = 0;
    if (format != YuvFormat::kI420 && format != YuvFormat::kYv12) return;
    const int64_t chromaWidth = (w + 1) / 2;
    // Groups form only a prefix: the first one that fails ends the loop, and the kernels gather
    // every column from groups * 16 on one at a time. A group fits when its 16 luma picks span
    // under 32 bytes and its chroma picks under 16, so two loads and one load cover them. Those
    // loads must also end within the row's w luma and chromaWidth chroma samples.
    for (int32_t g = 0; g < n / kYuvGroup; ++g) {
        const uint32_t* luma = c.luma + g * kYuvGroup;
        const uint32_t* chroma = c.chroma + g * kYuvGroup;
        const bool fits = luma[kYuvGroup - 1] - luma[0] < 32 && chroma[kYuvGroup - 1] - chroma[0] < 16 &&
                          luma[0] + 32 <= w && chroma[0] + 16 <= chromaWidth;
        if (!fits) break;
        c.lumaBase[g] = luma[0];
        c.chromaBase[g] = chroma[0];
        for (int32_t column = 0; column < kYuvGroup; ++column) {
            const uint32_t j = luma[column] - luma[0];
            // pshufb zeroes each byte whose index has its top bit set, so every column picks from
            // exactly one of the two luma loads, and the kernels OR the two results. An offset of
            // 20 gives lumaLo 0x80 and lumaHi 4.
            c.lumaLo[g][column] = j < 16 ? static_cast<uint8_t>(j) : 0x80;
            c.lumaHi[g][column] = j >= 16 ? static_cast<uint8_t>(j - 16) : 0x80;
            c.chromaPick[g][column] = static_cast<uint8_t>(chroma[column] - chroma[0]);
        }
        c.groups = g + 1;
    }
}

YuvCoefficients CoefficientsFor(YuvColour colour)
{
    double kr = 0.299, kb = 0.114;
    if (colour.matrix == YuvMatrix::kBt709) kr = 0.2126, kb = 0.0722;
    if (colour.matrix == YuvMatrix::kBt2020) kr = 0.2627, kb = 0.0593;
    const double kg = 1 - kr - kb;
    // Limited range stretches 219 luma levels and 224 chroma levels to 255; for limited range, yc
    // is 255 / 219 * 16384, about 19077.
    const double yScale = colour.fullRange ? 1.0 : 255.0 / 219.0;
    const double cScale = colour.fullRange ? 1.0 : 255.0 / 224.0;
    const auto q14 = [](double v) { return static_cast<int16_t>(std::lround(v * 16384)); };
    YuvCoefficients coefficients;
    coefficients.yOffset = colour.fullRange ? 0 : 16;
    coefficients.yc = q14(yScale);
    coefficients.vr = q14(2 * (1 - kr) * cScale);
    coefficients.ug = q14(-2 * (1 - kb) * kb / kg * cScale);
    coefficients.vg = q14(-2 * (1 - kr) * kr / kg * cScale);
    // The rows add d itself, which acts as a factor of 2, and multiply only by the remainder. The
    // full blue factor, about 2.02 for limited BT.601, would not fit Q14, which holds only values
    // below 2.
    coefficients.ubLess2 = q14(2 * (1 - kb) * cScale - 2);
    return coefficients;
}

}  // namespace convert
