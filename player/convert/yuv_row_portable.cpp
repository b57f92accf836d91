// YUV rows in plain C++, computing what pmulhrsw and the saturating 16-bit
// additions compute, so that every path gives the same bytes.
#include "yuv_row.h"

namespace convert {
namespace {

inline int16_t MulHrs(int32_t a, int32_t b)
{
    return static_cast<int16_t>((a * b + 0x4000) >> 15);
}

inline int16_t AddSat(int32_t a, int32_t b)
{
    const int32_t s = a + b;
    return static_cast<int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

inline uint8_t Clamp6(int32_t v)
{
    v >>= 6;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

void YuvPixel(uint8_t y, uint8_t u, uint8_t v, uint8_t* out, const YuvCoefficients& coefficients)
{
    const int32_t c = static_cast<int16_t>((y - coefficients.yOffset) * 128);
    const int32_t d = (u - 128) * 128, e = (v - 128) * 128;
    const int32_t luma = MulHrs(c, coefficients.yc) + 32;
    out[0] = Clamp6(luma + MulHrs(e, coefficients.vr));
    out[1] = Clamp6(luma + (MulHrs(d, coefficients.ug) + MulHrs(e, coefficients.vg)));
    out[2] = Clamp6(AddSat(luma, d + MulHrs(d, coefficients.ubLess2)));
    out[3] = 255;
}

void ScalarYuvRow420(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int32_t n,
                     const YuvCoefficients& coefficients)
{
    for (int32_t i = 0; i < n; ++i) YuvPixel(y[i], u[i / 2], v[i / 2], out + 4 * i, coefficients);
}

void GatherYuvColumns(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, const YuvColumns& columns,
                      int32_t first, uint8_t* y, uint8_t* u, uint8_t* v)
{
    // Three plain loops over restrict pointers: nothing the stores touch can
    // change the offsets, so the loads run ahead of them.
    const uint32_t* __restrict luma = columns.luma + first;
    const uint32_t* __restrict chroma = columns.chroma + first;
    uint8_t* __restrict yOut = y;
    uint8_t* __restrict uOut = u;
    uint8_t* __restrict vOut = v;
    const int32_t n = columns.n - first;
    for (int32_t i = 0; i < n; ++i) yOut[i] = yRow[luma[i]];
    for (int32_t i = 0; i < n; ++i) uOut[i] = uRow[chroma[i]];
    for (int32_t i = 0; i < n; ++i) vOut[i] = vRow[chroma[i]];
}

void ScalarYuvSampledRow(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, const YuvColumns& columns,
                         uint8_t* out, const YuvCoefficients& coefficients)
{
    for (int32_t i = 0; i < columns.n; ++i)
        YuvPixel(yRow[columns.luma[i]], uRow[columns.chroma[i]], vRow[columns.chroma[i]], out + 4 * i, coefficients);
}

}  // namespace convert
