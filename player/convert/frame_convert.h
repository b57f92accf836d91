// Conversion of a decoded RGB video frame into the player's RGBA frame
// buffer. Pure computation: no platform, so it also builds natively for
// tests. The parts: the frame plan, portable rows, x86 rows, processor
// features; this header and frame_convert.cpp are the entry.
#pragma once

#include <cstdint>

#include "formats.h"

// Bytes between rows of a DIB: rows are padded to 4 bytes.
int32_t DibStride(int32_t width, int32_t bytesPerPixel);

// Converts the frame in src, which holds length bytes, into geometry.dest
// at dest. The frame is drawn at the size it is shown, a frame shown larger
// than dest scaled down to fit, aspect kept. Reads stay within length bytes
// and writes within dest; pixels outside the picture keep what they held.
// Nothing is written for a non-positive size or length. Uses the fastest
// kernel this processor has.
void ConvertFrame(const uint8_t* src, int32_t length, RgbFormat format, const FrameGeometry& geometry, uint8_t* dest);

// The path ConvertFrame takes on this processor.
ConvertPath SelectedConvertPath();

// Whether this processor (and its OS, for AVX state) can run the path.
bool ConvertPathAvailable(ConvertPath path);

const char* ConvertPathName(ConvertPath path);

// ConvertFrame through the given path, for tests and benchmarks. Returns
// false, writing nothing, when the path is not available here.
bool ConvertFrameWith(ConvertPath path, const uint8_t* src, int32_t length, RgbFormat format,
                      const FrameGeometry& geometry, uint8_t* dest);

// The plain per-byte conversion every other path must match.
void ConvertFrameReference(const uint8_t* src, int32_t length, RgbFormat format, const FrameGeometry& geometry,
                           uint8_t* dest);
