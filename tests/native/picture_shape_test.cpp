// The shown size of a frame from its pixels' aspect, and the turn of a
// drawn picture by quarters, against a pixel-by-pixel rule.
#include "media/picture_shape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ShownSizeOf, KeepsTheHeightAndScalesTheWidth)
{
    struct Case {
        int32_t w, h;
        uint32_t aspectX, aspectY;
        ShownSize shown;
    };

    const Case cases[] = {
        {720, 576, 64, 45, {1024, 576}},   // 16:9 PAL
        {720, 576, 16, 15, {768, 576}},    // 4:3 PAL
        {720, 480, 8, 9, {640, 480}},      // 4:3 NTSC, narrowed
        {1440, 1080, 4, 3, {1920, 1080}},  // past the texture: the drawing fits it
        {1024, 768, 4, 3, {1365, 768}},    // 1365.33 rounded
        {3, 2, 1, 2, {2, 2}},              // 1.5 rounded up
        {1, 1, 1, 16, {1, 1}},             // never below one pixel
        {640, 480, 1, 1, {640, 480}},
        {640, 480, 0, 0, {640, 480}},  // not given
        {640, 480, 3, 0, {640, 480}},
        {640, 480, 17, 1, {640, 480}},  // past 16:1: a damaged header
        {640, 480, 1, 17, {640, 480}},
        {640, 480, 16, 1, {10240, 480}},
        {INT32_MAX, 2, 2, 1, {INT32_MAX, 2}},  // past INT32_MAX
    };
    for (const Case& c : cases) {
        const ShownSize shown = ShownSizeOf(c.w, c.h, c.aspectX, c.aspectY);
        EXPECT_EQ(shown.width, c.shown.width) << c.w << "x" << c.h << " " << c.aspectX << ":" << c.aspectY;
        EXPECT_EQ(shown.height, c.shown.height) << c.w << "x" << c.h << " " << c.aspectX << ":" << c.aspectY;
    }
}

TEST(ShownSizeBy, TheGraphsPictureAspectBeforeTheHeadersPixels)
{
    struct Case {
        int32_t w, h;
        Aspect picture, pixels;
        ShownSize shown;
    };

    const Case cases[] = {
        {720, 576, {16, 9}, {0, 0}, {1024, 576}},   // the graph's 16:9
        {720, 576, {16, 9}, {1, 1}, {1024, 576}},   // stands before the header's
        {720, 576, {0, 0}, {64, 45}, {1024, 576}},  // the header's alone
        {720, 576, {16, 0}, {16, 15}, {768, 576}},  // half a picture aspect is none
        {640, 480, {0, 0}, {0, 0}, {640, 480}},
        // A damaged media type, a negative width or a zero height: its own size.
        {-2, 480, {4, 3}, {0, 0}, {-2, 480}},
        {640, 0, {4, 3}, {0, 0}, {640, 0}},
    };
    for (const Case& c : cases) {
        const ShownSize shown = ShownSizeBy(c.w, c.h, c.picture, c.pixels);
        EXPECT_EQ(shown.width, c.shown.width) << c.w << "x" << c.h << " " << c.picture.x << ":" << c.picture.y;
        EXPECT_EQ(shown.height, c.shown.height) << c.w << "x" << c.h << " " << c.picture.x << ":" << c.picture.y;
    }
}

TEST(RowsOfDibHeight, NegativeIsTopDown)
{
    const struct {
        int32_t height;
        DibRows rows;
    } cases[] = {{480, {480, false}},
                 {-480, {480, true}},
                 {0, {0, false}},
                 {INT32_MAX, {INT32_MAX, false}},
                 {-INT32_MAX, {INT32_MAX, true}},
                 {INT32_MIN, {0, true}}};

    for (const auto& c : cases) {
        const DibRows rows = RowsOfDibHeight(c.height);
        EXPECT_EQ(rows.height, c.rows.height) << c.height;
        EXPECT_EQ(rows.topDown, c.rows.topDown) << c.height;
    }
}

TEST(Turned, QuarterTurnsSwapTheSides)
{
    for (const Turn turn : {Turn::kNone, Turn::kQuarter, Turn::kHalf, Turn::kThreeQuarters}) {
        const ShownSize turned = Turned({640, 360}, turn);
        const bool swapped = turn == Turn::kQuarter || turn == Turn::kThreeQuarters;
        EXPECT_EQ(turned.width, swapped ? 360 : 640);
        EXPECT_EQ(turned.height, swapped ? 640 : 360);
    }
}

constexpr uint32_t kUntouched = 0xA5A5A5A5;

// A dest whose picture (w x h at the top left) holds each pixel's own
// number, and whose every other pixel is kUntouched.
std::vector<uint32_t> DrawnPicture(int32_t side, int64_t w, int64_t h)
{
    std::vector<uint32_t> dest(size_t(side) * side, kUntouched);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) dest[y * side + x] = uint32_t(y * w + x);
    return dest;
}

struct TurnCase {
    int32_t side;
    ShownSize shown;
    int64_t w, h;  // the picture as drawn, before the turn
};

class TurnPictureTest : public testing::TestWithParam<TurnCase> {};

// Each pixel of the turned picture is the one of the drawn picture that the
// turn brings there, clockwise with y downwards; outside both pictures
// nothing changes.
TEST_P(TurnPictureTest, MovesEveryPixelWhereTheTurnTakesIt)
{
    const TurnCase& c = GetParam();
    for (const Turn turn : {Turn::kNone, Turn::kQuarter, Turn::kHalf, Turn::kThreeQuarters}) {
        std::vector<uint32_t> dest = DrawnPicture(c.side, c.w, c.h);
        TurnPicture(reinterpret_cast<uint8_t*>(dest.data()), c.side, c.shown, turn);
        const bool swapped = turn == Turn::kQuarter || turn == Turn::kThreeQuarters;
        const int64_t tw = swapped ? c.h : c.w, th = swapped ? c.w : c.h;
        int failures = 0;
        for (int64_t y = 0; y < c.side && failures < 10; ++y) {
            for (int64_t x = 0; x < c.side && failures < 10; ++x) {
                const uint32_t got = dest[y * c.side + x];
                uint32_t expected = kUntouched;
                if (x < tw && y < th) {
                    int64_t sx = x, sy = y;
                    if (turn == Turn::kQuarter) sx = y, sy = c.h - 1 - x;
                    if (turn == Turn::kHalf) sx = c.w - 1 - x, sy = c.h - 1 - y;
                    if (turn == Turn::kThreeQuarters) sx = c.w - 1 - y, sy = x;
                    expected = uint32_t(sy * c.w + sx);
                } else if (x < c.w && y < c.h) {
                    continue;  // what the turn moved there
                }
                if (got != expected) {
                    ADD_FAILURE() << int(turn) << " at (" << x << ", " << y << "): " << got << ", not " << expected;
                    ++failures;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TurnPictureTest,
                         testing::Values(TurnCase{8, {5, 3}, 5, 3}, TurnCase{8, {3, 5}, 3, 5},
                                         TurnCase{8, {8, 8}, 8, 8}, TurnCase{8, {1, 1}, 1, 1},
                                         TurnCase{8, {7, 1}, 7, 1},
                                         // Shown larger than dest: turned as drawn, fitted.
                                         TurnCase{8, {16, 9}, 8, 4},
                                         // More than one tile of the transposition.
                                         TurnCase{40, {37, 21}, 37, 21}, TurnCase{64, {640, 360}, 64, 36}));

TEST(TurnPicture, NothingForBadArguments)
{
    std::vector<uint32_t> dest = DrawnPicture(4, 3, 2);
    const std::vector<uint32_t> before = dest;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(dest.data());
    TurnPicture(nullptr, 4, {3, 2}, Turn::kQuarter);
    TurnPicture(bytes, 0, {3, 2}, Turn::kQuarter);
    TurnPicture(bytes, 4, {0, 2}, Turn::kHalf);
    TurnPicture(bytes, 4, {3, -1}, Turn::kThreeQuarters);
    EXPECT_EQ(dest, before);
}

}  // namespace
