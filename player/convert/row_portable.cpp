// Rows in plain C++: one 32-bit load, byte swap and alpha per pixel.
#include <cstring>

#include "row.h"

namespace convert {
namespace {

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

inline uint32_t PixelFromBytes(const uint8_t* px)
{
    return px[2] | (uint32_t{px[1]} << 8) | (uint32_t{px[0]} << 16) | 0xFF000000u;
}

// The 4 bytes ending at a pixel's red, byte-swapped, put red, green, blue
// in order with the byte before the pixel on top, where alpha goes. That
// byte exists for every pixel but the row's first, which may be the
// sample's first byte.
inline uint32_t PixelFromWordEndingAt(const uint8_t* px)
{
    return __builtin_bswap32(Load32(px - 1)) | 0xFF000000u;
}

// Blue, green, red, alpha in memory to red, green, blue, alpha.
inline uint32_t PixelFromBgra(const uint8_t* px)
{
    const uint32_t v = Load32(px);
    return (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
}

}  // namespace

void ScalarRow(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (n <= 0) return;
    Store32(out, PixelFromBytes(in));
    int32_t i = 1;
    // Four a step: a quarter of the loop's own work.
    for (; i + 4 <= n; i += 4) {
        const uint8_t* p = in + 3 * i;
        uint8_t* o = out + 4 * i;
        Store32(o, PixelFromWordEndingAt(p));
        Store32(o + 4, PixelFromWordEndingAt(p + 3));
        Store32(o + 8, PixelFromWordEndingAt(p + 6));
        Store32(o + 12, PixelFromWordEndingAt(p + 9));
    }
    for (; i < n; ++i) Store32(out + 4 * i, PixelFromWordEndingAt(in + 3 * i));
}

void ScalarSampledColumns(const uint8_t* in, uint8_t* out, const Columns& c, int32_t first)
{
    const uint32_t* offsets = c.offsets;
    const int32_t n = c.n;
    int32_t i = first;
    // Columns that show the row's first pixel (more than one when the frame
    // is drawn wider than it is) have no byte before it to load.
    for (; i < n && offsets[i] == 0; ++i) Store32(out + 4 * i, PixelFromBytes(in));
    for (; i + 4 <= n; i += 4) {
        uint8_t* o = out + 4 * i;
        Store32(o, PixelFromWordEndingAt(in + offsets[i]));
        Store32(o + 4, PixelFromWordEndingAt(in + offsets[i + 1]));
        Store32(o + 8, PixelFromWordEndingAt(in + offsets[i + 2]));
        Store32(o + 12, PixelFromWordEndingAt(in + offsets[i + 3]));
    }
    for (; i < n; ++i) Store32(out + 4 * i, PixelFromWordEndingAt(in + offsets[i]));
}

void ScalarSampledRow(const uint8_t* in, uint8_t* out, const Columns& c)
{
    ScalarSampledColumns(in, out, c, 0);
}

void AlphaRow(const uint8_t* in, uint8_t* out, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) Store32(out + 4 * i, PixelFromBgra(in + 4 * i));
}

void AlphaSampledRow(const uint8_t* in, uint8_t* out, const Columns& c)
{
    for (int32_t i = 0; i < c.n; ++i) Store32(out + 4 * i, PixelFromBgra(in + c.offsets[i]));
}

}  // namespace convert
