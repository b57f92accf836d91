// Conversions between the units scripts use and those of the graph and the
// surface. Pure computation, also built natively for tests.
#pragma once

#include <cstdint>

// Reference time: signed 64-bit counts of 100 ns.
constexpr int64_t kReferenceTimePerSecond = 10000000;

// Seconds in reference time, to the nearest 100 ns (12.9 gives
// 129,000,000). Values beyond the range of reference time are held at its
// ends, and NaN gives 0.
int64_t SecondsToReferenceTime(double seconds);

// A time read from the graph, in seconds, as the 32-bit float scripts get:
// the nearest float at or after it, so that a script seeking to a time it
// was given lands on that time's frame, not on the one before.
float ReferenceTimeToSeconds(int64_t time);

// origin + extent, held within 32 bits instead of wrapping around.
int32_t SaturatedSum(int32_t origin, int32_t extent);

// Where a seek to seconds goes in a file of that duration (reference time;
// negative when the graph does not know it): the time asked for, before the
// start at the start, past the end at the end. False, with target
// untouched, for NaN and infinities.
bool SeekTarget(double seconds, int64_t duration, int64_t* target);
