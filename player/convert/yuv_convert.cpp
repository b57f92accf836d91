// The YUV entry: picks the row kernels for a path and walks the frame
// through them, straight from the planes when I420 or YV12 fits unscaled,
// otherwise a chunk of sampled columns at a time (shuffled into place where
// the scale allows, gathered one by one where not).
#include "yuv_convert.h"

#include "cpu_features.h"
#include "frame_convert.h"
#include "plan.h"
#include "yuv_plan.h"
#include "yuv_row.h"

namespace {

using convert::Cpu;
using convert::SourceIndex;
using convert::YuvColumns;
using convert::YuvKernels;
using convert::YuvLayout;

// Fills kernels and returns true for a path this build and processor can run. Returns false,
// leaving kernels as passed, for an x86 path whose instruction set the processor lacks, and for
// any path without a case here. The reference and scalar paths both get the portable rows.
bool YuvKernelsFor(ConvertPath path, YuvKernels& kernels)
{
    switch (path) {
        case ConvertPath::kReference:
        case ConvertPath::kScalar:
            kernels = {convert::ScalarYuvRow420, convert::ScalarYuvSampledRow};
            return true;
#if defined(__i386__) || defined(__x86_64__)
        case ConvertPath::kSsse3:
            if (!Cpu().ssse3) return false;
            kernels = {convert::Ssse3YuvRow420, convert::Ssse3YuvSampledRow};
            return true;
        case ConvertPath::kAvx2:
            if (!Cpu().avx2) return false;
            kernels = {convert::Avx2YuvRow420, convert::Avx2YuvSampledRow};
            return true;
#endif
        default:
            return false;
    }
}

// Draws in one of two ways. An unscaled I420 or YV12 frame goes through row420 a whole row at a
// time, straight from the planes. Everything else, including unscaled NV12 and YUY2, goes through
// sampled rows. The output is cut into chunks of at most kYuvColumnChunk columns, and each chunk
// is planned once and then used for every output row: a 2500-wide drawing takes chunks of 1024,
// 1024 and 452 columns.
void ConvertYuvWith(const YuvKernels& kernels, const uint8_t* src, int32_t length, YuvFormat format, YuvColour colour,
                    const FrameGeometry& geometry, uint8_t* dest)
{
    if (!convert::DrawsAnything(src, length, geometry, dest)) return;
    const int32_t width = geometry.frame.width;
    // Every offset below lies inside the layout, which is the whole sample.
    YuvLayout layout;
    // The sample's length picks padded or tight strides; a length matching neither draws nothing.
    if (!convert::YuvLayoutOf(format, width, geometry.frame.height, length, layout)) return;
    const int64_t w = width, h = geometry.frame.height;
    int64_t ow, oh;
    convert::DrawnSize(geometry, ow, oh);
    const convert::YuvCoefficients coefficients = convert::CoefficientsFor(colour);
    // 64-bit, so that y * destPitch cannot overflow for tall destinations.
    const int64_t destPitch = int64_t{geometry.dest.width} * 4;
    const bool packed = format == YuvFormat::kYuy2;
    // The chroma row of a luma row: YUY2 carries its own, 4:2:0 one per two.
    const auto chromaRow = [packed](int64_t sy) { return packed ? sy : sy / 2; };

    // row420 reads U and V from separate rows, one byte a sample, which only the planar 4:2:0
    // formats give.
    if (ow == w && oh == h && (format == YuvFormat::kI420 || format == YuvFormat::kYv12)) {
        for (int64_t y = 0; y < oh; ++y) {
            // Luma rows 6 and 7, for example, share chroma row 3.
            const int64_t c = chromaRow(y) * layout.cStride;
            kernels.row420(src + layout.yOffset + y * layout.yStride, src + layout.uOffset + c,
                           src + layout.vOffset + c, dest + y * destPitch, width, coefficients);
        }
        return;
    }

    YuvColumns columns;
    for (int64_t x0 = 0; x0 < ow; x0 += convert::kYuvColumnChunk) {
        const int64_t left = ow - x0;
        convert::PlanYuvColumns(format, w, ow, x0,
                                static_cast<int32_t>(left < convert::kYuvColumnChunk ? left : convert::kYuvColumnChunk),
                                columns);
        for (int64_t y = 0; y < oh; ++y) {
            // Each output row reads a single source row, so vertical scaling drops rows rather
            // than blending them.
            const int64_t sy = SourceIndex(y, h, oh);
            const int64_t c = chromaRow(sy) * layout.cStride;
            kernels.sampled(src + layout.yOffset + sy * layout.yStride, src + layout.uOffset + c,
                            src + layout.vOffset + c, columns, dest + y * destPitch + x0 * 4, coefficients);
        }
    }
}

const YuvKernels& SelectedYuvKernels()
{
    // Chosen on the first call and kept from then on; a function-local static is initialised only
    // once, even when first callers race.
    static const YuvKernels kernels = [] {
        YuvKernels picked{};
        YuvKernelsFor(SelectedConvertPath(), picked);
        return picked;
    }();
    return kernels;
}

}  // namespace

YuvColour DefaultYuvColour(int32_t height)
{
    // A 720-row picture gets BT.709 and a 576-row one BT.601, both limited range.
    if (height > 576) return {YuvMatrix::kBt709, false};
    return {YuvMatrix::kBt601, false};
}

YuvColour ChosenColour(const StreamColour& stated, int32_t height)
{
    const YuvColour byHeight = DefaultYuvColour(height);
    // Matrix and range fall back separately, so a stream that states only its range still takes
    // its matrix from the height.
    return {stated.matrix.value_or(byHeight.matrix), stated.fullRange.value_or(byHeight.fullRange)};
}

int64_t YuvFrameBytes(YuvFormat format, int32_t width, int32_t height)
{
    YuvLayout layout;
    // 0 where PaddedYuvLayout refuses, as for a zero or negative size.
    return convert::PaddedYuvLayout(format, width, height, layout) ? layout.bytes : 0;
}

bool ConvertYuvFrameWith(ConvertPath path, const uint8_t* src, int32_t length, YuvFormat format, YuvColour colour,
                         const FrameGeometry& geometry, uint8_t* dest)
{
    YuvKernels kernels{};
    if (!YuvKernelsFor(path, kernels)) return false;
    // True once the path is available, whether or not the length let anything be drawn.
    ConvertYuvWith(kernels, src, length, format, colour, geometry, dest);
    return true;
}

void ConvertYuvFrame(const uint8_t* src, int32_t length, YuvFormat format, YuvColour colour,
                     const FrameGeometry& geometry, uint8_t* dest)
{
    ConvertYuvWith(SelectedYuvKernels(), src, length, format, colour, geometry, dest);
}
