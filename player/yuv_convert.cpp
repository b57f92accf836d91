// The YUV entry: picks the row kernels for a path and walks the frame
// through them, straight from the planes when I420 or YV12 fits unscaled,
// otherwise a chunk of sampled columns at a time (shuffled into place where
// the scale allows, gathered one by one where not).
#include "yuv_convert.h"

#include "convert/cpu_features.h"
#include "convert/plan.h"
#include "convert/yuv_plan.h"
#include "convert/yuv_row.h"

namespace {

using convert::Cpu;
using convert::SourceIndex;
using convert::YuvColumns;
using convert::YuvKernels;
using convert::YuvLayout;

// Fills k with the pair of row kernels for path: one that converts a whole unscaled 4:2:0 row, and
// one that converts a planned chunk of sampled columns. The reference and scalar paths share the
// portable pair. False leaves k untouched when a vector path's instruction set is missing on this
// processor, and on a build that is not x86 only the portable cases exist.
bool YuvKernelsFor(ConvertPath path, YuvKernels& k)
{
    switch (path) {
        case ConvertPath::kReference:
        case ConvertPath::kScalar:
            k = {convert::ScalarYuvRow420, convert::ScalarYuvSampledRow};
            return true;
#if defined(__i386__) || defined(__x86_64__)
        case ConvertPath::kSsse3:
            if (!Cpu().ssse3) return false;
            k = {convert::Ssse3YuvRow420, convert::Ssse3YuvSampledRow};
            return true;
        case ConvertPath::kAvx2:
            if (!Cpu().avx2) return false;
            k = {convert::Avx2YuvRow420, convert::Avx2YuvSampledRow};
            return true;
#endif
        default:
            return false;
    }
}

// Returns without writing on a null pointer, a size of zero or less, or a length that fits no
// layout. Otherwise it draws an ow x oh picture into the top-left of dest, by one of two loops.
void ConvertYuvWith(const YuvKernels& k, YuvFormat format, const uint8_t* src, int32_t length, int32_t width,
                    int32_t height, YuvColour colour, uint8_t* dest, int32_t destWidth, int32_t destHeight,
                    int32_t shownWidth, int32_t shownHeight)
{
    if (src == nullptr || dest == nullptr) return;
    if (width <= 0 || height <= 0 || length <= 0 || destWidth <= 0 || destHeight <= 0) return;
    // Every offset below lies inside the layout, which is the whole sample.
    YuvLayout l;
    // The layout, padded or tight, is chosen by length alone, so a sample of any other length
    // draws nothing.
    if (!convert::YuvLayoutOf(format, width, height, length, l)) return;
    const int64_t w = width, h = height;
    int64_t ow, oh;
    convert::DrawnSize(w, h, shownWidth, shownHeight, destWidth, destHeight, ow, oh);
    const convert::YuvCoefficients coefficients = convert::CoefficientsFor(colour);
    // Widened to 64 bits so row offsets such as y * destPitch cannot overflow 32 bits; a 1024-wide
    // texture gives 4096 bytes a row.
    const int64_t destPitch = int64_t{destWidth} * 4;
    const bool packed = format == YuvFormat::kYuy2;
    // The chroma row of a luma row: YUY2 carries its own, 4:2:0 one per two.
    const auto chromaRow = [packed](int64_t sy) { return packed ? sy : sy / 2; };

    // The direct loop runs only when nothing is scaled and U and V are separate planes. YV12
    // differs from I420 only in the plane offsets the layout holds, so one kernel serves both.
    // NV12 and YUY2 take the sampled loop even at full size.
    if (ow == w && oh == h && (format == YuvFormat::kI420 || format == YuvFormat::kYv12)) {
        for (int64_t y = 0; y < oh; ++y) {
            const int64_t c = chromaRow(y) * l.cStride;
            k.row420(src + l.yOffset + y * l.yStride, src + l.uOffset + c, src + l.vOffset + c, dest + y * destPitch,
                     width, coefficients);
        }
        return;
    }

    YuvColumns columns;
    // Output columns are done a chunk at a time, and each chunk's column plan is reused for every
    // row. left caps the last chunk: with ow = C + 5 for a chunk of C columns, the second pass
    // plans 5 columns.
    for (int64_t x0 = 0; x0 < ow; x0 += convert::kYuvColumnChunk) {
        const int64_t left = ow - x0;
        convert::PlanYuvColumns(format, w, ow, x0,
                                static_cast<int32_t>(left < convert::kYuvColumnChunk ? left : convert::kYuvColumnChunk),
                                columns);
        for (int64_t y = 0; y < oh; ++y) {
            // The chroma row comes from the sampled source row, not the output row, so luma and
            // chroma stay on the same source line.
            const int64_t sy = SourceIndex(y, h, oh);
            const int64_t c = chromaRow(sy) * l.cStride;
            k.sampled(src + l.yOffset + sy * l.yStride, src + l.uOffset + c, src + l.vOffset + c, columns,
                      dest + y * destPitch + x0 * 4, coefficients);
        }
    }
}

// The kernels for SelectedConvertPath are looked up once, on the first conversion, and are kept
// for the program's life.
const YuvKernels& SelectedYuvKernels()
{
    static const YuvKernels kernels = [] {
        YuvKernels k{};
        YuvKernelsFor(SelectedConvertPath(), k);
        return k;
    }();
    return kernels;
}

}  // namespace

YuvColour DefaultYuvColour(int32_t height)
{
    // Only the height decides. A 720-row picture gets BT.709, and one of 576 rows gets BT.601;
    // both are limited range.
    if (height > 576) return {YuvMatrix::kBt709, false};
    return {YuvMatrix::kBt601, false};
}

int64_t YuvFrameBytes(YuvFormat format, int32_t width, int32_t height)
{
    YuvLayout l;
    // A size that has no padded layout gives 0.
    return convert::PaddedYuvLayout(format, width, height, l) ? l.bytes : 0;
}

bool ConvertYuvFrameWith(ConvertPath path, YuvFormat format, const uint8_t* src, int32_t length, int32_t width,
                         int32_t height, YuvColour colour, uint8_t* dest, int32_t destWidth, int32_t destHeight,
                         int32_t shownWidth, int32_t shownHeight)
{
    YuvKernels k{};
    // The path is checked before any work, so an unavailable path returns false and leaves dest as
    // it was.
    if (!YuvKernelsFor(path, k)) return false;
    ConvertYuvWith(k, format, src, length, width, height, colour, dest, destWidth, destHeight, shownWidth, shownHeight);
    return true;
}

void ConvertYuvFrame(YuvFormat format, const uint8_t* src, int32_t length, int32_t width, int32_t height,
                     YuvColour colour, uint8_t* dest, int32_t destWidth, int32_t destHeight, int32_t shownWidth,
                     int32_t shownHeight)
{
    ConvertYuvWith(SelectedYuvKernels(), format, src, length, width, height, colour, dest, destWidth, destHeight,
                   shownWidth, shownHeight);
}
