// The YUV row kernels: each converts n pixels from Y, U and V rows into
// RGBA with alpha 255, by the arithmetic YuvCoefficients describes. All give
// the same bytes.
#pragma once

#include <cstdint>

#include "yuv_plan.h"

namespace convert {

// Chroma half as wide as luma: pixel i takes u[i / 2], v[i / 2].
using YuvRow420 = void (*)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int32_t n,
                           const YuvCoefficients& coefficients);
// The chunk's sampled columns of one source row: output i takes
// yRow[luma[i]], uRow[chroma[i]], vRow[chroma[i]].
using YuvSampledRow = void (*)(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, const YuvColumns& columns,
                               uint8_t* out, const YuvCoefficients& coefficients);

struct YuvKernels {
    YuvRow420 row420;
    YuvSampledRow sampled;
};

// Portable rows (yuv_row_portable.cpp); the x86 rows finish their tails
// with the one-pixel step.
void YuvPixel(uint8_t y, uint8_t u, uint8_t v, uint8_t* out, const YuvCoefficients& coefficients);
void ScalarYuvRow420(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int32_t n,
                     const YuvCoefficients& coefficients);

// Copies the samples columns [first, n) take from one source row into
// three rows of one sample a pixel, for a 4:4:4 row.
void GatherYuvColumns(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, const YuvColumns& columns,
                      int32_t first, uint8_t* y, uint8_t* u, uint8_t* v);
void ScalarYuvSampledRow(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, const YuvColumns& columns,
                         uint8_t* out, const YuvCoefficients& coefficients);

#if defined(__i386__) || defined(__x86_64__)
// x86 rows (yuv_row_x86.cpp); run only where CpuFeatures says so.
void Ssse3YuvRow420(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int32_t n,
                    const YuvCoefficients& coefficients);
void Ssse3YuvSampledRow(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, const YuvColumns& columns,
                        uint8_t* out, const YuvCoefficients& coefficients);
void Avx2YuvRow420(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int32_t n,
                   const YuvCoefficients& coefficients);
void Avx2YuvSampledRow(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, const YuvColumns& columns,
                       uint8_t* out, const YuvCoefficients& coefficients);
#endif

}  // namespace convert
