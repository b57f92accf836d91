// The turn of a drawn picture by quarters, against a pixel-by-pixel rule.
#include "convert/picture_turn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
