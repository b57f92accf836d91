// libyuv's way from an I420 frame to the texture, the contestant of the
// fused YUV kernel in both benchmarks: I420ToABGR ("ABGR" is R,G,B,A in
// memory, the texture's order; BT.601 limited range), and for a frame larger
// than the texture I420ToABGR into a full-size buffer, then ARGBScale into
// the texture with the nearest sample, as ours.
#pragma once

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <cstddef>
#include <cstdint>

// A tight I420 frame (even sizes) into RGBA rows `pitch` bytes apart.
inline int LibyuvI420(const uint8_t* frame, int w, int h, uint8_t* dest, int pitch)
{
    const uint8_t* u = frame + size_t(w) * h;
    const uint8_t* v = u + size_t(w / 2) * (h / 2);
    return libyuv::I420ToABGR(frame, w, u, w / 2, v, w / 2, dest, pitch, w, h);
}

// Into the top left of a square texture; `full` holds w * h * 4 bytes when
// the frame is larger. The sizes here are landscape: a larger one fills the
// texture's width.
inline void LibyuvI420IntoTexture(const uint8_t* frame, int w, int h, uint8_t* full, uint8_t* texture, int side)
{
    const int pitch = side * 4;
    if (w <= side && h <= side) {
        LibyuvI420(frame, w, h, texture, pitch);
        return;
    }
    LibyuvI420(frame, w, h, full, w * 4);
    const int scaledHeight = static_cast<int>(int64_t{h} * side / w);
    libyuv::ARGBScale(full, w * 4, w, h, texture, pitch, side, scaledHeight, libyuv::kFilterNone);
}
