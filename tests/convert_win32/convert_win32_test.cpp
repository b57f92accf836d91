// The conversion kernels in the 32-bit build, under Wine: each path gives the
// byte loop's bytes for odd and even widths, bottom-up and top-down rows, reads nothing outside the sample
// (which ends, or starts, at an inaccessible page) and writes nothing outside
// the texture, whatever the stack alignment of its caller. The YUV rows
// likewise against the scalar rows. Windows promises a
// DLL only 4-byte stack alignment, and a vector spill that assumed 16 or 32
// bytes would fault.
#include "expect.h"
#include "convert/frame_convert.h"
#include "noise.h"
#include "convert/yuv_convert.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Every conversion draws into a 1024 x 1024 RGBA texture of 4 MiB. Frames wider or taller than
// that, such as 1920 x 1080, are scaled down to fit it.
constexpr int32_t kTexture = 1024;
constexpr size_t kTextureBytes = size_t{kTexture} * kTexture * 4;

// A sample between two PAGE_NOACCESS pages, flush against one of them.
class GuardedSample {
public:
    // Rounds length up to whole pages and adds one more page on each side, which become
    // PAGE_NOACCESS. With 4096-byte pages and a length of 5000 there are 2 data pages in 4 pages
    // in all. atStart puts the sample at base + 4096, so a read before it faults. Otherwise the
    // sample goes at base + 3 * 4096 - 5000, so a read after its last byte faults. The noise is
    // seeded with the length, so each length gets the same bytes on every run.
    GuardedSample(size_t length, bool atStart) : length(length)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        const size_t pages = (length + page - 1) / page;
        size = (pages + 2) * page;
        base = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base, page, PAGE_NOACCESS, &old);
        VirtualProtect(base + (pages + 1) * page, page, PAGE_NOACCESS, &old);
        bytes = atStart ? base + page : base + (pages + 1) * page - length;
        FillNoise(bytes, length, static_cast<uint32_t>(length));
    }

    // MEM_RELEASE with size 0 frees the whole reservation, guard pages included.
    ~GuardedSample() { VirtualFree(base, 0, MEM_RELEASE); }

    // A copy would free the same pages twice.
    GuardedSample(const GuardedSample&) = delete;
    GuardedSample& operator=(const GuardedSample&) = delete;

    uint8_t* bytes;
    size_t length;

private:
    uint8_t* base;
    size_t size;
};

// The arguments and the result of one ConvertFrameWith call, packed so they pass through the
// single pointer that CallWithStackOffset hands to its callee.
struct Call {
    ConvertPath path;
    const uint8_t* src;
    int32_t length, width, height;
    RowOrder order;
    uint8_t* dest;
    bool done;
};

void RunCall(void* argument)
{
    Call* call = static_cast<Call*>(argument);
    // The 3 is the bytes a pixel, and the texture is the destination size.
    call->done = ConvertFrameWith(call->path, call->src, call->length, {3, call->order},
                                  FrameGeometry{{call->width, call->height}, {kTexture, kTexture}}, call->dest);
}

struct YuvCall {
    ConvertPath path;
    YuvFormat format;
    const uint8_t* src;
    int32_t length, width, height;
    uint8_t* dest;
    bool done;
};

void RunYuvCall(void* argument)
{
    YuvCall* call = static_cast<YuvCall*>(argument);
    // The colour is the player's default for the frame's height, as the reference call also uses.
    call->done = ConvertYuvFrameWith(call->path, call->src, call->length, call->format, DefaultYuvColour(call->height),
                                     FrameGeometry{{call->width, call->height}, {kTexture, kTexture}}, call->dest);
}

// Calls fn(argument) with the stack pointer `offset` bytes below a 16-byte
// boundary at the call, as a caller that keeps only 4-byte alignment may.
__attribute__((noinline)) void CallWithStackOffset(void (*fn)(void*), void* argument, unsigned offset)
{
    // esi keeps the caller's stack pointer, and it survives the call because the callee must
    // preserve it. Aligning down to 16, subtracting offset and 12, and then pushing the 4-byte
    // argument leaves esp exactly offset bytes below a 16-byte boundary at the call. eax, ecx and
    // edx are listed because the callee may overwrite them.
    __asm__ volatile(
        "mov %%esp, %%esi\n\t"
        "and $-16, %%esp\n\t"
        "sub %2, %%esp\n\t"
        "sub $12, %%esp\n\t"
        "push %1\n\t"
        "call *%0\n\t"
        "mov %%esi, %%esp\n\t"
        :
        : "r"(fn), "r"(argument), "r"(offset)
        : "esi", "eax", "ecx", "edx", "memory", "cc");
}

struct Frame {
    // The source line of the case, so that a failure can be reported by Expect.
    int line;
    int32_t width, height;
    int32_t shortBy;  // bytes missing from the end of the sample
};

// The widths sit on either side of 16, 32, 64 and 1024, with 1024 x 1024 filling the texture
// exactly. 1025, 1920 x 1080 and 333 x 1500 exceed the texture in one dimension and are scaled.
// The last three cases cut bytes off the end of the sample. The paths must then match whatever the
// byte loop draws from the shortened sample.
const Frame kFrames[] = {
    {__LINE__, 1, 1, 0},      {__LINE__, 2, 2, 0},       {__LINE__, 5, 3, 0},     {__LINE__, 15, 4, 0},
    {__LINE__, 16, 4, 0},     {__LINE__, 17, 5, 0},      {__LINE__, 31, 2, 0},    {__LINE__, 33, 7, 0},
    {__LINE__, 63, 3, 0},     {__LINE__, 65, 9, 0},      {__LINE__, 322, 240, 0}, {__LINE__, 854, 480, 0},
    {__LINE__, 1023, 17, 0},  {__LINE__, 1024, 1024, 0}, {__LINE__, 1025, 40, 0}, {__LINE__, 1920, 1080, 0},
    {__LINE__, 333, 1500, 0}, {__LINE__, 322, 240, 1},   {__LINE__, 65, 9, 200},  {__LINE__, 1920, 1080, 5},
};

}  // namespace

int main()
{
    // The texture with a guard page right after it, so a write past its end faults.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // One allocation holds expected and then actual. The guard page after actual catches any write
    // past the end of the texture under test.
    uint8_t* textures = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 2 * kTextureBytes + info.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(textures + 2 * kTextureBytes, info.dwPageSize, PAGE_NOACCESS, &old);
    uint8_t* expected = textures;
    uint8_t* actual = textures + kTextureBytes;

    // The reference path is not listed here because it produces the expected bytes. Paths the
    // processor lacks are skipped each time round the loop.
    const ConvertPath paths[] = {ConvertPath::kScalar, ConvertPath::kSsse3, ConvertPath::kAvx2};
    std::printf("paths on this processor:");
    for (ConvertPath path : paths)
        if (ConvertPathAvailable(path)) std::printf(" %s", ConvertPathName(path));
    std::printf("; ConvertFrame takes %s\n", ConvertPathName(SelectedConvertPath()));

    for (const Frame& frame : kFrames) {
        // The sample has rows of DibStride(width, 3) bytes, less shortBy bytes at the end.
        const int32_t length = DibStride(frame.width, 3) * frame.height - frame.shortBy;
        for (bool atStart : {false, true}) {
            GuardedSample sample(static_cast<size_t>(length), atStart);
            for (RowOrder order : {RowOrder::kBottomUp, RowOrder::kTopDown}) {
                const char* orderName = order == RowOrder::kTopDown ? "top-down" : "bottom-up";
                // Both buffers start as 0x5A. A byte written outside the drawn area by either side
                // then makes them differ.
                std::memset(expected, 0x5A, kTextureBytes);
                ConvertFrameReference(sample.bytes, length, {3, order},
                                      FrameGeometry{{frame.width, frame.height}, {kTexture, kTexture}}, expected);
                for (ConvertPath path : paths) {
                    if (!ConvertPathAvailable(path)) continue;
                    // These four offsets are every 4-byte-aligned position relative to a 16-byte
                    // boundary.
                    for (unsigned offset : {0u, 4u, 8u, 12u}) {
                        std::memset(actual, 0x5A, kTextureBytes);
                        Call call = {path, sample.bytes, length, frame.width, frame.height, order, actual, false};
                        CallWithStackOffset(RunCall, &call, offset);
                        Expect(call.done && std::memcmp(expected, actual, kTextureBytes) == 0, frame.line,
                               "differs from the byte loop (path %s, %s, stack offset %u)", ConvertPathName(path),
                               orderName, offset);
                    }
                }
            }
        }
    }

    // ConvertFrame itself, as the player calls it, from a misaligned stack.
    for (unsigned offset : {4u, 12u}) {
        // This part checks the entry the player calls, through whichever path it selected, with
        // the 4- and 12-byte misalignments.
        GuardedSample sample(static_cast<size_t>(DibStride(854, 3)) * 480, false);
        std::memset(expected, 0, kTextureBytes);
        std::memset(actual, 0, kTextureBytes);
        ConvertFrameReference(sample.bytes, static_cast<int32_t>(sample.length), {3},
                              FrameGeometry{{854, 480}, {kTexture, kTexture}}, expected);
        Call call = {SelectedConvertPath(),
                     sample.bytes,
                     static_cast<int32_t>(sample.length),
                     854,
                     480,
                     RowOrder::kBottomUp,
                     actual,
                     false};
        // A lambda that captures nothing converts to the plain function pointer the assembly
        // calls. It sets done only after ConvertFrame returns.
        CallWithStackOffset(
            [](void* argument) {
                Call* c = static_cast<Call*>(argument);
                ConvertFrame(c->src, c->length, {3}, FrameGeometry{{c->width, c->height}, {kTexture, kTexture}},
                             c->dest);
                c->done = true;
            },
            &call, offset);
        Expect(call.done && std::memcmp(expected, actual, kTextureBytes) == 0, __LINE__,
               "ConvertFrame differs from the byte loop (stack offset %u)", offset);
    }

    // YUV frames in Wine's padded layout (odd sizes too) and the tight one
    // (a length the padded layout does not have).
    struct YuvFrame {
        int line;
        int32_t width, height;
        bool tight;
    };

    // The tight cases use even sizes whose tight length differs from the padded one. The padded
    // cases include odd sizes such as 1 x 1 and 321 x 241, whose chroma is rounded up.
    const YuvFrame yuvFrames[] = {
        {__LINE__, 1, 1, false},     {__LINE__, 17, 5, false},      {__LINE__, 33, 7, false},
        {__LINE__, 321, 241, false}, {__LINE__, 322, 240, false},   {__LINE__, 854, 480, true},
        {__LINE__, 1025, 40, false}, {__LINE__, 1920, 1080, false}, {__LINE__, 1922, 20, true},
    };
    const YuvFormat formats[] = {YuvFormat::kI420, YuvFormat::kYv12, YuvFormat::kNv12, YuvFormat::kYuy2};
    const char* formatNames[] = {"I420", "YV12", "NV12", "YUY2"};
    for (const YuvFrame& frame : yuvFrames) {
        for (int f = 0; f < 4; f++) {
            const int64_t padded = YuvFrameBytes(formats[f], frame.width, frame.height);
            // YUY2 takes 2 bytes a pixel and 4:2:0 takes 1.5 bytes, so 854 x 480 is 819,840 or
            // 614,880 bytes.
            const int64_t tight = formats[f] == YuvFormat::kYuy2 ? int64_t{frame.width} * frame.height * 2
                                                                 : int64_t{frame.width} * frame.height * 3 / 2;
            const int32_t length = static_cast<int32_t>(frame.tight ? tight : padded);
            // YUY2 rows of an even width need no padding: both layouts are one.
            Expect(!frame.tight || formats[f] == YuvFormat::kYuy2 || tight != padded, frame.line,
                   "the tight layout is the padded one");
            for (bool atStart : {false, true}) {
                GuardedSample sample(static_cast<size_t>(length), atStart);
                std::memset(expected, 0x5A, kTextureBytes);
                YuvCall reference = {ConvertPath::kScalar, formats[f],   sample.bytes, length,
                                     frame.width,          frame.height, expected,     false};
                // The expected image comes from the scalar rows, called directly and not through a
                // shifted stack.
                RunYuvCall(&reference);
                // The first pixel's alpha is 255 once drawn and 0x5A if nothing was written. This
                // catches a length that every layout rejected, which would otherwise match on both
                // sides.
                Expect(expected[3] == 255, frame.line, "%s: nothing drawn", formatNames[f]);
                for (ConvertPath path : paths) {
                    if (!ConvertPathAvailable(path)) continue;
                    for (unsigned offset : {0u, 4u, 8u, 12u}) {
                        std::memset(actual, 0x5A, kTextureBytes);
                        YuvCall call = {path,        formats[f],   sample.bytes, length,
                                        frame.width, frame.height, actual,       false};
                        CallWithStackOffset(RunYuvCall, &call, offset);
                        Expect(call.done && std::memcmp(expected, actual, kTextureBytes) == 0, frame.line,
                               "%s differs from the scalar rows (path %s, stack offset %u)", formatNames[f],
                               ConvertPathName(path), offset);
                    }
                }
            }
        }
    }

    VirtualFree(textures, 0, MEM_RELEASE);
    // The exit status is 1 when any check failed.
    return ExpectSummary();
}
