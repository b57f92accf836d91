// The public entry: picks the row kernels for a path and walks the frame's
// rows through them.
#include "frame_convert.h"

#include "convert/cpu_features.h"
#include "convert/plan.h"
#include "convert/row.h"

namespace {

using convert::Columns;
using convert::Cpu;
using convert::FramePlan;
using convert::Kernels;

// Fills k for the path and reports whether this processor can run it. kReference has no kernels
// here, and any path not built for this architecture gives false.
bool KernelsFor(ConvertPath path, Kernels& k)
{
    switch (path) {
        case ConvertPath::kScalar:
            k = {convert::ScalarRow, convert::ScalarSampledRow};
            return true;
#if defined(__i386__) || defined(__x86_64__)
        case ConvertPath::kSsse3:
            if (!Cpu().ssse3) return false;
            k = {convert::Ssse3Row, convert::Ssse3SampledRow};
            return true;
        case ConvertPath::kAvx2:
            if (!Cpu().avx2) return false;
            k = {convert::Avx2Row, convert::Avx2SampledRow};
            return true;
#endif
        default:
            return false;
    }
}

void ConvertWith(const Kernels& k, const uint8_t* src, int32_t length, int32_t width, int32_t height,
                 int32_t bytesPerPixel, uint8_t* dest, int32_t destWidth, int32_t destHeight, RowOrder order,
                 int32_t shownWidth, int32_t shownHeight)
{
    FramePlan plan;
    // PlanFrame rejects input it cannot plan, such as a non-positive size or length, and then
    // nothing is written.
    if (!convert::PlanFrame(src, length, width, height, bytesPerPixel, dest, destWidth, destHeight, order, shownWidth,
                            shownHeight, plan))
        return;
    // Computed in 64 bits, so y * destPitch is also a 64-bit product.
    const int64_t destPitch = plan.dw * 4;

    if (plan.ow == plan.w) {
        // Every column, so whole rows; only rows may be skipped, sampled or repeated.
        for (int64_t y = 0; y < plan.oh; ++y) {
            const int64_t rowStart = convert::SourceRowStart(plan, y, length);
            // A negative start means this output row has no source row, so the destination row
            // keeps what it held.
            if (rowStart < 0) continue;
            k.row(src + rowStart, dest + y * destPitch, static_cast<int32_t>(plan.ow));
        }
        return;
    }

    Columns columns;
    // Columns are planned one chunk at a time, the last chunk taking whatever is left (ow - x0).
    // Each chunk's column map is computed once and reused for every row.
    for (int64_t x0 = 0; x0 < plan.ow; x0 += convert::kColumnChunk) {
        const int64_t left = plan.ow - x0;
        convert::PlanColumns(
            plan, x0, static_cast<int32_t>(left < convert::kColumnChunk ? left : convert::kColumnChunk), columns);
        for (int64_t y = 0; y < plan.oh; ++y) {
            const int64_t rowStart = convert::SourceRowStart(plan, y, length);
            if (rowStart < 0) continue;
            // x0 * 4 steps to the chunk's first output pixel in the row.
            k.sampled(src + rowStart, dest + y * destPitch + x0 * 4, columns);
        }
    }
}

// Prefers the widest available instruction set: AVX2, then SSSE3, then scalar.
ConvertPath PickPath()
{
    if (Cpu().avx2) return ConvertPath::kAvx2;
    if (Cpu().ssse3) return ConvertPath::kSsse3;
    return ConvertPath::kScalar;
}

const Kernels& SelectedKernels()
{
    // Chosen once, on the first call. The result of KernelsFor is ignored, because PickPath only
    // names a path whose feature check passed.
    static const Kernels kernels = [] {
        Kernels k{};
        KernelsFor(PickPath(), k);
        return k;
    }();
    return kernels;
}

}  // namespace

ConvertPath SelectedConvertPath()
{
    // Cached apart from SelectedKernels; both come from PickPath.
    static const ConvertPath path = PickPath();
    return path;
}

bool ConvertPathAvailable(ConvertPath path)
{
    // The reference loop needs no processor feature.
    if (path == ConvertPath::kReference) return true;
    Kernels k{};
    return KernelsFor(path, k);
}

const char* ConvertPathName(ConvertPath path)
{
    switch (path) {
        case ConvertPath::kReference:
            return "reference";
        case ConvertPath::kScalar:
            return "scalar";
        case ConvertPath::kSsse3:
            return "ssse3";
        case ConvertPath::kAvx2:
            return "avx2";
    }
    // Reached only for a value outside the enum.
    return "?";
}

bool ConvertFrameWith(ConvertPath path, const uint8_t* src, int32_t length, int32_t width, int32_t height,
                      int32_t bytesPerPixel, uint8_t* dest, int32_t destWidth, int32_t destHeight, RowOrder order,
                      int32_t shownWidth, int32_t shownHeight)
{
    if (path == ConvertPath::kReference) {
        ConvertFrameReference(src, length, width, height, bytesPerPixel, dest, destWidth, destHeight, order, shownWidth,
                              shownHeight);
        return true;
    }
    Kernels k{};
    // An unavailable path returns false before anything is written.
    if (!KernelsFor(path, k)) return false;
    ConvertWith(k, src, length, width, height, bytesPerPixel, dest, destWidth, destHeight, order, shownWidth,
                shownHeight);
    return true;
}

void ConvertFrame(const uint8_t* src, int32_t length, int32_t width, int32_t height, int32_t bytesPerPixel,
                  uint8_t* dest, int32_t destWidth, int32_t destHeight, RowOrder order, int32_t shownWidth,
                  int32_t shownHeight)
{
    ConvertWith(SelectedKernels(), src, length, width, height, bytesPerPixel, dest, destWidth, destHeight, order,
                shownWidth, shownHeight);
}
