// Conversion of a decoded YUV frame into the player's RGBA frame buffer,
// colour conversion and fit-to-texture scaling in one pass: a frame larger
// than dest costs only the pixels it becomes. Pure computation, like
// frame_convert.h, whose paths (ConvertPath) it shares.
//
// Layouts, rows always top first as DirectShow defines YUV:
//   I420  Y plane, then U, then V; chroma half wide and half high
//   YV12  as I420 with V before U
//   NV12  Y plane, then one plane of U,V pairs, half high
//   YUY2  packed Y0 U Y1 V, one U,V pair for two pixels
// Each sample is laid out either as Wine's splitter copies GStreamer's
// buffers (every plane's rows padded to 4 bytes, chroma of an odd width or
// height rounded up) or tightly, as Windows decoders do for even sizes
// (planes of width and width / 2 bytes a row). The sample's length tells
// which; where it matches neither, nothing is drawn.
#pragma once

#include <cstdint>

#include "frame_convert.h"

enum class YuvFormat { kI420, kYv12, kNv12, kYuy2 };

// The colour matrix and range the picture was encoded with.
enum class YuvMatrix { kBt601, kBt709, kBt2020 };

struct YuvColour {
    YuvMatrix matrix;
    bool fullRange;  // 0-255 rather than 16-235 (chroma 16-240)
};

// The colour the platform's converter gives the RGB24 path for a stream
// whose media type says nothing of it, so that both paths show the same
// picture: limited range, BT.601 up to 576 rows, BT.709 above. Measured on
// Wine 8's splitter with H.264 clips (no colour description in the
// stream): against each matrix the RGB24 picture was 1.3 to 1.6 levels
// from the chosen one and 3 to 9 from the others, 3840 x 2160 included,
// where GStreamer's own default would be BT.2020.
YuvColour DefaultYuvColour(int32_t height);

// Bytes of a width x height frame as Wine's splitter lays it out; 0 for a
// size that has none.
int64_t YuvFrameBytes(YuvFormat format, int32_t width, int32_t height);

// Converts a width x height frame of the given format from src, which holds
// length bytes, into the top-left of dest, a top-down RGBA image of
// destWidth x destHeight pixels (rows destWidth * 4 bytes apart), drawn at
// the size it is shown and scaled down to fit as ConvertFrame does, each
// output pixel taking the nearest source luma and chroma sample. Writes
// nothing when length fits no layout.
void ConvertYuvFrame(YuvFormat format, const uint8_t* src, int32_t length, int32_t width, int32_t height,
                     YuvColour colour, uint8_t* dest, int32_t destWidth, int32_t destHeight, int32_t shownWidth = 0,
                     int32_t shownHeight = 0);

// ConvertYuvFrame through the given path; the reference and scalar paths
// are the same portable rows. False, writing nothing, when the path is not
// available here.
bool ConvertYuvFrameWith(ConvertPath path, YuvFormat format, const uint8_t* src, int32_t length, int32_t width,
                         int32_t height, YuvColour colour, uint8_t* dest, int32_t destWidth, int32_t destHeight,
                         int32_t shownWidth = 0, int32_t shownHeight = 0);
