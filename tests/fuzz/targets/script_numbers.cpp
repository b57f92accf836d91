// The numbers scripts give and get: seconds to seek to (any double, NaN and
// infinities included) against a duration, times turned back into seconds,
// and the saturated sums of positions and sizes. Fields: seconds, a
// duration, a time, two 32-bit terms.
#include <cmath>

#include "fuzz_input.h"
#include "media/units.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Fields fields(data, size);
    const double seconds = fields.Take<double>();
    const int64_t duration = fields.Take<int64_t>();
    const int64_t time = fields.Take<int64_t>();
    const int32_t origin = fields.Take<int32_t>(), extent = fields.Take<int32_t>();
    SecondsToReferenceTime(seconds);
    int64_t target = -1;
    // A seek lands inside the file, or is refused for a number that is no time.
    if (SeekTarget(seconds, duration, &target) != std::isfinite(seconds)) std::abort();
    if (std::isfinite(seconds) && (target < 0 || (duration >= 0 && target > duration))) std::abort();
    // The seconds a time reads as are never before it.
    if (double(ReferenceTimeToSeconds(time)) < double(time) / double(kReferenceTimePerSecond)) std::abort();
    const int64_t sum = int64_t{origin} + extent;
    if (sum >= INT32_MIN && sum <= INT32_MAX && SaturatedSum(origin, extent) != sum) std::abort();
    return 0;
}
