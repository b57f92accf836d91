// Conversion of a decoded video frame into the player's RGBA frame buffer.
// Pure computation: no platform, so it also builds natively for tests. The
// parts (in convert/): the frame plan, portable rows, x86 rows, processor
// features; this header and frame_convert.cpp are the entry.
//
// The source is RGB24 as DirectShow delivers it: each pixel blue, green,
// red, read 3 bytes apart from the row's start (a wider pixel only widens
// the rows), and rows padded to a multiple of 4 bytes as in a DIB.
#pragma once

#include <cstdint>

// Bytes between rows of a DIB: rows are padded to 4 bytes.
int32_t DibStride(int32_t width, int32_t bytesPerPixel);

// The order of a frame's rows in memory. A DIB is bottom-up unless its
// height is negative; DirectShow allows both for RGB on every platform.
enum class RowOrder {
    kBottomUp,  // the picture's top row is the last in memory
    kTopDown,   // the picture's top row comes first; drawn as it lies, no flip
};

// Converts a BGR frame of width x height pixels (bytesPerPixel bytes each,
// DIB-padded rows, in the given row order) from src, which holds length
// bytes, into the top-left of dest, a top-down RGBA image of destWidth x
// destHeight pixels with rows destWidth * 4 bytes apart. The frame is drawn
// at the size it is shown, shownWidth x shownHeight (0 and 0: its own size),
// a frame shown larger than dest scaled down to fit, aspect kept. Reads stay
// within length bytes and writes within dest; pixels outside the picture
// keep what they held. Nothing is written for a non-positive size or length.
// Uses the fastest kernel this processor has.
void ConvertFrame(const uint8_t* src, int32_t length, int32_t width, int32_t height, int32_t bytesPerPixel,
                  uint8_t* dest, int32_t destWidth, int32_t destHeight, RowOrder order = RowOrder::kBottomUp,
                  int32_t shownWidth = 0, int32_t shownHeight = 0);

// The kernels ConvertFrame chooses from; all give the same bytes.
enum class ConvertPath {
    kReference,  // the plain per-byte loop
    kScalar,     // one 32-bit load, byte swap and alpha per pixel (any x86)
    kSsse3,      // pshufb, 16 pixels a step
    kAvx2,       // vpshufb, 8 pixels a step
};

// The path ConvertFrame takes on this processor.
ConvertPath SelectedConvertPath();

// Whether this processor (and its OS, for AVX state) can run the path.
bool ConvertPathAvailable(ConvertPath path);

const char* ConvertPathName(ConvertPath path);

// ConvertFrame through the given path, for tests and benchmarks. Returns
// false, writing nothing, when the path is not available here.
bool ConvertFrameWith(ConvertPath path, const uint8_t* src, int32_t length, int32_t width, int32_t height,
                      int32_t bytesPerPixel, uint8_t* dest, int32_t destWidth, int32_t destHeight,
                      RowOrder order = RowOrder::kBottomUp, int32_t shownWidth = 0, int32_t shownHeight = 0);

// The plain per-byte conversion every other path must match.
void ConvertFrameReference(const uint8_t* src, int32_t length, int32_t width, int32_t height, int32_t bytesPerPixel,
                           uint8_t* dest, int32_t destWidth, int32_t destHeight, RowOrder order = RowOrder::kBottomUp,
                           int32_t shownWidth = 0, int32_t shownHeight = 0);
