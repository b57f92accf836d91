// What a conversion is told about a frame: how its sample lies in memory,
// its colour, where it is drawn, and which kernels do the work.
#pragma once

#include <cstdint>

#include "media/picture_types.h"

// The order of a frame's rows in memory. A DIB is bottom-up unless its
// height is negative; DirectShow allows both for RGB on every platform.
enum class RowOrder {
    kBottomUp,  // the picture's top row is the last in memory
    kTopDown,   // the picture's top row comes first; drawn as it lies, no flip
};

// An RGB sample: each pixel blue, green, red, read 3 bytes apart from the
// row's start (a wider pixel only widens the rows), rows padded to a
// multiple of 4 bytes as in a DIB. With alpha, pixels are 4 bytes apart,
// blue, green, red, alpha (ARGB32), and the alpha is kept; otherwise the
// texture's alpha is 255.
struct RgbFormat {
    int32_t bytesPerPixel;
    RowOrder order = RowOrder::kBottomUp;
    bool alpha = false;
};

enum class YuvFormat { kI420, kYv12, kNv12, kYuy2 };

// The colour matrix and range the picture was encoded with.
struct YuvColour {
    YuvMatrix matrix;
    bool fullRange;  // 0-255 rather than 16-235 (chroma 16-240)
};

struct FrameSize {
    int32_t width;
    int32_t height;
};

// Where a frame is drawn: the frame's own size, the top-down RGBA image it
// is drawn into (at its top-left, rows dest.width * 4 bytes apart), and the
// size it is shown at ({0, 0}: its own).
struct FrameGeometry {
    FrameSize frame;
    FrameSize dest;
    FrameSize shown = {0, 0};
};

// The kernels a conversion chooses from; all give the same bytes.
enum class ConvertPath {
    kReference,  // the plain per-byte loop
    kScalar,     // one 32-bit load, byte swap and alpha per pixel (any x86)
    kSsse3,      // pshufb, 16 pixels a step
    kAvx2,       // vpshufb, 8 pixels a step
};
