// The shown size of a frame from its pixels' aspect and its turn.
#include "media/picture_shape.h"

#include <gtest/gtest.h>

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

}  // namespace
