// The one generator of test and benchmark data: bytes with no pattern that a
// wrong channel, column or row could still match, the same for a seed on
// every build and platform.
#pragma once

#include <cstddef>
#include <cstdint>

inline void FillNoise(uint8_t* bytes, size_t count, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; i++) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(state >> 24);
    }
}
