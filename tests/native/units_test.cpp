// Seconds to reference time and back, and the drawing rectangle's edges.
#include "media/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SecondsToReferenceTime, KeepsFractionsToTheNearest100ns)
{
    struct Case {
        double seconds;
        int64_t expected;
    };

    // Values are rounded to the nearest 100 ns, symmetrically for negatives. 12.9 s gives
    // 129000000 even if the product falls just short, 1/30 s gives 333333, 0.4 units rounds to 0
    // and 0.6 units to 1.
    const Case cases[] = {
        {12.9, 129000000},  {3.0, 30000000},  {-0.5, -5000000},      {0.0, 0},
        {-2.7, -27000000},  {0.999, 9990000}, {5400.0, 54000000000}, {4.6, 46000000},
        {1.0 / 30, 333333}, {0.00000004, 0},  {0.00000006, 1},       {7200.04, 72000400000},
    };
    for (const Case& c : cases) EXPECT_EQ(SecondsToReferenceTime(c.seconds), c.expected) << c.seconds;
}

TEST(SecondsToReferenceTime, HoldsOutOfRangeValuesAtTheEnds)
{
    // Assuming kReferenceTimePerSecond is 10^7, as the cases above imply, the limit is the largest
    // whole-second count that fits in int64.
    const int64_t top = (INT64_MAX / kReferenceTimePerSecond) * kReferenceTimePerSecond;
    EXPECT_EQ(SecondsToReferenceTime(1e300), top);
    EXPECT_EQ(SecondsToReferenceTime(std::numeric_limits<double>::infinity()), top);
    EXPECT_EQ(SecondsToReferenceTime(-1e300), -top);
    // NaN converts to 0 rather than to either limit.
    EXPECT_EQ(SecondsToReferenceTime(std::nan("")), 0);
}

// A time given to a script and seeked to again lands on that time or just
// after it, never before it: in the same frame, even at 30 fps.
TEST(ReferenceTimeToSeconds, SeekingBackToAGivenTimeLandsOnIt)
{
    // ReferenceTimeToSeconds returns a float, and near 7200 s adjacent floats lie about 0.49 ms
    // apart. These times sit between floats, so the round trip must land at or just after the
    // original time.
    for (int64_t time : {int64_t{46000000}, int64_t{333333}, int64_t{40000000 * 3 + 1}, int64_t{72000400000},
                         int64_t{119 * 400000}, int64_t{12 * 3600 * kReferenceTimePerSecond / 7}}) {
        const int64_t back = SecondsToReferenceTime(ReferenceTimeToSeconds(time));
        EXPECT_GE(back, time);
        EXPECT_LT(back - time, 10000) << time;  // under 1 ms
    }
}

TEST(ReferenceTimeToSeconds, DividesIntoFloatSeconds)
{
    EXPECT_FLOAT_EQ(ReferenceTimeToSeconds(25000000), 2.5f);
    EXPECT_FLOAT_EQ(ReferenceTimeToSeconds(54000000000), 5400.0f);
    EXPECT_FLOAT_EQ(ReferenceTimeToSeconds(-10000000), -1.0f);
    EXPECT_EQ(ReferenceTimeToSeconds(0), 0.0f);
}

TEST(SaturatedSum, AddsAndHoldsAtThe32BitEnds)
{
    // The sums saturate at INT32_MAX and INT32_MIN rather than wrapping.
    EXPECT_EQ(SaturatedSum(10, 300), 310);
    EXPECT_EQ(SaturatedSum(20, -30), -10);
    EXPECT_EQ(SaturatedSum(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(SaturatedSum(INT32_MIN, -1), INT32_MIN);
}

TEST(SeekTarget, HoldsSeeksInsideTheFile)
{
    constexpr int64_t kFourSeconds = 40000000;

    struct Case {
        double seconds;
        int64_t duration;
        int64_t expected;
    };

    // Targets are held to the range 0 to duration. A duration of 0 allows only 0. A duration of -1
    // lifts the upper limit, so 1e10 s gives 1e17 units.
    const Case cases[] = {
        {2.9, kFourSeconds, 29000000},
        {0.04, kFourSeconds, 400000},
        {0.0, kFourSeconds, 0},
        {-5.0, kFourSeconds, 0},
        {-1e300, kFourSeconds, 0},
        {4.0, kFourSeconds, kFourSeconds},
        {10.0, kFourSeconds, kFourSeconds},
        {1e10, kFourSeconds, kFourSeconds},
        {1e300, kFourSeconds, kFourSeconds},
        {3.5, 35000000, 35000000},
        {3.7, 35000000, 35000000},
        {1e10, -1, 100000000000000000},
        {7.0, 0, 0},
    };
    for (const Case& c : cases) {
        // The target starts at -42, so a call that leaves it unwritten fails the check.
        int64_t target = -42;
        EXPECT_TRUE(SeekTarget(c.seconds, c.duration, &target)) << c.seconds;
        EXPECT_EQ(target, c.expected) << c.seconds << " in " << c.duration;
    }
}

TEST(SeekTarget, RefusesWhatIsNoPosition)
{
    // Infinity is refused here, while a finite 1e300 was clamped above. The target keeps its -42.
    for (double seconds :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        int64_t target = -42;
        EXPECT_FALSE(SeekTarget(seconds, 40000000, &target)) << seconds;
        EXPECT_EQ(target, -42);
    }
}
