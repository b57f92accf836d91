// The public entry: picks the row kernels for a path and walks the frame's
// rows through them.
#include "frame_convert.h"

#include "cpu_features.h"
#include "plan.h"
#include "row.h"

namespace {

using convert::Columns;
using convert::Cpu;
using convert::FramePlan;
using convert::Kernels;

// Returns true, filling kernels, only for a path this build and processor can run. kReference has
// no row kernels and falls to default like an x86 path on a non-x86 build, so it returns false
// with kernels left untouched.
bool KernelsFor(ConvertPath path, Kernels& kernels)
{
    switch (path) {
        case ConvertPath::kScalar:
            kernels = {convert::ScalarRow, convert::ScalarSampledRow};
            return true;
#if defined(__i386__) || defined(__x86_64__)
        case ConvertPath::kSsse3:
            if (!Cpu().ssse3) return false;
            kernels = {convert::Ssse3Row, convert::Ssse3SampledRow};
            return true;
        case ConvertPath::kAvx2:
            if (!Cpu().avx2) return false;
            kernels = {convert::Avx2Row, convert::Avx2SampledRow};
            return true;
#endif
        default:
            return false;
    }
}

// Frames with alpha always take the alpha kernels, whatever path was picked, because the shuffle
// kernels and their column masks handle 3-byte pixels only. Dest rows are dw * 4 bytes apart, so
// the picture lands in dest's top-left.
void ConvertWith(const Kernels& kernels, const uint8_t* src, int32_t length, RgbFormat format,
                 const FrameGeometry& geometry, uint8_t* dest)
{
    FramePlan plan;
    if (!convert::PlanFrame(src, length, format, geometry, dest, plan)) return;
    const int64_t destPitch = plan.dw * 4;
    const Kernels rows = plan.alpha ? Kernels{convert::AlphaRow, convert::AlphaSampledRow} : kernels;

    if (plan.ow == plan.w) {
        // Every column, so whole rows; only rows may be skipped, sampled or repeated.
        for (int64_t y = 0; y < plan.oh; ++y) {
            // A negative start means the sample cannot hold that whole row, so the dest row keeps
            // what it held.
            const int64_t rowStart = convert::SourceRowStart(plan, y, length);
            if (rowStart < 0) continue;
            rows.row(src + rowStart, dest + y * destPitch, static_cast<int32_t>(plan.ow));
        }
        return;
    }

    Columns columns;
    // Scaled columns are planned in chunks of at most kColumnChunk, so they fit Columns' fixed
    // arrays, and each chunk's plan serves every row. For example, ow 1500 gives chunks at x0 0
    // (1024 columns) and x0 1024 (476 columns).
    for (int64_t x0 = 0; x0 < plan.ow; x0 += convert::kColumnChunk) {
        const int64_t left = plan.ow - x0;
        convert::PlanColumns(
            plan, x0, static_cast<int32_t>(left < convert::kColumnChunk ? left : convert::kColumnChunk), columns);
        for (int64_t y = 0; y < plan.oh; ++y) {
            const int64_t rowStart = convert::SourceRowStart(plan, y, length);
            if (rowStart < 0) continue;
            // The chunk's output starts x0 pixels, 4 bytes each, into the dest row.
            rows.sampled(src + rowStart, dest + y * destPitch + x0 * 4, columns);
        }
    }
}

ConvertPath PickPath()
{
    if (Cpu().avx2) return ConvertPath::kAvx2;
    if (Cpu().ssse3) return ConvertPath::kSsse3;
    return ConvertPath::kScalar;
}

const Kernels& SelectedKernels()
{
    // Picked on first call. PickPath names a SIMD path only when its Cpu flag is set, and
    // KernelsFor checks the same flag, so the picked path is always accepted here.
    static const Kernels kernels = [] {
        Kernels picked{};
        KernelsFor(PickPath(), picked);
        return picked;
    }();
    return kernels;
}

}  // namespace

ConvertPath SelectedConvertPath()
{
    // Cached apart from SelectedKernels, but both come from PickPath on the same cached Cpu(), so
    // the name reported matches the kernels ConvertFrame runs.
    static const ConvertPath path = PickPath();
    return path;
}

bool ConvertPathAvailable(ConvertPath path)
{
    if (path == ConvertPath::kReference) return true;
    Kernels kernels{};
    return KernelsFor(path, kernels);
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
    return "?";
}

bool ConvertFrameWith(ConvertPath path, const uint8_t* src, int32_t length, RgbFormat format,
                      const FrameGeometry& geometry, uint8_t* dest)
{
    // The reference path has no row kernels; it runs its own loop and is available on every build.
    if (path == ConvertPath::kReference) {
        ConvertFrameReference(src, length, format, geometry, dest);
        return true;
    }
    Kernels kernels{};
    if (!KernelsFor(path, kernels)) return false;
    ConvertWith(kernels, src, length, format, geometry, dest);
    return true;
}

void ConvertFrame(const uint8_t* src, int32_t length, RgbFormat format, const FrameGeometry& geometry, uint8_t* dest)
{
    ConvertWith(SelectedKernels(), src, length, format, geometry, dest);
}
