// Native timings of the frame conversion against the plain byte loop,
// libyuv and memcpy, into the player's 1024 x 1024 texture; and of the YUV
// conversion against libyuv's I420ToABGR (plus ARGBScale for frames larger
// than the texture).
#include "convert/frame_convert.h"
#include "noise.h"
#include "libyuv_i420.h"
#include "convert/yuv_convert.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The texture's side in pixels; kPitch is its row length at 4 bytes a pixel, 1024 * 4 = 4096
// bytes, and every benchmark writes rows that far apart.
constexpr int32_t kTexture = 1024;
constexpr int64_t kPitch = int64_t{kTexture} * 4;

// A source frame laid out with DibStride rows; src holds stride * h bytes, filled with noise.
struct Frame {
    int32_t w, h;
    int32_t stride;
    std::vector<uint8_t> src;
};

// The seed w * 31 + h gives each size its own noise, the same on every run: 640 x 480 gives 640 *
// 31 + 480 = 20320.
Frame MakeFrame(int32_t w, int32_t h, int32_t bytesPerPixel = 3)
{
    Frame f{w, h, DibStride(w, bytesPerPixel), {}};
    f.src.resize(static_cast<size_t>(f.stride) * h);
    FillNoise(f.src.data(), f.src.size(), static_cast<uint32_t>(w * 31 + h));
    return f;
}

// A single zeroed texture, made on the first call and shared by every benchmark and path, so all
// of them write into the same memory.
std::vector<uint8_t>& Texture()
{
    static std::vector<uint8_t> texture(static_cast<size_t>(kPitch) * kTexture, 0);
    return texture;
}

// Times ConvertFrameReference; the {3} matches the 3 bytes a pixel that MakeFrame used for the
// source.
void Reference(benchmark::State& state, int32_t w, int32_t h)
{
    const Frame f = MakeFrame(w, h);
    uint8_t* dest = Texture().data();
    for (auto _ : state) {
        ConvertFrameReference(f.src.data(), static_cast<int32_t>(f.src.size()), {3},
                              FrameGeometry{{w, h}, {kTexture, kTexture}}, dest);
        // Makes the writes into dest count as observed on each iteration, so the compiler cannot
        // drop or merge them.
        benchmark::ClobberMemory();
    }
}

void Dispatched(benchmark::State& state, int32_t w, int32_t h)
{
    const Frame f = MakeFrame(w, h);
    uint8_t* dest = Texture().data();
    for (auto _ : state) {
        ConvertFrame(f.src.data(), static_cast<int32_t>(f.src.size()), {3}, FrameGeometry{{w, h}, {kTexture, kTexture}},
                     dest);
        benchmark::ClobberMemory();
    }
    // Set once, after timing: the report's label names the path that ConvertFrame dispatched to on
    // this processor.
    state.SetLabel(ConvertPathName(SelectedConvertPath()));
}

// ARGB32 with its alpha kept: the portable rows, on every processor.
void Alpha(benchmark::State& state, int32_t w, int32_t h)
{
    const Frame f = MakeFrame(w, h, 4);
    uint8_t* dest = Texture().data();
    for (auto _ : state) {
        ConvertFrame(f.src.data(), static_cast<int32_t>(f.src.size()), {4, RowOrder::kBottomUp, true},
                     FrameGeometry{{w, h}, {kTexture, kTexture}}, dest);
        benchmark::ClobberMemory();
    }
}

// Pins one conversion path; a path the processor lacks is reported as skipped and returns before
// the timing loop, so nothing is measured for it.
void Path(benchmark::State& state, ConvertPath path, int32_t w, int32_t h)
{
    if (!ConvertPathAvailable(path)) {
        state.SkipWithError("path not on this CPU");
        return;
    }
    const Frame f = MakeFrame(w, h);
    uint8_t* dest = Texture().data();
    for (auto _ : state) {
        ConvertFrameWith(path, f.src.data(), static_cast<int32_t>(f.src.size()), {3},
                         FrameGeometry{{w, h}, {kTexture, kTexture}}, dest);
        benchmark::ClobberMemory();
    }
}

// libyuv's "RAW" is R,G,B in memory and its "ARGB" B,G,R,A, so RAWToARGB
// swaps bytes 0 and 2 and adds alpha: from B,G,R it gives R,G,B,A. A
// negative height reads the rows bottom-up.
int LibyuvConvert(const Frame& f, uint8_t* dest)
{
    // The source rows are f.stride bytes apart and the texture's rows kPitch. It returns libyuv's
    // status, which LibyuvMatches requires to be 0.
    return libyuv::RAWToARGB(f.src.data(), f.stride, dest, static_cast<int>(kPitch), f.w, -f.h);
}

void Libyuv(benchmark::State& state, int32_t w, int32_t h)
{
    const Frame f = MakeFrame(w, h);
    uint8_t* dest = Texture().data();
    for (auto _ : state) {
        LibyuvConvert(f, dest);
        benchmark::ClobberMemory();
    }
}

// What only moving the picture's bytes costs: its rows into the texture.
void MemcpyDestRows(benchmark::State& state, int32_t w, int32_t h)
{
    // A tight w * 4 by h picture of 0x5A bytes; at 640 wide each 2560-byte row lands 4096 bytes
    // after the previous one in the texture.
    const std::vector<uint8_t> rgba(static_cast<size_t>(w) * 4 * h, 0x5A);
    uint8_t* dest = Texture().data();
    const size_t row = static_cast<size_t>(w) * 4;
    for (auto _ : state) {
        // y * kPitch is computed in 64 bits because kPitch is int64_t.
        for (int32_t y = 0; y < h; ++y) std::memcpy(dest + y * kPitch, rgba.data() + y * row, row);
        benchmark::ClobberMemory();
    }
}

// The oversize bound: one copy of the whole source sample.
void MemcpySource(benchmark::State& state, int32_t w, int32_t h)
{
    // For a frame wider than the texture, copying into the texture's rows is no bound, so this
    // copies the whole source into a buffer of its own size.
    const Frame f = MakeFrame(w, h);
    std::vector<uint8_t> copy(f.src.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), f.src.data(), f.src.size());
        benchmark::ClobberMemory();
    }
}

struct Size {
    int32_t w, h;
};

// An I420 frame as Wine's splitter delivers it (these sizes need no padding).
struct YuvFrame {
    int32_t w, h;
    std::vector<uint8_t> src;
    std::vector<uint8_t> full;  // libyuv's full-size RGBA, before its scaling

    const uint8_t* y() const { return src.data(); }
};

YuvFrame MakeYuvFrame(int32_t w, int32_t h)
{
    // The Y plane is the first w * h bytes of the YuvFrameBytes sample, and the chroma follows it.
    YuvFrame f{w, h, std::vector<uint8_t>(static_cast<size_t>(YuvFrameBytes(YuvFormat::kI420, w, h))), {}};
    // Smooth planes, as decoded video mostly is.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) f.src[size_t(y) * w + x] = static_cast<uint8_t>(16 + (x + y) % 220);
    // The chroma bytes cycle through 64..191.
    for (size_t i = size_t(w) * h; i < f.src.size(); ++i) f.src[i] = static_cast<uint8_t>(64 + i % 128);
    // full is left empty for a frame that fits, and LibyuvI420IntoTexture does not touch it then.
    if (w > kTexture || h > kTexture) f.full.resize(size_t(w) * h * 4);
    return f;
}

// The same test that decides whether MakeYuvFrame allocates full.
bool Oversize(int32_t w, int32_t h)
{
    return w > kTexture || h > kTexture;
}

// libyuv's conversion into the texture, or for a larger frame into a
// full-size buffer and then scaled into the texture (libyuv_i420.h).
void LibyuvYuv(benchmark::State& state, int32_t w, int32_t h)
{
    // Not const, because full.data() must yield a writable pointer for libyuv's intermediate
    // picture.
    YuvFrame f = MakeYuvFrame(w, h);
    uint8_t* dest = Texture().data();
    for (auto _ : state) {
        LibyuvI420IntoTexture(f.y(), w, h, f.full.data(), dest, kTexture);
        benchmark::ClobberMemory();
    }
}

// libyuv's conversion alone at full size, for the oversize frames.
void LibyuvYuvConvertOnly(benchmark::State& state, int32_t w, int32_t h)
{
    YuvFrame f = MakeYuvFrame(w, h);
    // A buffer of its own with w * 4 byte rows, so only the I420ToABGR step is timed, without
    // ARGBScale.
    std::vector<uint8_t> full(size_t(w) * h * 4);
    for (auto _ : state) {
        LibyuvI420(f.y(), w, h, full.data(), w * 4);
        benchmark::ClobberMemory();
    }
}

void FusedYuv(benchmark::State& state, ConvertPath path, int32_t w, int32_t h)
{
    if (!ConvertPathAvailable(path)) {
        state.SkipWithError("path not on this CPU");
        return;
    }
    const YuvFrame f = MakeYuvFrame(w, h);
    uint8_t* dest = Texture().data();
    // The same colour setup, chosen from the height, that LibyuvYuvClose checks against libyuv.
    const YuvColour colour = DefaultYuvColour(h);
    for (auto _ : state) {
        ConvertYuvFrameWith(path, f.src.data(), static_cast<int32_t>(f.src.size()), YuvFormat::kI420, colour,
                            FrameGeometry{{w, h}, {kTexture, kTexture}}, dest);
        benchmark::ClobberMemory();
    }
}

const Size kYuvSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};

// Ours against libyuv's at 640 x 480 (both BT.601 there): a few levels
// apart at most, or the comparison means nothing.
bool LibyuvYuvClose()
{
    // Both textures start zeroed, so the bytes outside the picture compare equal and only the 640
    // x 480 area can differ.
    const YuvFrame f = MakeYuvFrame(640, 480);
    std::vector<uint8_t> ours(static_cast<size_t>(kPitch) * kTexture, 0), theirs = ours;
    ConvertYuvFrame(f.src.data(), static_cast<int32_t>(f.src.size()), YuvFormat::kI420, DefaultYuvColour(480),
                    FrameGeometry{{640, 480}, {kTexture, kTexture}}, ours.data());
    LibyuvI420(f.y(), f.w, f.h, theirs.data(), static_cast<int>(kPitch));
    int worst = 0;
    // The bytes are promoted to int before subtracting, so a negative difference reaches std::abs
    // intact.
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
    std::fprintf(stderr, "I420 640x480: ours and libyuv's I420ToABGR at most %d levels apart\n", worst);
    // The run is refused unless the worst difference is 3 levels or fewer.
    return worst <= 3;
}

// Each of these sizes fits in the texture; 1024 x 1024 fills it exactly.
const Size kFitting[] = {{640, 480}, {854, 480}, {1024, 576}, {1024, 1024}};
const Size kOversize = {1920, 1080};

// libyuv must give exactly the player's bytes for the comparison to mean anything.
bool LibyuvMatches()
{
    // Every fitting size must return status 0 from libyuv and give a texture identical byte for
    // byte, outside the picture included.
    for (const Size& s : kFitting) {
        const Frame f = MakeFrame(s.w, s.h);
        std::vector<uint8_t> ours(static_cast<size_t>(kPitch) * kTexture, 0);
        std::vector<uint8_t> theirs = ours;
        ConvertFrame(f.src.data(), static_cast<int32_t>(f.src.size()), {3},
                     FrameGeometry{{s.w, s.h}, {kTexture, kTexture}}, ours.data());
        if (LibyuvConvert(f, theirs.data()) != 0 || ours != theirs) {
            std::fprintf(stderr, "libyuv differs at %dx%d\n", s.w, s.h);
            return false;
        }
    }
    return true;
}

void Register()
{
    // RegisterBenchmark keeps its own copy of the name, so this one buffer serves every call, as
    // in "reference/640x480".
    char name[96];
    auto add = [&](const char* what, const Size& s, auto fn) {
        std::snprintf(name, sizeof name, "%s/%dx%d", what, s.w, s.h);
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond);
    };
    for (const Size& s : kFitting) {
        add("reference", s, [s](benchmark::State& st) { Reference(st, s.w, s.h); });
        add("dispatched", s, [s](benchmark::State& st) { Dispatched(st, s.w, s.h); });
        add("scalar", s, [s](benchmark::State& st) { Path(st, ConvertPath::kScalar, s.w, s.h); });
        add("ssse3", s, [s](benchmark::State& st) { Path(st, ConvertPath::kSsse3, s.w, s.h); });
        add("avx2", s, [s](benchmark::State& st) { Path(st, ConvertPath::kAvx2, s.w, s.h); });
        add("alpha", s, [s](benchmark::State& st) { Alpha(st, s.w, s.h); });
        add("libyuv", s, [s](benchmark::State& st) { Libyuv(st, s.w, s.h); });
        add("memcpy_dest", s, [s](benchmark::State& st) { MemcpyDestRows(st, s.w, s.h); });
    }
    // The oversize frame drops libyuv and memcpy_dest and is timed against a copy of its source
    // (memcpy_source) instead.
    const Size s = kOversize;
    add("reference", s, [s](benchmark::State& st) { Reference(st, s.w, s.h); });
    add("dispatched", s, [s](benchmark::State& st) { Dispatched(st, s.w, s.h); });
    add("scalar", s, [s](benchmark::State& st) { Path(st, ConvertPath::kScalar, s.w, s.h); });
    add("ssse3", s, [s](benchmark::State& st) { Path(st, ConvertPath::kSsse3, s.w, s.h); });
    add("avx2", s, [s](benchmark::State& st) { Path(st, ConvertPath::kAvx2, s.w, s.h); });
    add("alpha", s, [s](benchmark::State& st) { Alpha(st, s.w, s.h); });
    add("memcpy_source", s, [s](benchmark::State& st) { MemcpySource(st, s.w, s.h); });

    for (const Size& y : kYuvSizes) {
        // SelectedConvertPath is called when the benchmark runs, not when it is registered.
        add("yuv_dispatched", y, [y](benchmark::State& st) { FusedYuv(st, SelectedConvertPath(), y.w, y.h); });
        add("yuv_scalar", y, [y](benchmark::State& st) { FusedYuv(st, ConvertPath::kScalar, y.w, y.h); });
        add("yuv_ssse3", y, [y](benchmark::State& st) { FusedYuv(st, ConvertPath::kSsse3, y.w, y.h); });
        add("yuv_avx2", y, [y](benchmark::State& st) { FusedYuv(st, ConvertPath::kAvx2, y.w, y.h); });
        add("libyuv_i420", y, [y](benchmark::State& st) { LibyuvYuv(st, y.w, y.h); });
        // Of kYuvSizes only 1920 x 1080 passes this test, so only it gets the convert-only timing.
        if (Oversize(y.w, y.h))
            add("libyuv_i420_convert_only", y, [y](benchmark::State& st) { LibyuvYuvConvertOnly(st, y.w, y.h); });
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Both checks run before anything is registered; LibyuvYuvClose runs only if LibyuvMatches
    // passes, and either failure exits with 1 before any timing.
    if (!LibyuvMatches() || !LibyuvYuvClose()) return 1;
    std::fprintf(stderr, "libyuv RAWToARGB gives the same bytes; dispatched path: %s\n",
                 ConvertPathName(SelectedConvertPath()));
    Register();
    benchmark::Initialize(&argc, argv);
    // An argument that Google Benchmark does not know ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
