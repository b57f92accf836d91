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

#include "formats.h"

// The colour the platform's converter gives the RGB24 path for a stream
// whose media type says nothing of it, so that both paths show the same
// picture: limited range, BT.601 up to 576 rows, BT.709 above. Measured on
// Wine 8's splitter with H.264 clips (no colour description in the
// stream): against each matrix the RGB24 picture was 1.3 to 1.6 levels
// from the chosen one and 3 to 9 from the others, 3840 x 2160 included,
// where GStreamer's own default would be BT.2020.
YuvColour DefaultYuvColour(int32_t height);

// The colour to convert with: what is stated, the rest by the picture's
// height (DefaultYuvColour).
YuvColour ChosenColour(const StreamColour& stated, int32_t height);

// Bytes of a width x height frame as Wine's splitter lays it out; 0 for a
// size that has none.
int64_t YuvFrameBytes(YuvFormat format, int32_t width, int32_t height);

// Converts the frame of the given format and colour in src, which holds
// length bytes, into geometry.dest at dest, drawn at the size it is shown
// and scaled down to fit as ConvertFrame does, each output pixel taking the
// nearest source luma and chroma sample. Writes nothing when length fits no
// layout.
void ConvertYuvFrame(const uint8_t* src, int32_t length, YuvFormat format, YuvColour colour,
                     const FrameGeometry& geometry, uint8_t* dest);

// ConvertYuvFrame through the given path; the reference and scalar paths
// are the same portable rows. False, writing nothing, when the path is not
// available here.
bool ConvertYuvFrameWith(ConvertPath path, const uint8_t* src, int32_t length, YuvFormat format, YuvColour colour,
                         const FrameGeometry& geometry, uint8_t* dest);
