// The colour a stream states: the common table's matrix codes, and what
// fills the fields a stream leaves open.
#include "media/stream_colour.h"

#include <gtest/gtest.h>

namespace {

TEST(MatrixFromCode, KnowsTheMatricesThePlayerConverts)
{
    EXPECT_EQ(MatrixFromCode(1), YuvMatrix::kBt709);
    EXPECT_EQ(MatrixFromCode(5), YuvMatrix::kBt601);
    EXPECT_EQ(MatrixFromCode(6), YuvMatrix::kBt601);
    EXPECT_EQ(MatrixFromCode(9), YuvMatrix::kBt2020);
    for (uint32_t unknown : {0u, 2u, 3u, 4u, 7u, 8u, 10u, 255u}) EXPECT_FALSE(MatrixFromCode(unknown)) << unknown;
}

TEST(StreamColour, OrFillsOnlyWhatIsOpen)
{
    const StreamColour range{std::nullopt, true};
    const StreamColour both{YuvMatrix::kBt709, false};
    const StreamColour filled = range.Or(both);
    EXPECT_EQ(filled.matrix, YuvMatrix::kBt709);
    EXPECT_EQ(filled.fullRange, true);
}

}  // namespace
