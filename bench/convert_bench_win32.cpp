// Timings of the frame conversion in the 32-bit Windows build: the
// dispatched kernel, the plain byte loop and memcpy, medians of interleaved
// rounds. The last line is the worst ratio of kernel to memcpy. Then the
// YUV conversion (I420, fused scaling) against the RGB24 kernel at the same
// size, a memcpy of the I420 sample and, when built with libyuv's source
// (scripts/bench fetches it), libyuv's own way to the texture.
#include "convert/frame_convert.h"
#include "noise.h"
#include "convert/yuv_convert.h"
#ifdef BENCH_WITH_LIBYUV
#include "libyuv_i420.h"
#endif

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The same texture as the other benchmark: 1024 square, 4096-byte rows, here in size_t.
constexpr int32_t kTexture = 1024;
constexpr size_t kPitch = size_t{kTexture} * 4;

// Seconds from the performance counter; the frequency is queried once, on the first call, by the
// static's initialiser.
double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Sorts a copy, so the caller's order is kept: an odd count gives the middle value, an even count
// the mean of the two middles, as {3, 1, 2, 4} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One timed action and its durations in seconds, one per round.
struct Contestant {
    std::string name;
    std::function<void()> run;
    std::vector<double> seconds;
};

// One frame size with its buffers; its contestants' lambdas hold raw pointers into those buffers.
struct Case {
    int32_t w, h;
    bool oversize;
    std::vector<uint8_t> src;
    std::vector<uint8_t> rgba;  // the picture's rows, for the memcpy
    std::vector<uint8_t> copy;  // where the oversize sample is copied
    std::vector<uint8_t> full;  // libyuv's full-size picture, before its scaling
    std::vector<Contestant> contestants;
};

// The median time of the named contestant, or 0 when the case has none; a result of 0 is how the
// report tells that libyuv was not built in.
double Get(const Case& c, const char* name)
{
    for (const Contestant& k : c.contestants)
        if (k.name == name) return Median(k.seconds);
    return 0;
}

// Every contestant once before timing, then rounds in which each runs once,
// in a new random order each round: what ran just before decides which
// buffers are still in cache, so no contestant may always follow the same one.
void TimeInRounds(std::vector<Case>& cases, int rounds, std::mt19937& shuffler)
{
    // The untimed first pass warms caches and any lazy setup before the rounds.
    for (Case& c : cases)
        for (Contestant& k : c.contestants) k.run();
    for (int r = 0; r < rounds; ++r) {
        for (Case& c : cases) {
            std::vector<Contestant*> order;
            for (Contestant& k : c.contestants) order.push_back(&k);
            // The one generator, seeded with a fixed value, carries on across cases and both
            // calls, so the orders vary from round to round yet repeat from run to run.
            std::shuffle(order.begin(), order.end(), shuffler);
            for (Contestant* k : order) {
                const double t0 = Now();
                k->run();
                k->seconds.push_back(Now() - t0);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The round count comes from the first argument, at least 1; text that is not a number gives 0
    // and so 1. The default of 21 is odd, so each median is a single timing.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::vector<uint8_t> texture(kPitch * kTexture, 0);
    uint8_t* dest = texture.data();
    // Where RenderVideo's upload copies the texture to, soon after a
    // conversion: a store that bypassed the cache would show its cost there.
    std::vector<uint8_t> uploaded(kPitch * kTexture, 0);
    uint8_t* upload = uploaded.data();

    const int32_t sizes[][2] = {{640, 480}, {854, 480}, {1024, 576}, {1024, 1024}, {1920, 1080}};
    std::vector<Case> cases;
    for (const auto& s : sizes) {
        Case c;
        c.w = s[0];
        c.h = s[1];
        c.oversize = c.w > kTexture || c.h > kTexture;
        // The source is DibStride(w, 3) * h bytes of noise seeded with w + h.
        c.src.resize(static_cast<size_t>(DibStride(c.w, 3)) * c.h);
        FillNoise(c.src.data(), c.src.size(), static_cast<uint32_t>(c.w + c.h));
        cases.push_back(std::move(c));
    }
    // Contestants refer into cases, so they are made once it stops moving.
    for (Case& c : cases) {
        // The lambdas capture these pointers and values by copy; the pointers stay valid while
        // cases is not resized.
        const uint8_t* src = c.src.data();
        const int32_t length = static_cast<int32_t>(c.src.size());
        const int32_t w = c.w, h = c.h;
        const FrameGeometry geometry{{w, h}, {kTexture, kTexture}};
        c.contestants.push_back({"kernel", [=] { ConvertFrame(src, length, {3}, geometry, dest); }, {}});
        c.contestants.push_back({"byte loop", [=] { ConvertFrameReference(src, length, {3}, geometry, dest); }, {}});
        // Only the paths this processor has are added, so every case gets the same ones, in the
        // same order.
        for (ConvertPath p : {ConvertPath::kScalar, ConvertPath::kSsse3, ConvertPath::kAvx2}) {
            if (!ConvertPathAvailable(p)) continue;
            c.contestants.push_back(
                {ConvertPathName(p), [=] { ConvertFrameWith(p, src, length, {3}, geometry, dest); }, {}});
        }
        // An oversize case is compared with a copy of its whole source; a fitting one with copying
        // its picture's rows into the texture, plus both variants followed by the upload's copy.
        if (c.oversize) {
            c.copy.resize(c.src.size());
            uint8_t* copy = c.copy.data();
            const size_t n = c.src.size();
            c.contestants.push_back({"memcpy", [=] { std::memcpy(copy, src, n); }, {}});
        } else {
            c.rgba.assign(static_cast<size_t>(w) * 4 * h, 0x5A);
            const uint8_t* rgba = c.rgba.data();
            const auto copyRows = [=] {
                const size_t row = static_cast<size_t>(w) * 4;
                for (int32_t y = 0; y < h; ++y) std::memcpy(dest + y * kPitch, rgba + y * row, row);
            };
            c.contestants.push_back({"memcpy", copyRows, {}});
            // The texture rows the picture covers: at 480 high, 4096 * 480 = 1966080 bytes, copied
            // to upload after each conversion.
            const size_t picture = kPitch * static_cast<size_t>(h);
            c.contestants.push_back({"memcpy+upload",
                                     [=] {
                                         copyRows();
                                         std::memcpy(upload, dest, picture);
                                     },
                                     {}});
            c.contestants.push_back({"kernel+upload",
                                     [=] {
                                         ConvertFrame(src, length, {3}, geometry, dest);
                                         std::memcpy(upload, dest, picture);
                                     },
                                     {}});
        }
    }

    std::mt19937 shuffler(12345);
    TimeInRounds(cases, rounds, shuffler);

    std::printf("32-bit build, dispatched path: %s; medians of %d interleaved rounds, ms\n",
                ConvertPathName(SelectedConvertPath()), rounds);
    std::printf("%-10s %-9s", "size", "memcpy");
    // The column names come from the first case and apply to every row; the filter leaves out
    // memcpy, which has its own column, and the "+upload" contestants, which are reported on a
    // line of their own.
    for (const Contestant& k : cases[0].contestants)
        if (k.name != "memcpy" && k.name.find('+') == std::string::npos) std::printf(" %-10s", k.name.c_str());
    std::printf(" %-14s %s\n", "kernel/memcpy", "byte loop/kernel");
    double worst = 0;
    for (const Case& c : cases) {
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", c.w, c.h);
        const double memcpy = Get(c, "memcpy");
        const double kernel = Get(c, "kernel");
        std::printf("%-10s %-9.3f", size, memcpy * 1e3);
        for (const Contestant& k : c.contestants)
            if (k.name != "memcpy" && k.name.find('+') == std::string::npos)
                std::printf(" %-10.3f", Median(k.seconds) * 1e3);
        // kernel/memcpy is the cost over a plain copy; byte loop/kernel is how many times faster
        // the kernel is than the byte loop.
        std::printf(" %-14.3f %.2f%s\n", kernel / memcpy, Get(c, "byte loop") / kernel,
                    c.oversize ? "  (memcpy of the whole source sample)" : "");
        // The oversize case is left out of the worst ratio, since its memcpy copies the source and
        // not the texture's rows.
        if (!c.oversize) worst = std::max(worst, kernel / memcpy);
    }
    std::printf("then the upload's copy of the picture, (kernel+upload)/(memcpy+upload):");
    for (const Case& c : cases)
        if (!c.oversize) std::printf(" %dx%d %.3f", c.w, c.h, Get(c, "kernel+upload") / Get(c, "memcpy+upload"));
    std::printf("\n");
    std::printf("conversion/memcpy worst: %.3f\n", worst);

    const int32_t yuvSizes[][2] = {{640, 480}, {1280, 720}, {1920, 1080}};
    std::vector<Case> yuvCases;
    for (const auto& s : yuvSizes) {
        Case c;
        c.w = s[0];
        c.h = s[1];
        // The I420 sample is sized by YuvFrameBytes; rgba here holds an RGB24 frame of the same
        // size as DIB rows, for the rgb24 contestant; copy receives the I420 sample.
        c.src.resize(static_cast<size_t>(YuvFrameBytes(YuvFormat::kI420, c.w, c.h)));
        FillNoise(c.src.data(), c.src.size(), static_cast<uint32_t>(c.w * 3 + c.h));
        c.rgba.resize(static_cast<size_t>(DibStride(c.w, 3)) * c.h);
        FillNoise(c.rgba.data(), c.rgba.size(), static_cast<uint32_t>(c.w + c.h));
        c.copy.resize(c.src.size());
        yuvCases.push_back(std::move(c));
    }
    for (Case& c : yuvCases) {
        const uint8_t* src = c.src.data();
        const uint8_t* rgb = c.rgba.data();
        uint8_t* copy = c.copy.data();
        const int32_t length = static_cast<int32_t>(c.src.size());
        const int32_t rgbLength = static_cast<int32_t>(c.rgba.size());
        const int32_t w = c.w, h = c.h;
        const YuvColour colour = DefaultYuvColour(h);
        const FrameGeometry geometry{{w, h}, {kTexture, kTexture}};
        c.contestants.push_back(
            {"yuv", [=] { ConvertYuvFrame(src, length, YuvFormat::kI420, colour, geometry, dest); }, {}});
        c.contestants.push_back({"rgb24", [=] { ConvertFrame(rgb, rgbLength, {3}, geometry, dest); }, {}});
        c.contestants.push_back({"memcpy", [=] { std::memcpy(copy, src, static_cast<size_t>(length)); }, {}});
#ifdef BENCH_WITH_LIBYUV
        // Only the 1920-wide frame needs libyuv's full-size intermediate picture.
        if (w > kTexture) c.full.resize(static_cast<size_t>(w) * h * 4);
        uint8_t* full = c.full.data();
        c.contestants.push_back({"libyuv", [=] { LibyuvI420IntoTexture(src, w, h, full, dest, kTexture); }, {}});
#endif
    }
    TimeInRounds(yuvCases, rounds, shuffler);
    std::printf(
        "\nI420 into the texture, ms: the fused YUV kernel, the RGB24 kernel at the same size, memcpy of the I420 "
        "sample%s\n",
        Get(yuvCases[0], "libyuv") > 0 ? ", libyuv's I420ToABGR (+ ARGBScale when larger)" : "");
    std::printf("%-10s %-9s %-9s %-9s %-9s %-12s %-12s %s\n", "size", "yuv", "rgb24", "memcpy", "libyuv", "yuv/rgb24",
                "yuv/memcpy", "yuv/libyuv");
    for (const Case& c : yuvCases) {
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", c.w, c.h);
        const double yuv = Get(c, "yuv"), rgb = Get(c, "rgb24"), copied = Get(c, "memcpy"), lib = Get(c, "libyuv");
        std::printf("%-10s %-9.3f %-9.3f %-9.3f ", size, yuv * 1e3, rgb * 1e3, copied * 1e3);
        // When lib is 0 the row prints "-" rather than dividing by it.
        if (lib > 0)
            std::printf("%-9.3f %-12.3f %-12.3f %.3f\n", lib * 1e3, yuv / rgb, yuv / copied, yuv / lib);
        else
            std::printf("%-9s %-12.3f %-12.3f %s\n", "-", yuv / rgb, yuv / copied, "-");
    }
    return 0;
}
