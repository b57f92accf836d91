// The row kernels: each converts one source row of BGR pixels, read 3 bytes
// apart, into RGBA with alpha 255; the alpha rows take BGRA pixels, 4 bytes
// apart, and keep their alpha. All give the same bytes as the reference.
#pragma once

#include <cstdint>

#include "plan.h"

namespace convert {

// Converts n pixels of one row, in[3 * i] to out[4 * i].
using RowKernel = void (*)(const uint8_t* in, uint8_t* out, int32_t n);
// Converts the sampled columns of one row, in[offsets[i]] to out[4 * i].
using SampledRowKernel = void (*)(const uint8_t* in, uint8_t* out, const Columns& columns);

struct Kernels {
    RowKernel row;
    SampledRowKernel sampled;
};

// Portable rows (row_portable.cpp); the x86 rows finish their tails with them.
void ScalarRow(const uint8_t* in, uint8_t* out, int32_t n);
// Columns [first, c.n), one by one.
void ScalarSampledColumns(const uint8_t* in, uint8_t* out, const Columns& c, int32_t first);
void ScalarSampledRow(const uint8_t* in, uint8_t* out, const Columns& c);

// Pixels with alpha, on every path: clips with alpha are small overlays,
// and one 32-bit load, swap and store a pixel keeps up with them.
void AlphaRow(const uint8_t* in, uint8_t* out, int32_t n);
void AlphaSampledRow(const uint8_t* in, uint8_t* out, const Columns& c);

#if defined(__i386__) || defined(__x86_64__)
// x86 rows (row_x86.cpp); run only where CpuFeatures says so.
void Ssse3Row(const uint8_t* in, uint8_t* out, int32_t n);
void Ssse3SampledRow(const uint8_t* in, uint8_t* out, const Columns& c);
void Avx2Row(const uint8_t* in, uint8_t* out, int32_t n);
void Avx2SampledRow(const uint8_t* in, uint8_t* out, const Columns& c);
#endif

}  // namespace convert
