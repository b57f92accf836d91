#include "convert/frame_convert.h"
#include "noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// Test names and messages show the path by name.
std::ostream& operator<<(std::ostream& os, ConvertPath path)
{
    return os << ConvertPathName(path);
}

std::ostream& operator<<(std::ostream& os, RowOrder order)
{
    return os << (order == RowOrder::kTopDown ? "top_down" : "bottom_up");
}

namespace {

constexpr uint8_t kSentinel = 0xA5;
constexpr uint8_t kPad = 0xEE;
constexpr int32_t kTexture = 1024;

// Each test forces every path, so the ones this CPU would not pick are
// tested too; a path the CPU lacks is skipped.
const ConvertPath kAllPaths[] = {ConvertPath::kReference, ConvertPath::kScalar, ConvertPath::kSsse3,
                                 ConvertPath::kAvx2};
const ConvertPath kFastPaths[] = {ConvertPath::kScalar, ConvertPath::kSsse3, ConvertPath::kAvx2};
const RowOrder kOrders[] = {RowOrder::kBottomUp, RowOrder::kTopDown};

// The memory row that holds picture row `row` of an h-row frame.
int64_t MemoryRow(RowOrder order, int64_t h, int64_t row)
{
    return order == RowOrder::kTopDown ? row : h - 1 - row;
}

// Blue, green and red of the pixel at memory row i, column c of a generated
// frame; distinct enough that a wrong row, column or channel shows.
uint8_t Blue(int64_t i, int64_t c)
{
    return static_cast<uint8_t>(i * 7 + c * 3 + 1);
}

uint8_t Green(int64_t i, int64_t c)
{
    return static_cast<uint8_t>(i * 13 + c * 5 + 2);
}

uint8_t Red(int64_t i, int64_t c)
{
    return static_cast<uint8_t>(i * 3 + c * 11 + 3);
}

// A BGR frame of exactly `length` bytes (the full geometry when
// length is negative), padding bytes set to kPad.
std::vector<uint8_t> MakeFrame(int32_t w, int32_t h, int32_t bpp = 3, int64_t length = -1)
{
    const int64_t stride = DibStride(w, bpp);
    const int64_t full = stride * h;
    std::vector<uint8_t> frame(static_cast<size_t>(length < 0 ? full : length), kPad);
    for (int64_t i = 0; i < h; ++i) {
        for (int64_t c = 0; c < w; ++c) {
            const int64_t at = i * stride + c * 3;
            if (at + 0 < static_cast<int64_t>(frame.size())) frame[at + 0] = Blue(i, c);
            if (at + 1 < static_cast<int64_t>(frame.size())) frame[at + 1] = Green(i, c);
            if (at + 2 < static_cast<int64_t>(frame.size())) frame[at + 2] = Red(i, c);
        }
    }
    return frame;
}

std::vector<uint8_t> MakeDest(int32_t dw, int32_t dh, uint8_t fill = kSentinel)
{
    return std::vector<uint8_t>(static_cast<size_t>(dw) * dh * 4, fill);
}

void Convert(const std::vector<uint8_t>& src, int32_t w, int32_t h, int32_t bpp, std::vector<uint8_t>& dest, int32_t dw,
             int32_t dh)
{
    ConvertFrame(src.data(), static_cast<int32_t>(src.size()), {bpp}, FrameGeometry{{w, h}, {dw, dh}}, dest.data());
}

struct Rgba {
    uint8_t r, g, b, a;
};

Rgba At(const std::vector<uint8_t>& dest, int32_t dw, int64_t x, int64_t y)
{
    const uint8_t* p = dest.data() + (y * dw + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool IsSentinel(const std::vector<uint8_t>& dest, int32_t dw, int64_t x, int64_t y)
{
    const Rgba p = At(dest, dw, x, y);
    return p.r == kSentinel && p.g == kSentinel && p.b == kSentinel && p.a == kSentinel;
}

// Checks that dest holds, at its top-left, the ow x oh picture sampled from a
// generated w x h frame whose rows lie in the given order, and the sentinel
// everywhere else. Rows for which rowWritten is false must be untouched too.
template <typename RowWritten>
void ExpectPicture(const std::vector<uint8_t>& dest, int32_t dw, int32_t dh, int64_t w, int64_t h, int64_t ow,
                   int64_t oh, RowOrder order, RowWritten rowWritten)
{
    int64_t failures = 0;
    for (int64_t y = 0; y < dh && failures < 10; ++y) {
        const bool written = y < oh && rowWritten(y);
        for (int64_t x = 0; x < dw && failures < 10; ++x) {
            if (written && x < ow) {
                const int64_t i = MemoryRow(order, h, y * h / oh);
                const int64_t c = x * w / ow;
                const Rgba p = At(dest, dw, x, y);
                if (p.r != Red(i, c) || p.g != Green(i, c) || p.b != Blue(i, c) || p.a != 255) {
                    ADD_FAILURE() << "wrong pixel at (" << x << ", " << y << ")";
                    ++failures;
                }
            } else if (!IsSentinel(dest, dw, x, y)) {
                ADD_FAILURE() << "pixel outside the picture changed at (" << x << ", " << y << ")";
                ++failures;
            }
        }
    }
}

void ExpectPicture(const std::vector<uint8_t>& dest, int32_t dw, int32_t dh, int64_t w, int64_t h, int64_t ow,
                   int64_t oh, RowOrder order)
{
    ExpectPicture(dest, dw, dh, w, h, ow, oh, order, [](int64_t) { return true; });
}

// ---------------------------------------------------------------------------

struct StrideCase {
    int32_t width;
    int32_t bpp;
    int32_t stride;
};

std::ostream& operator<<(std::ostream& os, const StrideCase& t)
{
    return os << t.width << "x" << t.bpp << "_to_" << t.stride;
}

class DibStrideTest : public ::testing::TestWithParam<StrideCase> {};

TEST_P(DibStrideTest, PadsRowsToFourBytes)
{
    const StrideCase& t = GetParam();
    EXPECT_EQ(DibStride(t.width, t.bpp), t.stride) << t.width << " x " << t.bpp;
}

INSTANTIATE_TEST_SUITE_P(Table, DibStrideTest,
                         ::testing::Values(StrideCase{1, 3, 4}, StrideCase{2, 3, 8}, StrideCase{3, 3, 12},
                                           StrideCase{4, 3, 12}, StrideCase{5, 3, 16}, StrideCase{320, 3, 960},
                                           StrideCase{322, 3, 968}, StrideCase{854, 3, 2564}, StrideCase{1920, 3, 5760},
                                           StrideCase{1, 4, 4}, StrideCase{3, 4, 12}, StrideCase{1, 1, 4},
                                           StrideCase{0, 3, 0}, StrideCase{-1, 3, 0}, StrideCase{3, 0, 0},
                                           StrideCase{3, -3, 0}, StrideCase{std::numeric_limits<int32_t>::min(), 3, 0},
                                           // Largest products that still fit, and the first that do not.
                                           StrideCase{536870911, 4, 2147483644}, StrideCase{536870912, 4, 0},
                                           StrideCase{715827882, 3, 0}, StrideCase{715827881, 3, 2147483644},
                                           StrideCase{std::numeric_limits<int32_t>::max(), 3, 0},
                                           StrideCase{std::numeric_limits<int32_t>::max(), 1, 0}));

// ---------------------------------------------------------------------------

// A 2 x 2 frame, stride 8: each 6-byte row is padded with two bytes, but the
// last row in memory may end right after its pixels. A bottom-up frame is
// flipped, a top-down one drawn as it lies; every other byte keeps its value.
TEST(ConvertFrame, TwoByTwo)
{
    const std::vector<uint8_t> padded = {10, 20, 30, 40, 50, 60, kPad, kPad, 70, 80, 90, 100, 110, 120, kPad, kPad};
    const std::vector<uint8_t> unpadded(padded.begin(), padded.end() - 2);
    // Memory rows 0 and 1 in RGBA.
    const std::vector<uint8_t> row0 = {30, 20, 10, 255, 60, 50, 40, 255};
    const std::vector<uint8_t> row1 = {90, 80, 70, 255, 120, 110, 100, 255};

    struct Case {
        const char* name;
        const std::vector<uint8_t>& src;
        RowOrder order;
        const std::vector<uint8_t>& top;
        const std::vector<uint8_t>& bottom;
    };

    const Case cases[] = {{"padded", padded, RowOrder::kBottomUp, row1, row0},
                          {"last row unpadded", unpadded, RowOrder::kBottomUp, row1, row0},
                          {"top-down", unpadded, RowOrder::kTopDown, row0, row1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> dest = MakeDest(kTexture, kTexture);
        ConvertFrame(c.src.data(), static_cast<int32_t>(c.src.size()), {3, c.order},
                     FrameGeometry{{2, 2}, {kTexture, kTexture}}, dest.data());
        std::vector<uint8_t> expected = MakeDest(kTexture, kTexture);
        std::copy(c.top.begin(), c.top.end(), expected.begin());
        std::copy(c.bottom.begin(), c.bottom.end(), expected.begin() + kTexture * 4);
        EXPECT_TRUE(dest == expected) << c.name;
    }
}

// ARGB32: blue, green, red, alpha, 4 bytes apart; the alpha is kept on every
// path, scaled or not. Without alpha the same sample reads as 3-byte pixels
// with alpha 255, and a 3-byte pixel cannot hold an alpha: nothing is drawn.
TEST(ConvertFrame, KeepsTheAlphaOfPixelsThatHaveOne)
{
    const std::vector<uint8_t> src = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 100, 110, 120, 7};
    const std::vector<uint8_t> top = {90, 80, 70, 255, 120, 110, 100, 7};
    const std::vector<uint8_t> bottom = {30, 20, 10, 0, 60, 50, 40, 128};
    for (const ConvertPath path : kAllPaths) {
        if (!ConvertPathAvailable(path)) continue;
        std::vector<uint8_t> dest = MakeDest(kTexture, kTexture);
        ASSERT_TRUE(ConvertFrameWith(path, src.data(), static_cast<int32_t>(src.size()), {4, RowOrder::kBottomUp, true},
                                     FrameGeometry{{2, 2}, {kTexture, kTexture}}, dest.data()));
        std::vector<uint8_t> expected = MakeDest(kTexture, kTexture);
        std::copy(top.begin(), top.end(), expected.begin());
        std::copy(bottom.begin(), bottom.end(), expected.begin() + kTexture * 4);
        EXPECT_TRUE(dest == expected) << path;

        // Shown twice as wide: each pixel twice, with its alpha.
        dest = MakeDest(kTexture, kTexture);
        ASSERT_TRUE(ConvertFrameWith(path, src.data(), static_cast<int32_t>(src.size()), {4, RowOrder::kTopDown, true},
                                     FrameGeometry{{2, 2}, {kTexture, kTexture}, {4, 2}}, dest.data()));
        const std::vector<uint8_t> wide = {30, 20, 10, 0, 30, 20, 10, 0, 60, 50, 40, 128, 60, 50, 40, 128};
        EXPECT_TRUE(std::equal(wide.begin(), wide.end(), dest.begin())) << path;

        dest = MakeDest(kTexture, kTexture);
        ASSERT_TRUE(ConvertFrameWith(path, src.data(), static_cast<int32_t>(src.size()), {3, RowOrder::kTopDown, true},
                                     FrameGeometry{{2, 2}, {kTexture, kTexture}}, dest.data()));
        EXPECT_TRUE(dest == MakeDest(kTexture, kTexture)) << path;
    }
}

TEST(ConvertFrame, TopDownAndBottomUpOfOnePictureDrawTheSame)
{
    // A picture stored both ways, rows swapped end for end (padding and all):
    // every path draws the same texture from either, odd widths and scaled.
    for (const auto& size : {std::pair<int32_t, int32_t>{322, 240}, {853, 480}, {1920, 1080}, {17, 3}}) {
        const int32_t w = size.first, h = size.second;
        const int64_t stride = DibStride(w, 3);
        std::vector<uint8_t> bottomUp(static_cast<size_t>(stride * h));
        FillNoise(bottomUp.data(), bottomUp.size(), static_cast<uint32_t>(w));
        std::vector<uint8_t> topDown(bottomUp.size());
        for (int64_t i = 0; i < h; ++i)
            std::memcpy(topDown.data() + i * stride, bottomUp.data() + (h - 1 - i) * stride,
                        static_cast<size_t>(stride));
        for (const ConvertPath path : kAllPaths) {
            if (!ConvertPathAvailable(path)) continue;
            std::vector<uint8_t> fromBottomUp = MakeDest(kTexture, kTexture);
            std::vector<uint8_t> fromTopDown = MakeDest(kTexture, kTexture);
            ASSERT_TRUE(ConvertFrameWith(path, bottomUp.data(), static_cast<int32_t>(bottomUp.size()), {3},
                                         FrameGeometry{{w, h}, {kTexture, kTexture}}, fromBottomUp.data()));
            ASSERT_TRUE(ConvertFrameWith(path, topDown.data(), static_cast<int32_t>(topDown.size()),
                                         {3, RowOrder::kTopDown}, FrameGeometry{{w, h}, {kTexture, kTexture}},
                                         fromTopDown.data()));
            EXPECT_TRUE(fromBottomUp == fromTopDown) << path << " " << w << "x" << h;
        }
    }
}

// ---------------------------------------------------------------------------

// Frames that fit are written as they are (ow x oh = w x h); larger ones are
// scaled down to ow x oh. Every path must draw the same picture.
struct GeometryCase {
    int32_t w, h;
    int32_t dw, dh;
    int32_t ow, oh;
};

std::ostream& operator<<(std::ostream& os, const GeometryCase& t)
{
    return os << t.w << "x" << t.h << "_into_" << t.dw << "x" << t.dh << "_to_" << t.ow << "x" << t.oh;
}

class GeometryTest : public ::testing::TestWithParam<std::tuple<ConvertPath, RowOrder, GeometryCase>> {};

TEST_P(GeometryTest, WritesThePictureAtTopLeftOnly)
{
    const ConvertPath path = std::get<0>(GetParam());
    const RowOrder order = std::get<1>(GetParam());
    const GeometryCase& t = std::get<2>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    const std::vector<uint8_t> src = MakeFrame(t.w, t.h);
    std::vector<uint8_t> dest = MakeDest(t.dw, t.dh);
    ASSERT_TRUE(ConvertFrameWith(path, src.data(), static_cast<int32_t>(src.size()), {3, order},
                                 FrameGeometry{{t.w, t.h}, {t.dw, t.dh}}, dest.data()));
    ExpectPicture(dest, t.dw, t.dh, t.w, t.h, t.ow, t.oh, order);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeometryTest,
    ::testing::Combine(
        ::testing::ValuesIn(kAllPaths), ::testing::ValuesIn(kOrders),
        ::testing::Values(
            GeometryCase{1, 1, kTexture, kTexture, 1, 1}, GeometryCase{2, 2, kTexture, kTexture, 2, 2},
            GeometryCase{3, 5, kTexture, kTexture, 3, 5},
            // Multiple of 4 wide: no padding.
            GeometryCase{320, 240, kTexture, kTexture, 320, 240},
            // Padded widths.
            GeometryCase{322, 181, kTexture, kTexture, 322, 181}, GeometryCase{854, 480, kTexture, kTexture, 854, 480},
            GeometryCase{1023, 1, kTexture, kTexture, 1023, 1}, GeometryCase{1, 1023, kTexture, kTexture, 1, 1023},
            // Exactly the texture: fits, so no scaling.
            GeometryCase{1024, 1024, kTexture, kTexture, 1024, 1024},
            GeometryCase{1024, 7, kTexture, kTexture, 1024, 7},
            // Small and non-square destinations, where the row pitch differs.
            GeometryCase{3, 2, 5, 3, 3, 2}, GeometryCase{5, 3, 5, 3, 5, 3}, GeometryCase{1, 1, 1, 1, 1, 1},
            GeometryCase{7, 9, 13, 11, 7, 9},
            // Larger than dest: scaled down.
            GeometryCase{1920, 1080, kTexture, kTexture, 1024, 576},
            GeometryCase{1080, 1920, kTexture, kTexture, 576, 1024},
            GeometryCase{2048, 2048, kTexture, kTexture, 1024, 1024},
            GeometryCase{1025, 1024, kTexture, kTexture, 1024, 1023},
            GeometryCase{1024, 1025, kTexture, kTexture, 1023, 1024},
            GeometryCase{1280, 720, kTexture, kTexture, 1024, 576},
            GeometryCase{3840, 2160, kTexture, kTexture, 1024, 576},
            GeometryCase{4000, 10, kTexture, kTexture, 1024, 2},
            // The short side never drops below one pixel.
            GeometryCase{5000, 3, kTexture, kTexture, 1024, 1}, GeometryCase{3, 5000, kTexture, kTexture, 1, 1024},
            // Only one side too large.
            GeometryCase{2000, 100, kTexture, kTexture, 1024, 51},
            GeometryCase{100, 2000, kTexture, kTexture, 51, 1024}, GeometryCase{10, 4, 5, 3, 5, 2},
            GeometryCase{6, 6, 4, 3, 3, 3}, GeometryCase{9, 2, 1, 1, 1, 1},
            // Wider than the columns sampled at once.
            GeometryCase{4001, 9, 2100, 2100, 2100, 4})),
    [](const auto& info) {
        std::ostringstream name;
        name << ConvertPathName(std::get<0>(info.param)) << "_" << std::get<1>(info.param) << "_"
             << std::get<2>(info.param);
        return name.str();
    });

// A frame drawn at the size it is shown (its pixels' aspect applied):
// widened or narrowed, then fitted into dest as any frame is.
struct ShownCase {
    int32_t w, h;
    int32_t sw, sh;
    int32_t ow, oh;
};

class ShownSizeTest : public ::testing::TestWithParam<std::tuple<ConvertPath, RowOrder, ShownCase>> {};

TEST_P(ShownSizeTest, DrawsTheFrameAtItsShownSize)
{
    const ConvertPath path = std::get<0>(GetParam());
    const RowOrder order = std::get<1>(GetParam());
    const ShownCase& t = std::get<2>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    const std::vector<uint8_t> src = MakeFrame(t.w, t.h);
    std::vector<uint8_t> dest = MakeDest(kTexture, kTexture);
    ASSERT_TRUE(ConvertFrameWith(path, src.data(), static_cast<int32_t>(src.size()), {3, order},
                                 {{t.w, t.h}, {kTexture, kTexture}, {t.sw, t.sh}}, dest.data()));
    ExpectPicture(dest, kTexture, kTexture, t.w, t.h, t.ow, t.oh, order);
}

INSTANTIATE_TEST_SUITE_P(Table, ShownSizeTest,
                         ::testing::Combine(::testing::ValuesIn(kAllPaths), ::testing::ValuesIn(kOrders),
                                            ::testing::Values(
                                                // 16:9 PAL, 4:3 NTSC: widened, narrowed.
                                                ShownCase{720, 576, 1024, 576, 1024, 576},
                                                ShownCase{720, 480, 640, 480, 640, 480},
                                                // Shown larger than the texture.
                                                ShownCase{1440, 1080, 1920, 1080, 1024, 576},
                                                // As wide as coded, less high.
                                                ShownCase{1024, 768, 1365, 768, 1024, 576},
                                                // Every column repeated.
                                                ShownCase{5, 3, 17, 3, 17, 3},
                                                // No shown size: the frame's own.
                                                ShownCase{322, 240, 0, 0, 322, 240})),
                         [](const auto& info) {
                             const ShownCase& c = std::get<2>(info.param);
                             std::ostringstream name;
                             name << ConvertPathName(std::get<0>(info.param)) << "_" << std::get<1>(info.param) << "_"
                                  << c.w << "x" << c.h << "_shown_" << c.sw << "x" << c.sh;
                             return name.str();
                         });

TEST(ConvertFrame, SmallerFrameAfterLargerLeavesTheRest)
{
    std::vector<uint8_t> dest = MakeDest(kTexture, kTexture);
    const std::vector<uint8_t> large = MakeFrame(854, 480);
    Convert(large, 854, 480, 3, dest, kTexture, kTexture);
    const std::vector<uint8_t> afterLarge = dest;

    // A frame of other colours, so the overwritten part is told apart.
    const int32_t w = 322, h = 181;
    const int32_t stride = DibStride(w, 3);
    std::vector<uint8_t> small(static_cast<size_t>(stride) * h, kPad);
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t c = 0; c < w; ++c) {
            small[i * stride + c * 3 + 0] = static_cast<uint8_t>(c);
            small[i * stride + c * 3 + 1] = static_cast<uint8_t>(i);
            small[i * stride + c * 3 + 2] = static_cast<uint8_t>(c + i);
        }
    }
    Convert(small, w, h, 3, dest, kTexture, kTexture);

    int failures = 0;
    for (int32_t y = 0; y < kTexture && failures < 10; ++y) {
        for (int32_t x = 0; x < kTexture && failures < 10; ++x) {
            const Rgba p = At(dest, kTexture, x, y);
            if (x < w && y < h) {
                const int32_t i = h - 1 - y;
                if (p.r != static_cast<uint8_t>(x + i) || p.g != static_cast<uint8_t>(i) ||
                    p.b != static_cast<uint8_t>(x) || p.a != 255) {
                    ADD_FAILURE() << "wrong pixel at (" << x << ", " << y << ")";
                    ++failures;
                }
            } else {
                const uint8_t* was = afterLarge.data() + (static_cast<size_t>(y) * kTexture + x) * 4;
                if (std::memcmp(&p, was, 4) != 0) {
                    ADD_FAILURE() << "pixel outside the new frame changed at (" << x << ", " << y << ")";
                    ++failures;
                }
            }
        }
    }
}

TEST(ConvertFrame, WiderPixelsOnlyWidenTheStride)
{
    // With 4 bytes a pixel the rows are further apart, but pixels are still
    // read 3 bytes apart from the row start.
    const int32_t w = 3, h = 2, bpp = 4;
    const int32_t stride = DibStride(w, bpp);
    ASSERT_EQ(stride, 12);
    std::vector<uint8_t> src(static_cast<size_t>(stride) * h);
    for (size_t k = 0; k < src.size(); ++k) src[k] = static_cast<uint8_t>(k + 1);
    std::vector<uint8_t> dest = MakeDest(4, 3);
    Convert(src, w, h, bpp, dest, 4, 3);

    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            if (x < w && y < h) {
                const int32_t at = (h - 1 - y) * stride + x * 3;
                const Rgba p = At(dest, 4, x, y);
                EXPECT_EQ(p.r, src[at + 2]) << x << "," << y;
                EXPECT_EQ(p.g, src[at + 1]) << x << "," << y;
                EXPECT_EQ(p.b, src[at + 0]) << x << "," << y;
                EXPECT_EQ(p.a, 255) << x << "," << y;
            } else {
                EXPECT_TRUE(IsSentinel(dest, 4, x, y)) << x << "," << y;
            }
        }
    }
}

// ---------------------------------------------------------------------------

TEST(ConvertFrame, FullHdIntoTextureSamplesKnownPixels)
{
    const int32_t w = 1920, h = 1080;
    const std::vector<uint8_t> src = MakeFrame(w, h);
    std::vector<uint8_t> dest = MakeDest(kTexture, kTexture);
    Convert(src, w, h, 3, dest, kTexture, kTexture);

    // Output (x, y) samples column x * 1920 / 1024 of picture row y * 1080 / 576.
    struct Probe {
        int64_t x, y;
        int64_t column, pictureRow;
    };

    const Probe probes[] = {{0, 0, 0, 0},         {1, 0, 1, 0},      {2, 1, 3, 1},
                            {1023, 0, 1918, 0},   {0, 575, 0, 1078}, {1023, 575, 1918, 1078},
                            {512, 288, 960, 540}, {100, 7, 187, 13}};
    for (const Probe& p : probes) {
        const int64_t i = h - 1 - p.pictureRow;
        const Rgba got = At(dest, kTexture, p.x, p.y);
        EXPECT_EQ(got.r, Red(i, p.column)) << p.x << "," << p.y;
        EXPECT_EQ(got.g, Green(i, p.column)) << p.x << "," << p.y;
        EXPECT_EQ(got.b, Blue(i, p.column)) << p.x << "," << p.y;
        EXPECT_EQ(got.a, 255) << p.x << "," << p.y;
    }
    // Nothing below the picture.
    for (int64_t y = 576; y < kTexture; ++y) {
        for (int64_t x = 0; x < kTexture; ++x) {
            if (!IsSentinel(dest, kTexture, x, y)) {
                FAIL() << "written below the picture at (" << x << ", " << y << ")";
            }
        }
    }
}

// ---------------------------------------------------------------------------

struct ShortCase {
    int32_t w, h;
    int32_t dw, dh;
    int32_t ow, oh;  // the picture drawn
    int64_t length;  // bytes the sample holds
};

std::ostream& operator<<(std::ostream& os, const ShortCase& t)
{
    return os << t.w << "x" << t.h << "_into_" << t.dw << "x" << t.dh << "_" << t.length << "B";
}

class ShortSampleTest : public ::testing::TestWithParam<std::tuple<RowOrder, ShortCase>> {};

TEST_P(ShortSampleTest, ConvertsOnlyCompleteRows)
{
    const RowOrder order = std::get<0>(GetParam());
    const ShortCase& t = std::get<1>(GetParam());
    const std::vector<uint8_t> src = MakeFrame(t.w, t.h, 3, t.length);
    std::vector<uint8_t> dest = MakeDest(t.dw, t.dh);
    ConvertFrame(src.data(), static_cast<int32_t>(src.size()), {3, order}, FrameGeometry{{t.w, t.h}, {t.dw, t.dh}},
                 dest.data());
    const int64_t stride = DibStride(t.w, 3);
    const int64_t w = t.w, h = t.h, length = t.length;
    ExpectPicture(dest, t.dw, t.dh, w, h, t.ow, t.oh, order, [&](int64_t y) {
        const int64_t i = MemoryRow(order, h, y * h / t.oh);
        return i * stride + w * 3 <= length;
    });
}

// Memory row i of a w-wide frame is complete when length >= i * stride + w * 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortSampleTest,
    ::testing::Combine(::testing::ValuesIn(kOrders),
                       ::testing::Values(
                           // 2 x 2, stride 8: 6 bytes hold the bottom row, 13 still only that row.
                           ShortCase{2, 2, kTexture, kTexture, 2, 2, 1}, ShortCase{2, 2, kTexture, kTexture, 2, 2, 5},
                           ShortCase{2, 2, kTexture, kTexture, 2, 2, 6}, ShortCase{2, 2, kTexture, kTexture, 2, 2, 13},
                           ShortCase{2, 2, kTexture, kTexture, 2, 2, 14},
                           // 322 x 181, stride 968.
                           ShortCase{322, 181, kTexture, kTexture, 322, 181, 968 * 100 + 966},
                           ShortCase{322, 181, kTexture, kTexture, 322, 181, 968 * 100 + 965},
                           ShortCase{322, 181, kTexture, kTexture, 322, 181, 968 * 180 + 965},
                           ShortCase{322, 181, kTexture, kTexture, 322, 181, 968 * 180 + 966},
                           ShortCase{322, 181, kTexture, kTexture, 322, 181, 967},
                           // 320 x 240, stride 960, no padding.
                           ShortCase{320, 240, kTexture, kTexture, 320, 240, 960 * 120},
                           ShortCase{320, 240, kTexture, kTexture, 320, 240, 960 * 120 - 1},
                           // Scaled: rows sampled from the missing part stay untouched.
                           ShortCase{1920, 1080, kTexture, kTexture, 1024, 576, 5760 * 500 + 5760},
                           ShortCase{1920, 1080, kTexture, kTexture, 1024, 576, 5760 * 1079 + 5759},
                           ShortCase{1920, 1080, kTexture, kTexture, 1024, 576, 100},
                           // 4 x 3, stride 12, into a dest wider than the frame: 24 bytes hold two rows.
                           ShortCase{4, 3, 8, 4, 4, 3, 24})));

// ---------------------------------------------------------------------------

struct NothingCase {
    int32_t length;
    int32_t w, h;
    int32_t bpp;
    int32_t dw, dh;
};

std::ostream& operator<<(std::ostream& os, const NothingCase& t)
{
    return os << t.length << "B_" << t.w << "x" << t.h << "x" << t.bpp << "_into_" << t.dw << "x" << t.dh;
}

class NothingWrittenTest : public ::testing::TestWithParam<std::tuple<ConvertPath, NothingCase>> {};

TEST_P(NothingWrittenTest, LeavesDestUntouched)
{
    const ConvertPath path = std::get<0>(GetParam());
    const NothingCase& t = std::get<1>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    // A source large enough for any sane geometry here; the length passed in
    // is what the conversion may use.
    const std::vector<uint8_t> src(4096, 0x11);
    const int32_t dw = 16, dh = 16;
    std::vector<uint8_t> dest = MakeDest(dw, dh);
    ASSERT_TRUE(
        ConvertFrameWith(path, src.data(), t.length, {t.bpp}, FrameGeometry{{t.w, t.h}, {t.dw, t.dh}}, dest.data()));
    EXPECT_TRUE(dest == MakeDest(dw, dh));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NothingWrittenTest,
    ::testing::Combine(::testing::ValuesIn(kAllPaths),
                       ::testing::Values(NothingCase{0, 2, 2, 3, 16, 16}, NothingCase{-1, 2, 2, 3, 16, 16},
                                         NothingCase{std::numeric_limits<int32_t>::min(), 2, 2, 3, 16, 16},
                                         NothingCase{16, 0, 2, 3, 16, 16}, NothingCase{16, -2, 2, 3, 16, 16},
                                         NothingCase{16, 2, 0, 3, 16, 16}, NothingCase{16, 2, -2, 3, 16, 16},
                                         NothingCase{16, 2, 2, 0, 16, 16}, NothingCase{16, 2, 2, -3, 16, 16},
                                         NothingCase{16, 2, 2, 1, 16, 16}, NothingCase{16, 2, 2, 2, 16, 16},
                                         NothingCase{16, 2, 2, 3, 0, 16}, NothingCase{16, 2, 2, 3, 16, 0},
                                         NothingCase{16, 2, 2, 3, -16, 16}, NothingCase{16, 2, 2, 3, 16, -16},
                                         // Stride overflows int32.
                                         NothingCase{4096, std::numeric_limits<int32_t>::max(), 1, 3, 16, 16},
                                         // Length too short for even one row.
                                         NothingCase{5, 2, 2, 3, 16, 16}, NothingCase{1, 1, 1, 3, 16, 16},
                                         NothingCase{2, 1, 1, 3, 16, 16})));

TEST(ConvertFrame, NullPointersWriteNothing)
{
    std::vector<uint8_t> dest = MakeDest(4, 4);
    ConvertFrame(nullptr, 16, {3}, FrameGeometry{{2, 2}, {4, 4}}, dest.data());
    EXPECT_TRUE(dest == MakeDest(4, 4));
    const std::vector<uint8_t> src(16, 0x11);
    ConvertFrame(src.data(), 16, {3}, FrameGeometry{{2, 2}, {4, 4}}, nullptr);  // must not crash
}

TEST(ConvertFrame, HugeGeometryWithTinySampleStaysInBounds)
{
    // A geometry claiming far more than the sample holds reads only the rows
    // that are present; with 12 bytes not one 1920-wide row is.
    const std::vector<uint8_t> src(12, 0x22);
    std::vector<uint8_t> dest = MakeDest(kTexture, kTexture);
    Convert(src, 1920, 1080, 3, dest, kTexture, kTexture);
    EXPECT_TRUE(dest == MakeDest(kTexture, kTexture));

    // Huge widths whose row alone passes int32: nothing is read or written.
    Convert(src, 400000000, 2, 3, dest, kTexture, kTexture);
    Convert(src, 1, std::numeric_limits<int32_t>::max(), 3, dest, kTexture, kTexture);
    EXPECT_TRUE(dest == MakeDest(kTexture, kTexture));
}

// ---------------------------------------------------------------------------
// Every fast path against the reference, byte for byte over the whole dest.

// Runs path and the reference on the same sample into dests that start out
// alike; returns where they first differ, or -1.
int64_t FirstDifference(ConvertPath path, const uint8_t* src, int32_t length, int32_t w, int32_t h, int32_t bpp,
                        int32_t dw, int32_t dh, RowOrder order = RowOrder::kBottomUp, bool alpha = false)
{
    std::vector<uint8_t> expected = MakeDest(dw, dh);
    std::vector<uint8_t> got = MakeDest(dw, dh);
    ConvertFrameReference(src, length, {bpp, order, alpha}, FrameGeometry{{w, h}, {dw, dh}}, expected.data());
    if (!ConvertFrameWith(path, src, length, {bpp, order, alpha}, FrameGeometry{{w, h}, {dw, dh}}, got.data()))
        return -2;
    const auto at = std::mismatch(expected.begin(), expected.end(), got.begin());
    return at.first == expected.end() ? -1 : at.first - expected.begin();
}

struct Dest {
    int32_t dw, dh;
};

class SameAsReferenceTest : public ::testing::TestWithParam<std::tuple<ConvertPath, int32_t>> {};

TEST_P(SameAsReferenceTest, ForEveryHeightStrideAndDest)
{
    const ConvertPath path = std::get<0>(GetParam());
    const int32_t w = std::get<1>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    const int32_t heights[] = {1, 2, 3, 17, 480};
    const int32_t bpps[] = {3, 4};
    // The texture (frames over 1024 wide are scaled), an exact fit, and one
    // half as wide, which scales every frame wider than a pixel.
    const Dest dests[] = {{kTexture, kTexture}, {w, 0}, {std::max(1, w / 2), kTexture}};
    for (const int32_t h : heights) {
        for (const int32_t bpp : bpps) {
            const int64_t length = int64_t{DibStride(w, bpp)} * h;
            // One byte in, so the source is misaligned as a sample may be.
            std::vector<uint8_t> buffer(static_cast<size_t>(length) + 1);
            FillNoise(buffer.data(), buffer.size(), static_cast<uint32_t>(w * 131 + h * 7 + bpp));
            for (const Dest& d : dests) {
                const int32_t dh = d.dh == 0 ? h : d.dh;
                for (const int32_t shift : {0, 1}) {
                    for (const RowOrder order : kOrders) {
                        for (const bool alpha : {false, true}) {
                            if (alpha && bpp < 4) continue;
                            EXPECT_EQ(FirstDifference(path, buffer.data() + shift, static_cast<int32_t>(length), w, h,
                                                      bpp, d.dw, dh, order, alpha),
                                      -1)
                                << ConvertPathName(path) << " " << w << "x" << h << " bpp " << bpp << " into " << d.dw
                                << "x" << dh << " shift " << shift << " " << order << (alpha ? " alpha" : "");
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SameAsReferenceTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths),
                                            ::testing::Values(1, 2, 3, 5, 15, 16, 17, 31, 320, 322, 640, 854, 1023,
                                                              1024, 1025, 1920)),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << ConvertPathName(std::get<0>(info.param)) << "_" << std::get<1>(info.param);
                             return name.str();
                         });

// A sample ending `delta` bytes after the pixels of memory row `row`.
struct SampleEndCase {
    int32_t w, h, bpp;
    int32_t dw, dh;
    int32_t row;
    int32_t delta;
    bool alpha = false;  // 4-byte pixels whose alpha is kept
};

std::ostream& operator<<(std::ostream& os, const SampleEndCase& t)
{
    return os << t.w << "x" << t.h << "x" << t.bpp << (t.alpha ? "_alpha" : "") << "_into_" << t.dw << "x" << t.dh
              << "_row" << t.row << (t.delta < 0 ? "_minus" : "_plus") << (t.delta < 0 ? -t.delta : t.delta);
}

int64_t SampleLength(const SampleEndCase& t)
{
    return int64_t{t.row} * DibStride(t.w, t.bpp) + int64_t{t.w} * (t.alpha ? 4 : 3) + t.delta;
}

const SampleEndCase kSampleEnds[] = {
    // Complete frames whose last row has no padding after it.
    {1, 1, 3, kTexture, kTexture, 0, 0},
    {2, 3, 3, kTexture, kTexture, 2, 0},
    {4, 2, 3, kTexture, kTexture, 1, 0},
    {15, 4, 3, kTexture, kTexture, 3, 0},
    {16, 4, 3, kTexture, kTexture, 3, 0},
    {17, 5, 3, kTexture, kTexture, 4, 0},
    {31, 2, 3, kTexture, kTexture, 1, 0},
    {32, 2, 3, kTexture, kTexture, 1, 0},
    {640, 3, 3, kTexture, kTexture, 2, 0},
    {854, 3, 3, kTexture, kTexture, 2, 0},
    {1023, 2, 3, kTexture, kTexture, 1, 0},
    {1024, 2, 3, kTexture, kTexture, 1, 0},
    {17, 3, 4, kTexture, kTexture, 2, 0},
    // Scaled frames, the last sampled row at the sample's end.
    {1025, 2, 3, kTexture, kTexture, 1, 0},
    {1920, 4, 3, kTexture, kTexture, 3, 0},
    {7, 3, 3, 3, 3, 2, 0},
    {40, 9, 3, 16, 16, 8, 0},
    // Short samples: one byte short of a row, exactly a row, one byte over.
    {17, 9, 3, kTexture, kTexture, 4, -1},
    {17, 9, 3, kTexture, kTexture, 4, 0},
    {17, 9, 3, kTexture, kTexture, 4, 1},
    {854, 6, 3, kTexture, kTexture, 2, -1},
    {854, 6, 3, kTexture, kTexture, 2, 1},
    {1920, 9, 3, kTexture, kTexture, 5, -1},
    {1920, 9, 3, kTexture, kTexture, 5, 0},
    {16, 3, 3, kTexture, kTexture, 0, -1},
    {5, 4, 3, 2, 2, 1, 0},
    {5, 4, 3, 2, 2, 2, -1},
    // Pixels with alpha: a whole frame, scaled, and one byte short of a row.
    {17, 3, 4, kTexture, kTexture, 2, 0, true},
    {1920, 4, 4, kTexture, kTexture, 3, 0, true},
    {17, 9, 4, kTexture, kTexture, 4, -1, true},
    {5, 4, 4, 2, 2, 2, -1, true},
};

class SampleEndTest : public ::testing::TestWithParam<std::tuple<ConvertPath, RowOrder, SampleEndCase>> {};

TEST_P(SampleEndTest, MatchesTheReference)
{
    const ConvertPath path = std::get<0>(GetParam());
    const RowOrder order = std::get<1>(GetParam());
    const SampleEndCase& t = std::get<2>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    // Exactly the sample's bytes, so the sanitizer sees any read past them.
    std::vector<uint8_t> src(static_cast<size_t>(SampleLength(t)));
    FillNoise(src.data(), src.size(), static_cast<uint32_t>(t.w + t.row));
    EXPECT_EQ(FirstDifference(path, src.data(), static_cast<int32_t>(src.size()), t.w, t.h, t.bpp, t.dw, t.dh, order,
                              t.alpha),
              -1);
}

INSTANTIATE_TEST_SUITE_P(Table, SampleEndTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths), ::testing::ValuesIn(kOrders),
                                            ::testing::ValuesIn(kSampleEnds)));

// The sample between two inaccessible pages, flush against one of them: a
// read of a byte before or after it faults.
class GuardPageTest : public ::testing::TestWithParam<std::tuple<ConvertPath, RowOrder, SampleEndCase>> {
protected:
    void TearDown() override { Unmap(); }

    void Unmap()
    {
        if (map_ != nullptr) munmap(map_, mapped_);
        map_ = nullptr;
    }

    // Maps the sample, starting at a page when atStart, else ending at one.
    uint8_t* MapSample(size_t length, bool atStart)
    {
        Unmap();
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t pages = (length + page - 1) / page;
        mapped_ = (pages + 2) * page;
        void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        map_ = static_cast<uint8_t*>(p);
        if (mprotect(map_, page, PROT_NONE) != 0) return nullptr;
        if (mprotect(map_ + (pages + 1) * page, page, PROT_NONE) != 0) return nullptr;
        return atStart ? map_ + page : map_ + (pages + 1) * page - length;
    }

private:
    uint8_t* map_ = nullptr;
    size_t mapped_ = 0;
};

TEST_P(GuardPageTest, ReadsNothingOutsideTheSample)
{
    const ConvertPath path = std::get<0>(GetParam());
    const RowOrder order = std::get<1>(GetParam());
    const SampleEndCase& t = std::get<2>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    const size_t length = static_cast<size_t>(SampleLength(t));
    for (const bool atStart : {false, true}) {
        uint8_t* src = MapSample(length, atStart);
        ASSERT_NE(src, nullptr);
        FillNoise(src, length, static_cast<uint32_t>(t.w * 3 + t.h));
        EXPECT_EQ(FirstDifference(path, src, static_cast<int32_t>(length), t.w, t.h, t.bpp, t.dw, t.dh, order, t.alpha),
                  -1)
            << (atStart ? "starting at a page" : "ending at a page");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GuardPageTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths), ::testing::ValuesIn(kOrders),
                                            ::testing::ValuesIn(kSampleEnds)));

// ---------------------------------------------------------------------------

TEST(ConvertFrame, TakesTheWidestPathThisCpuHas)
{
    ConvertPath best = ConvertPath::kScalar;
    if (ConvertPathAvailable(ConvertPath::kSsse3)) best = ConvertPath::kSsse3;
    if (ConvertPathAvailable(ConvertPath::kAvx2)) best = ConvertPath::kAvx2;
    EXPECT_EQ(SelectedConvertPath(), best) << ConvertPathName(SelectedConvertPath());

    // And ConvertFrame is that path.
    const int32_t w = 854, h = 480;
    std::vector<uint8_t> src(static_cast<size_t>(DibStride(w, 3)) * h);
    FillNoise(src.data(), src.size(), 5);
    std::vector<uint8_t> viaPath = MakeDest(kTexture, kTexture);
    std::vector<uint8_t> viaConvertFrame = MakeDest(kTexture, kTexture);
    ASSERT_TRUE(ConvertFrameWith(best, src.data(), static_cast<int32_t>(src.size()), {3},
                                 FrameGeometry{{w, h}, {kTexture, kTexture}}, viaPath.data()));
    Convert(src, w, h, 3, viaConvertFrame, kTexture, kTexture);
    EXPECT_TRUE(viaPath == viaConvertFrame);
}

}  // namespace
