/*
 * Checks the YUV-to-RGBA conversion on the scalar, SSSE3 and AVX2 paths for I420, YV12, NV12 and
 * YUY2. MakeYuv builds frames whose samples are simple functions of their position, in the padded
 * or tight layout. Each frame is converted into a dest filled with kSentinel, and every pixel is
 * compared with FloatRgb applied to its nearest source samples; pixels outside the drawn picture
 * must keep the sentinel. Further tests hold each SIMD path byte for byte to the scalar one on
 * noise, and check that wrong sample lengths and bad arguments draw nothing. The rest cover the
 * colour chosen by frame height and the sizes YuvFrameBytes gives. A path the CPU lacks is
 * skipped.
 */
#include "convert/frame_convert.h"
#include "convert/yuv_convert.h"
#include "noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// Lets gtest print a ConvertPath by its name in failure messages and parameter values, rather than
// as a number.
std::ostream& operator<<(std::ostream& os, ConvertPath path)
{
    return os << ConvertPathName(path);
}

namespace {

// Every dest byte starts as this value, so a byte that still holds it was never written. Its alpha
// byte also differs from the 255 that drawn pixels carry.
constexpr uint8_t kSentinel = 0xA5;
// Side of the square dest most cases draw into. A larger picture is fitted into it, so 1920x1080
// is drawn at 1024x576.
constexpr int32_t kTexture = 1024;

// The scalar path is listed with the SIMD ones so that every test also runs it. Each test skips a
// path that ConvertPathAvailable rejects.
const ConvertPath kFastPaths[] = {ConvertPath::kScalar, ConvertPath::kSsse3, ConvertPath::kAvx2};
const YuvFormat kFormats[] = {YuvFormat::kI420, YuvFormat::kYv12, YuvFormat::kNv12, YuvFormat::kYuy2};

// Used only to build readable test names. The final "?" is reached only by a value outside the
// four enumerators.
const char* FormatName(YuvFormat f)
{
    switch (f) {
        case YuvFormat::kI420:
            return "I420";
        case YuvFormat::kYv12:
            return "YV12";
        case YuvFormat::kNv12:
            return "NV12";
        case YuvFormat::kYuy2:
            return "YUY2";
    }
    return "?";
}

// The conversion by its textbook formula, in floating point.
void FloatRgb(int y, int u, int v, YuvColour colour, int rgb[3])
{
    // The BT.601 weights are the default, and BT.709 and BT.2020 replace them. No other matrix
    // changes them.
    double kr = 0.299, kb = 0.114;
    if (colour.matrix == YuvMatrix::kBt709) kr = 0.2126, kb = 0.0722;
    if (colour.matrix == YuvMatrix::kBt2020) kr = 0.2627, kb = 0.0593;
    const double kg = 1 - kr - kb;
    // Limited range stretches luma 16..235 and chroma 16..240 to the full scale. For example y=16
    // with u=v=128 gives 0,0,0, and y=235 gives 255,255,255.
    const double luma = colour.fullRange ? y : (y - 16) * 255.0 / 219.0;
    const double cs = colour.fullRange ? 1.0 : 255.0 / 224.0;
    const double pb = (u - 128) * cs, pr = (v - 128) * cs;
    const double r = luma + 2 * (1 - kr) * pr;
    const double b = luma + 2 * (1 - kb) * pb;
    // Green is solved from the luma identity luma = kr*r + kg*g + kb*b, using the red and blue
    // just found.
    const double g = (luma - kr * r - kb * b) / kg;
    const double c[3] = {r, g, b};
    // Values are clamped before rounding, so out-of-gamut combinations compare against 0 or 255.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int>(std::lround(std::min(255.0, std::max(0.0, c[i]))));
}

// A frame built sample by sample, in the padded layout of Wine's splitter
// or the tight one, from functions of the sample's position.
struct Frame {
    std::vector<uint8_t> bytes;
    // The offsets index into bytes. For YUY2 only the strides are set, and the offsets stay zero
    // from Frame{}. For NV12, vOffset is uOffset + 1 because the chroma is interleaved.
    int64_t yStride, cStride, yOffset, uOffset, vOffset;
};

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, 0 stays 0.
int64_t Pad4(int64_t n)
{
    return (n + 3) / 4 * 4;
}

// The casts wrap the sums modulo 256. Each plane uses its own coefficients, so a swapped U and V
// or a misplaced sample shows as a wrong colour.
uint8_t LumaAt(int64_t x, int64_t y)
{
    return static_cast<uint8_t>(x * 7 + y * 13 + 5);
}

uint8_t UAt(int64_t cx, int64_t cy)
{
    return static_cast<uint8_t>(cx * 11 + cy * 3 + 40);
}

uint8_t VAt(int64_t cx, int64_t cy)
{
    return static_cast<uint8_t>(cx * 5 + cy * 17 + 90);
}

Frame MakeYuv(YuvFormat f, int64_t w, int64_t h, bool padded)
{
    Frame fr{};
    // The chroma sizes are rounded up, so an odd width of 5 has 3 chroma columns.
    const int64_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    const bool packed = f == YuvFormat::kYuy2;
    if (packed) {
        // The padded YUY2 stride covers 4*cw bytes, rounded to 4. For w=321 that is 644, matching
        // YuvFrameBytes. The tight stride 2*w equals 4*cw only for even widths, which are the only
        // widths the tight cases use.
        fr.yStride = fr.cStride = padded ? Pad4(4 * cw) : 2 * w;
        // Padding bytes get the fixed value 0xEE, never a sample, so reading them would show in
        // the colour.
        fr.bytes.assign(static_cast<size_t>(fr.yStride * h), 0xEE);
        for (int64_t y = 0; y < h; ++y) {
            uint8_t* row = fr.bytes.data() + y * fr.yStride;
            for (int64_t x = 0; x < w; ++x) row[2 * x] = LumaAt(x, y);
            for (int64_t cx = 0; cx < cw; ++cx) {
                // YUY2 carries chroma on every row, halved only horizontally. ExpectYuvPicture
                // therefore reads chroma at sy, not sy/2, for this format.
                row[4 * cx + 1] = UAt(cx, y);
                row[4 * cx + 3] = VAt(cx, y);
            }
        }
        return fr;
    }
    fr.yStride = padded ? Pad4(w) : w;
    // The padded planar layout rounds the luma rows up to 2*ch. With h=241 that is 242 rows, as in
    // YuvFrameBytes(kYv12, 321, 241).
    const int64_t lumaRows = padded ? 2 * ch : h;
    const int64_t lumaBytes = fr.yStride * lumaRows;
    std::vector<uint8_t>& b = fr.bytes;
    if (f == YuvFormat::kNv12) {
        // NV12 holds a single interleaved UV plane of ch rows at the luma stride.
        fr.cStride = fr.yStride;
        fr.uOffset = lumaBytes;
        fr.vOffset = lumaBytes + 1;
        b.assign(static_cast<size_t>(lumaBytes + fr.cStride * ch), 0xEE);
    } else {
        // The padded chroma stride is cw rounded to 4, so w=322 gives cw=161 and a stride of 164.
        // The tight stride w/2 is right only for even widths.
        fr.cStride = padded ? Pad4(cw) : w / 2;
        const int64_t plane = fr.cStride * ch;
        // I420 stores U before V and YV12 stores V before U; the planes are otherwise alike.
        fr.uOffset = lumaBytes + (f == YuvFormat::kI420 ? 0 : plane);
        fr.vOffset = lumaBytes + (f == YuvFormat::kI420 ? plane : 0);
        b.assign(static_cast<size_t>(lumaBytes + 2 * plane), 0xEE);
    }
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) b[y * fr.yStride + x] = LumaAt(x, y);
    // NV12 chroma pairs are two bytes apart, U first.
    const int64_t step = f == YuvFormat::kNv12 ? 2 : 1;
    for (int64_t cy = 0; cy < ch; ++cy) {
        for (int64_t cx = 0; cx < cw; ++cx) {
            b[fr.uOffset + cy * fr.cStride + cx * step] = UAt(cx, cy);
            b[fr.vOffset + cy * fr.cStride + cx * step] = VAt(cx, cy);
        }
    }
    return fr;
}

// ---------------------------------------------------------------------------

// A w x h frame into a dw x dh dest, drawn ow x oh.
struct GeometryCase {
    // ow x oh is the size the picture is expected to be drawn at inside dw x dh.
    int32_t w, h, dw, dh, ow, oh;
};

std::ostream& operator<<(std::ostream& os, const GeometryCase& t)
{
    return os << t.w << "x" << t.h << "_into_" << t.dw << "x" << t.dh;
}

// Each output pixel of the ow x oh picture shows the nearest luma and
// chroma sample of the w x h frame, in the textbook colour within one
// level; the rest of dest is untouched.
void ExpectYuvPicture(const std::vector<uint8_t>& dest, YuvFormat format, const GeometryCase& t, YuvColour colour)
{
    const int64_t ow = t.ow, oh = t.oh;
    const bool packed = format == YuvFormat::kYuy2;
    int failures = 0;
    for (int64_t y = 0; y < t.dh && failures < 10; ++y) {
        for (int64_t x = 0; x < t.dw && failures < 10; ++x) {
            // Dest rows are exactly dw pixels of 4 bytes, with no row padding.
            const uint8_t* p = dest.data() + (y * t.dw + x) * 4;
            if (x < ow && y < oh) {
                const int64_t sx = x * t.w / ow, sy = y * t.h / oh;
                int rgb[3];
                FloatRgb(LumaAt(sx, sy), UAt(sx / 2, packed ? sy : sy / 2), VAt(sx / 2, packed ? sy : sy / 2), colour,
                         rgb);
                // Each colour channel may differ from the formula by one level. Alpha must be
                // exactly 255.
                if (std::abs(p[0] - rgb[0]) > 1 || std::abs(p[1] - rgb[1]) > 1 || std::abs(p[2] - rgb[2]) > 1 ||
                    p[3] != 255) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{p[0]} << "," << int{p[1]} << ","
                                  << int{p[2]} << "," << int{p[3]} << ", not " << rgb[0] << "," << rgb[1] << ","
                                  << rgb[2];
                    ++failures;
                }
            } else if (p[0] != kSentinel || p[1] != kSentinel || p[2] != kSentinel || p[3] != kSentinel) {
                ADD_FAILURE() << "pixel outside the picture changed at (" << x << ", " << y << ")";
                ++failures;
            }
        }
    }
}

class YuvPictureTest : public ::testing::TestWithParam<std::tuple<ConvertPath, YuvFormat, bool, GeometryCase>> {};

// Each output pixel shows the nearest luma and chroma sample, at the
// picture's place and nowhere else; in both layouts, odd sizes included.
TEST_P(YuvPictureTest, EachPixelFromItsNearestSamples)
{
    const ConvertPath path = std::get<0>(GetParam());
    const YuvFormat format = std::get<1>(GetParam());
    const bool padded = std::get<2>(GetParam());
    const GeometryCase& t = std::get<3>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    const Frame fr = MakeYuv(format, t.w, t.h, padded);
    // Both the source frame and the expected colours use the height rule's default colour.
    const YuvColour colour = DefaultYuvColour(t.h);
    std::vector<uint8_t> dest(static_cast<size_t>(t.dw) * t.dh * 4, kSentinel);
    // FrameGeometry is given the source size and the dest size. With no shown size, the picture
    // keeps its own shape.
    ASSERT_TRUE(ConvertYuvFrameWith(path, fr.bytes.data(), static_cast<int32_t>(fr.bytes.size()), format, colour,
                                    FrameGeometry{{t.w, t.h}, {t.dw, t.dh}}, dest.data()));
    ExpectYuvPicture(dest, format, t, colour);
}

// A frame drawn at the size it is shown (sw x sh), then fitted into the
// texture: ow x oh.
struct ShownCase {
    // The picture is stretched to sw x sh, and then scaled down to ow x oh only if it is larger
    // than the texture.
    int32_t w, h, sw, sh, ow, oh;
};

class YuvShownSizeTest : public ::testing::TestWithParam<std::tuple<ConvertPath, YuvFormat, ShownCase>> {};

TEST_P(YuvShownSizeTest, DrawsTheFrameAtItsShownSize)
{
    const ConvertPath path = std::get<0>(GetParam());
    const YuvFormat format = std::get<1>(GetParam());
    const ShownCase& c = std::get<2>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    const Frame fr = MakeYuv(format, c.w, c.h, true);
    const YuvColour colour = DefaultYuvColour(c.h);
    std::vector<uint8_t> dest(static_cast<size_t>(kTexture) * kTexture * 4, kSentinel);
    // The third field is the shown size, which sets the drawn shape in place of the coded size.
    ASSERT_TRUE(ConvertYuvFrameWith(path, fr.bytes.data(), static_cast<int32_t>(fr.bytes.size()), format, colour,
                                    {{c.w, c.h}, {kTexture, kTexture}, {c.sw, c.sh}}, dest.data()));
    ExpectYuvPicture(dest, format, {c.w, c.h, kTexture, kTexture, c.ow, c.oh}, colour);
}

// 1440x1080 shown at 1920x1080 fits as 1024x576. 1024x768 shown at 1365x768 is limited by its
// width: 768*1024/1365 floors to 576. 6x4 shown at 22x4 is stretched wider, not scaled down.
INSTANTIATE_TEST_SUITE_P(Table, YuvShownSizeTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths), ::testing::ValuesIn(kFormats),
                                            ::testing::Values(ShownCase{720, 576, 1024, 576, 1024, 576},
                                                              ShownCase{720, 480, 640, 480, 640, 480},
                                                              ShownCase{1440, 1080, 1920, 1080, 1024, 576},
                                                              // As wide as coded, less high.
                                                              ShownCase{1024, 768, 1365, 768, 1024, 576},
                                                              ShownCase{6, 4, 22, 4, 22, 4})),
                         [](const auto& info) {
                             const ShownCase& c = std::get<2>(info.param);
                             std::ostringstream name;
                             name << ConvertPathName(std::get<0>(info.param)) << "_"
                                  << FormatName(std::get<1>(info.param)) << "_" << c.w << "x" << c.h << "_shown_"
                                  << c.sw << "x" << c.sh;
                             return name.str();
                         });

// Sizes every layout has (even), then the odd ones only the padded layout has.
const GeometryCase kEvenSizes[] = {{2, 2, kTexture, kTexture, 2, 2},
                                   {322, 240, kTexture, kTexture, 322, 240},
                                   {854, 480, kTexture, kTexture, 854, 480},
                                   {1920, 1080, kTexture, kTexture, 1024, 576},
                                   {4002, 10, 2100, 2100, 2100, 5},
                                   {10, 4, 5, 3, 5, 2},
                                   {18, 10, 32, 16, 18, 10}};
const GeometryCase kOddSizes[] = {{1, 1, 4, 4, 1, 1},
                                  {3, 5, 8, 8, 3, 5},
                                  {17, 9, 32, 16, 17, 9},
                                  {321, 241, kTexture, kTexture, 321, 241},
                                  {1025, 33, kTexture, kTexture, 1024, 32},
                                  {4001, 9, 2100, 2100, 2100, 4}};

// Names must differ between parameters. The geometry part prints only w, h, dw and dh, which are
// unique within each table.
std::string PictureCaseName(
    const ::testing::TestParamInfo<std::tuple<ConvertPath, YuvFormat, bool, GeometryCase>>& info)
{
    std::ostringstream name;
    name << ConvertPathName(std::get<0>(info.param)) << "_" << FormatName(std::get<1>(info.param))
         << (std::get<2>(info.param) ? "_padded_" : "_tight_") << std::get<3>(info.param);
    return name.str();
}

INSTANTIATE_TEST_SUITE_P(Even, YuvPictureTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths), ::testing::ValuesIn(kFormats),
                                            ::testing::Bool(), ::testing::ValuesIn(kEvenSizes)),
                         PictureCaseName);
// Only the padded layout is combined with the odd sizes, since MakeYuv's tight layout assumes even
// widths.
INSTANTIATE_TEST_SUITE_P(Odd, YuvPictureTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths), ::testing::ValuesIn(kFormats),
                                            ::testing::Values(true), ::testing::ValuesIn(kOddSizes)),
                         PictureCaseName);

// ---------------------------------------------------------------------------

class YuvColourTest : public ::testing::TestWithParam<std::tuple<YuvMatrix, bool>> {};

// Every luma, U and V value on a grid through all three matrices and both
// ranges, within one level of the formula, on every path.
TEST_P(YuvColourTest, WithinOneLevelOfTheFormula)
{
    const YuvColour colour{std::get<0>(GetParam()), std::get<1>(GetParam())};
    // A 2 x 2 I420 frame per colour: one chroma sample for all four pixels.
    for (int y = 0; y < 256; y += 5) {
        for (int u = 0; u < 256; u += 15) {
            for (int v = 0; v < 256; v += 15) {
                // The six bytes are the tight 2x2 I420 layout: four luma bytes, one U and one V.
                // The padded layout would need 12 bytes.
                const uint8_t frame[6] = {static_cast<uint8_t>(y), static_cast<uint8_t>(y), static_cast<uint8_t>(y),
                                          static_cast<uint8_t>(y), static_cast<uint8_t>(u), static_cast<uint8_t>(v)};
                int rgb[3];
                FloatRgb(y, u, v, colour, rgb);
                // Every available path must also match the first path's bytes exactly, not just
                // land within one level of the formula.
                std::vector<uint8_t> first;
                for (const ConvertPath path : kFastPaths) {
                    if (!ConvertPathAvailable(path)) continue;
                    std::vector<uint8_t> dest(2 * 2 * 4, kSentinel);
                    ASSERT_TRUE(ConvertYuvFrameWith(path, frame, 6, YuvFormat::kI420, colour,
                                                    FrameGeometry{{2, 2}, {2, 2}}, dest.data()));
                    // Only the first pixel's three colour channels are held to the formula,
                    // because all four pixels share one luma and one chroma sample.
                    for (int c = 0; c < 3; ++c)
                        ASSERT_LE(std::abs(dest[c] - rgb[c]), 1)
                            << ConvertPathName(path) << " yuv " << y << "," << u << "," << v << " channel " << c;
                    if (first.empty()) first = dest;
                    EXPECT_TRUE(dest == first) << ConvertPathName(path);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, YuvColourTest,
                         ::testing::Combine(::testing::Values(YuvMatrix::kBt601, YuvMatrix::kBt709, YuvMatrix::kBt2020),
                                            ::testing::Bool()));

TEST(YuvConvert, DefaultColourFollowsTheFrameHeight)
{
    struct Case {
        int32_t height;
        YuvMatrix matrix;
    };

    // The boundary lies between 576 and 577: heights up to 576 get BT.601 and taller ones BT.709.
    // The range is limited at every height.
    for (const Case c : {Case{240, YuvMatrix::kBt601}, Case{480, YuvMatrix::kBt601}, Case{576, YuvMatrix::kBt601},
                         Case{577, YuvMatrix::kBt709}, Case{720, YuvMatrix::kBt709}, Case{1080, YuvMatrix::kBt709},
                         Case{2160, YuvMatrix::kBt709}}) {
        EXPECT_EQ(DefaultYuvColour(c.height).matrix, c.matrix) << c.height;
        EXPECT_FALSE(DefaultYuvColour(c.height).fullRange) << c.height;
    }
}

TEST(ChosenColour, WhatIsStatedElseTheRuleByHeight)
{
    struct Case {
        StreamColour stated;
        int32_t height;
        YuvMatrix matrix;
        bool fullRange;
    };

    // A stated field always wins. An open matrix comes from the height rule, and an open range
    // becomes limited, so a 1080-line stream stating only full range gets BT.709 with full range.
    const Case cases[] = {
        {{}, 360, YuvMatrix::kBt601, false},
        {{}, 720, YuvMatrix::kBt709, false},
        {{YuvMatrix::kBt709, std::nullopt}, 360, YuvMatrix::kBt709, false},
        {{YuvMatrix::kBt601, std::nullopt}, 1080, YuvMatrix::kBt601, false},
        {{std::nullopt, true}, 1080, YuvMatrix::kBt709, true},
        {{YuvMatrix::kBt601, true}, 480, YuvMatrix::kBt601, true},
    };
    for (const Case& c : cases) {
        const YuvColour chosen = ChosenColour(c.stated, c.height);
        EXPECT_EQ(chosen.matrix, c.matrix) << c.height;
        EXPECT_EQ(chosen.fullRange, c.fullRange) << c.height;
    }
}

// ---------------------------------------------------------------------------

class YuvSameAsScalarTest : public ::testing::TestWithParam<std::tuple<ConvertPath, YuvFormat>> {};

// The SIMD paths give the scalar rows' bytes exactly, for every width
// around their steps, misaligned samples, and dests that scale or not.
TEST_P(YuvSameAsScalarTest, ByteForByte)
{
    const ConvertPath path = std::get<0>(GetParam());
    const YuvFormat format = std::get<1>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    // The widths sit around 16 and 32 and around the 1024 texture width, to reach each path's step
    // and tail handling.
    for (const int32_t w : {1, 2, 3, 15, 16, 17, 31, 32, 33, 322, 854, 1023, 1024, 1026, 1920}) {
        for (const int32_t h : {1, 2, 5, 16}) {
            const int64_t bytes = YuvFrameBytes(format, w, h);
            // The extra byte lets the shifted read start one byte later and still cover
            // YuvFrameBytes bytes.
            std::vector<uint8_t> buffer(static_cast<size_t>(bytes) + 1);
            // The seed depends on the size, so each size gets different but reproducible noise.
            FillNoise(buffer.data(), buffer.size(), static_cast<uint32_t>(w * 31 + h));
            // A kTexture-wide dest draws at the picture's own width unless w exceeds 1024. Half
            // the width forces every case to scale down.
            for (const int32_t dw : {kTexture, std::max(1, w / 2)}) {
                // A shift of 1 starts the sample on an odd address, so SIMD loads are misaligned.
                for (const int shift : {0, 1}) {
                    for (const YuvColour colour :
                         {YuvColour{YuvMatrix::kBt601, false}, YuvColour{YuvMatrix::kBt709, true},
                          YuvColour{YuvMatrix::kBt2020, false}}) {
                        std::vector<uint8_t> expected(static_cast<size_t>(dw) * 16 * 4, kSentinel), got = expected;
                        ASSERT_TRUE(ConvertYuvFrameWith(ConvertPath::kScalar, buffer.data() + shift,
                                                        static_cast<int32_t>(bytes), format, colour,
                                                        FrameGeometry{{w, h}, {dw, 16}}, expected.data()));
                        ASSERT_TRUE(ConvertYuvFrameWith(path, buffer.data() + shift, static_cast<int32_t>(bytes),
                                                        format, colour, FrameGeometry{{w, h}, {dw, 16}}, got.data()));
                        EXPECT_TRUE(got == expected) << w << "x" << h << " into " << dw << " shift " << shift;
                        // Alpha 255 at the first pixel shows the scalar path drew something, so
                        // the equality above is not just two untouched dests.
                        EXPECT_EQ(expected[3], 255) << "nothing drawn";
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, YuvSameAsScalarTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths), ::testing::ValuesIn(kFormats)),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << ConvertPathName(std::get<0>(info.param)) << "_"
                                  << FormatName(std::get<1>(info.param));
                             return name.str();
                         });

// ---------------------------------------------------------------------------

struct LengthCase {
    YuvFormat format;
    int32_t w, h;
    // Added to the size of the layout MakeYuv built. Resizing pads with 0x33 or cuts bytes off the
    // end.
    int64_t delta;  // bytes more or fewer than a layout's size
    bool tight;     // relative to the tight layout rather than the padded one
};

class YuvLengthTest : public ::testing::TestWithParam<std::tuple<ConvertPath, LengthCase>> {};

// A sample one byte off either layout's size is not a frame this code
// knows how to read: nothing is drawn and nothing past it is read.
TEST_P(YuvLengthTest, OffByOneDrawsNothing)
{
    const ConvertPath path = std::get<0>(GetParam());
    const LengthCase& t = std::get<1>(GetParam());
    if (!ConvertPathAvailable(path)) GTEST_SKIP() << ConvertPathName(path) << " not on this CPU";
    const Frame fr = MakeYuv(t.format, t.w, t.h, !t.tight);
    std::vector<uint8_t> src(fr.bytes);
    src.resize(static_cast<size_t>(static_cast<int64_t>(src.size()) + t.delta), 0x33);
    std::vector<uint8_t> dest(static_cast<size_t>(64) * 64 * 4, kSentinel);
    // The call still returns true when nothing is drawn, so only the untouched dest shows that the
    // length was refused.
    ASSERT_TRUE(ConvertYuvFrameWith(path, src.data(), static_cast<int32_t>(src.size()), t.format, DefaultYuvColour(t.h),
                                    FrameGeometry{{t.w, t.h}, {64, 64}}, dest.data()));
    EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](uint8_t b) { return b == kSentinel; }));
}

// Both 22x10 I420 layouts are accepted sizes: padded is 24*10 + 2*12*5 = 360 and tight is 22*10 +
// 2*11*5 = 330. One byte either side of each draws nothing. The 1x1 case is 11 bytes against the
// padded 16.
INSTANTIATE_TEST_SUITE_P(Table, YuvLengthTest,
                         ::testing::Combine(::testing::ValuesIn(kFastPaths),
                                            ::testing::Values(LengthCase{YuvFormat::kI420, 22, 10, -1, false},
                                                              LengthCase{YuvFormat::kI420, 22, 10, 1, false},
                                                              LengthCase{YuvFormat::kI420, 22, 10, -1, true},
                                                              LengthCase{YuvFormat::kI420, 22, 10, 1, true},
                                                              LengthCase{YuvFormat::kYv12, 21, 9, -1, false},
                                                              LengthCase{YuvFormat::kNv12, 22, 10, -1, true},
                                                              LengthCase{YuvFormat::kNv12, 21, 9, 1, false},
                                                              LengthCase{YuvFormat::kYuy2, 21, 9, -1, false},
                                                              LengthCase{YuvFormat::kYuy2, 22, 10, 1, true},
                                                              LengthCase{YuvFormat::kI420, 1, 1, -5, false})));

// These cases cover a null source, a zero or negative length, zero or negative source and dest
// sizes, and geometries that need far more bytes than the 4096 given. At 2000000000 wide, YUY2
// needs more bytes than an int32 holds. All go through ConvertYuvFrame, not a chosen path.
TEST(YuvConvert, NothingForBadArguments)
{
    const std::vector<uint8_t> src(4096, 0x11);
    std::vector<uint8_t> dest(16 * 16 * 4, kSentinel);
    const YuvColour c = DefaultYuvColour(16);
    ConvertYuvFrame(nullptr, 24, YuvFormat::kI420, c, FrameGeometry{{4, 4}, {16, 16}}, dest.data());
    ConvertYuvFrame(src.data(), 0, YuvFormat::kI420, c, FrameGeometry{{4, 4}, {16, 16}}, dest.data());
    ConvertYuvFrame(src.data(), -24, YuvFormat::kI420, c, FrameGeometry{{4, 4}, {16, 16}}, dest.data());
    ConvertYuvFrame(src.data(), 24, YuvFormat::kI420, c, FrameGeometry{{0, 4}, {16, 16}}, dest.data());
    ConvertYuvFrame(src.data(), 24, YuvFormat::kI420, c, FrameGeometry{{4, -4}, {16, 16}}, dest.data());
    ConvertYuvFrame(src.data(), 24, YuvFormat::kI420, c, FrameGeometry{{4, 4}, {0, 16}}, dest.data());
    ConvertYuvFrame(src.data(), 24, YuvFormat::kI420, c, FrameGeometry{{4, 4}, {16, -1}}, dest.data());
    // A geometry far beyond the sample.
    ConvertYuvFrame(src.data(), 4096, YuvFormat::kNv12, c, FrameGeometry{{1920, 1080}, {16, 16}}, dest.data());
    ConvertYuvFrame(src.data(), 4096, YuvFormat::kYuy2, c, FrameGeometry{{2000000000, 2}, {16, 16}}, dest.data());
    EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](uint8_t b) { return b == kSentinel; }));
    // A null dest leaves nothing to inspect, so this call only has to return.
    ConvertYuvFrame(src.data(), 24, YuvFormat::kI420, c, FrameGeometry{{4, 4}, {16, 16}}, nullptr);  // must not crash
}

TEST(YuvConvert, FrameBytesAsWinesSplitterLaysThemOut)
{
    // Rows padded to 4 bytes; odd sizes round the chroma up.
    EXPECT_EQ(YuvFrameBytes(YuvFormat::kI420, 1920, 1080), 1920 * 1080 * 3 / 2);
    // The 322-wide luma rows pad to 324. The 161 chroma columns pad to 164, across 120 chroma
    // rows.
    EXPECT_EQ(YuvFrameBytes(YuvFormat::kI420, 322, 240), 324 * 240 + 2 * 164 * 120);
    // The odd height 241 gives 242 luma rows and 121 chroma rows.
    EXPECT_EQ(YuvFrameBytes(YuvFormat::kYv12, 321, 241), 324 * 242 + 2 * 164 * 121);
    EXPECT_EQ(YuvFrameBytes(YuvFormat::kNv12, 322, 241), 324 * 242 + 324 * 121);
    // 161 YUY2 pixel pairs of 4 bytes each make 644 bytes, already a multiple of 4. For 854 wide,
    // 427 pairs give 1708.
    EXPECT_EQ(YuvFrameBytes(YuvFormat::kYuy2, 321, 3), 644 * 3);
    EXPECT_EQ(YuvFrameBytes(YuvFormat::kYuy2, 854, 480), 1708 * 480);
    // A zero width gives zero bytes.
    EXPECT_EQ(YuvFrameBytes(YuvFormat::kI420, 0, 480), 0);
}

}  // namespace
