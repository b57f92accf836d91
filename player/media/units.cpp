/*
 * Converts between seconds and 100 ns reference time, holding values at the representable ends,
 * and bounds sums and seek targets so that no conversion overflows.
 */
#include "units.h"

#include <cmath>

int64_t SecondsToReferenceTime(double seconds)
{
    // Largest whole number of seconds whose reference time fits in 64 bits.
    constexpr double kLimit = static_cast<double>(INT64_MAX / kReferenceTimePerSecond);
    if (std::isnan(seconds)) return 0;
    // llround has no defined result past the int64 range, so values that large are held at the end
    // here first.
    if (seconds >= kLimit) return static_cast<int64_t>(kLimit) * kReferenceTimePerSecond;
    if (seconds <= -kLimit) return -static_cast<int64_t>(kLimit) * kReferenceTimePerSecond;
    return std::llround(seconds * kReferenceTimePerSecond);
}

float ReferenceTimeToSeconds(int64_t time)
{
    const double exact = static_cast<double>(time) / static_cast<double>(kReferenceTimePerSecond);
    const float seconds = static_cast<float>(exact);
    // The cast to float may round down; stepping up one float keeps the result at or after the
    // exact time.
    return seconds < exact ? std::nextafter(seconds, HUGE_VALF) : seconds;
}

int32_t SaturatedSum(int32_t origin, int32_t extent)
{
    // Summed in 64 bits, where two int32 values cannot overflow.
    const int64_t sum = static_cast<int64_t>(origin) + extent;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

bool SeekTarget(double seconds, int64_t duration, int64_t* target)
{
    if (!std::isfinite(seconds)) return false;
    int64_t position = seconds < 0 ? 0 : SecondsToReferenceTime(seconds);
    if (duration >= 0 && position > duration) position = duration;
    *target = position;
    return true;
}
