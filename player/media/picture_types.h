// The words a picture is described in: its colour as a stream states it, its
// pixels' shape, its turn and its shown size. The bottom of media/: it
// includes nothing of the player's, and convert/ takes its colour matrix
// from here too.
#pragma once

#include <cstdint>
#include <optional>

// The colour matrix a picture was encoded with.
enum class YuvMatrix { kBt601, kBt709, kBt2020 };

// What a stream says of its colour; either may be left open.
struct StreamColour {
    std::optional<YuvMatrix> matrix;
    std::optional<bool> fullRange;

    // The fields this one leaves open, filled from other.
    StreamColour Or(const StreamColour& other) const
    {
        return {matrix ? matrix : other.matrix, fullRange ? fullRange : other.fullRange};
    }
};

// How the picture is turned to be shown, clockwise.
enum class Turn { kNone, kQuarter, kHalf, kThreeQuarters };

struct ShownSize {
    int32_t width;
    int32_t height;
};

// A ratio in lowest terms.
struct Aspect {
    uint32_t x;
    uint32_t y;
};
