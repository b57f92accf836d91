// Rows with SSSE3 and AVX2 shuffles. Each function carries its own target,
// so the file builds for any x86 and the caller checks the processor.
#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "realign_stack.h"
#include "row.h"

namespace convert {
namespace {

// 16 pixels: 48 bytes in, exactly, and 64 out.
__attribute__((target("ssse3"), always_inline)) inline void Ssse3Step16(const uint8_t* in, uint8_t* out, __m128i order,
                                                                        __m128i alpha)
{
    // The caller must keep in + 48 within the row; Ssse3Row places its last step so that this
    // holds.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
    // Pixels 4-7 start at byte 12, 8-11 at 24, 12-15 at 36.
    const __m128i p0 = a;
    // Only the first 12 bytes of each register are used. alignr(b, a, 12) takes bytes 12-27 of a
    // followed by b, alignr(c, b, 8) takes bytes 8-23 of b followed by c, and the shift drops c's
    // first 4 bytes, zero-filling the top 4 bytes that order never reads.
    const __m128i p1 = _mm_alignr_epi8(b, a, 12);
    const __m128i p2 = _mm_alignr_epi8(c, b, 8);
    const __m128i p3 = _mm_srli_si128(c, 4);
    __m128i* o = reinterpret_cast<__m128i*>(out);
    // The -1 entries of order zero the fourth byte of each pixel, so or-ing alpha sets that byte
    // to 255.
    _mm_storeu_si128(o + 0, _mm_or_si128(_mm_shuffle_epi8(p0, order), alpha));
    _mm_storeu_si128(o + 1, _mm_or_si128(_mm_shuffle_epi8(p1, order), alpha));
    _mm_storeu_si128(o + 2, _mm_or_si128(_mm_shuffle_epi8(p2, order), alpha));
    _mm_storeu_si128(o + 3, _mm_or_si128(_mm_shuffle_epi8(p3, order), alpha));
}

}  // namespace

__attribute__((target("ssse3"))) REALIGN_STACK void Ssse3Row(const uint8_t* in, uint8_t* out, int32_t n)
{
    // Under 16 pixels a full step would read past the row, so the scalar kernel does it.
    if (n < 16) {
        ScalarRow(in, out, n);
        return;
    }
    // Output bytes 4k, 4k+1 and 4k+2 take source bytes 3k+2, 3k+1 and 3k, turning blue-green-red
    // into red-green-blue.
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    int32_t x = 0;
    // For n = 40 the loop does pixels 0-31, and the tail step does 24-39 again; overlapped pixels
    // get the same bytes.
    for (; x + 16 <= n; x += 16) Ssse3Step16(in + 3 * x, out + 4 * x, order, alpha);
    // The rest as one step ending at the row's end, over pixels already done:
    // no byte past the row is read.
    if (x < n) Ssse3Step16(in + 3 * (n - 16), out + 4 * (n - 16), order, alpha);
}

// Groups are gathered with one or two 16-byte loads each, as PlanColumns chose. When loads is 0,
// groups is 0 too, and every column goes through the scalar path.
__attribute__((target("ssse3"))) REALIGN_STACK void Ssse3SampledRow(const uint8_t* in, uint8_t* out, const Columns& c)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const int32_t groups = c.groups;
    if (c.loads == 1) {
        for (int32_t g = 0; g < groups; ++g) {
            // PlanColumns kept base[g] + 16 * loads within rowBytes, so this load stays inside the
            // row's pixels.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + c.base[g]));
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.lo[g]));
            // Each group is 4 output pixels, so group g writes 16 bytes at out + 16g.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * g), _mm_or_si128(_mm_shuffle_epi8(a, lo), alpha));
        }
    } else if (c.loads == 2) {
        for (int32_t g = 0; g < groups; ++g) {
            const uint8_t* p = in + c.base[g];
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.lo[g]));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.hi[g]));
            // Each mask holds 0x80 wherever the other load supplies the byte, and both hold it at
            // alpha slots. Or-ing the two shuffles therefore takes every byte from exactly one
            // load.
            const __m128i picked = _mm_or_si128(_mm_shuffle_epi8(a, lo), _mm_shuffle_epi8(b, hi));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * g), _mm_or_si128(picked, alpha));
        }
    }
    // The columns after the shuffled groups go one by one, starting from column groups * 4.
    ScalarSampledColumns(in, out, c, groups * kGroupPixels);
}

// 8 pixels: bytes 0-11 into the low lane, 12-23 (loaded from byte 8, so the
// load ends at byte 24) into the high one, each lane with its own order.
__attribute__((target("avx2"), always_inline)) inline void Avx2Step8(const uint8_t* in, uint8_t* out, __m256i order,
                                                                     __m256i alpha)
{
    // The high half is loaded from in + 8 rather than in + 12, so both loads end by byte 24. Pixel
    // 4 then sits at byte 4 of the high lane, which is why order's upper half starts 6, 5, 4.
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(_mm256_shuffle_epi8(both, order), alpha));
}

__attribute__((target("avx2"))) REALIGN_STACK void Avx2Row(const uint8_t* in, uint8_t* out, int32_t n)
{
    // Under 8 pixels no step fits within the row.
    if (n < 8) {
        ScalarRow(in, out, n);
        return;
    }
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,  //
                                           6, 5, 4, -1, 9, 8, 7, -1, 12, 11, 10, -1, 15, 14, 13, -1);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    int32_t x = 0;
    // Each iteration does four steps: 32 pixels, 96 bytes in and 128 out. Single steps and one
    // overlapping step at the row's end follow. For n = 45 that is pixels 0-31, then 32-39, then
    // 37-44.
    for (; x + 32 <= n; x += 32) {
        Avx2Step8(in + 3 * x, out + 4 * x, order, alpha);
        Avx2Step8(in + 3 * x + 24, out + 4 * x + 32, order, alpha);
        Avx2Step8(in + 3 * x + 48, out + 4 * x + 64, order, alpha);
        Avx2Step8(in + 3 * x + 72, out + 4 * x + 96, order, alpha);
    }
    for (; x + 8 <= n; x += 8) Avx2Step8(in + 3 * x, out + 4 * x, order, alpha);
    if (x < n) Avx2Step8(in + 3 * (n - 8), out + 4 * (n - 8), order, alpha);
}

// vpshufb shuffles within each 128-bit lane, so each lane gets its own 16-byte load, and two
// groups can share one shuffle.
inline __attribute__((target("avx2"), always_inline)) __m256i Load2x128(const uint8_t* lo, const uint8_t* hi)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Two groups a step, one in each lane; their masks lie next to each other.
__attribute__((target("avx2"))) REALIGN_STACK void Avx2SampledRow(const uint8_t* in, uint8_t* out, const Columns& c)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    // With 5 groups, pairs is 2: groups 0-3 go two per 256-bit shuffle, and the 32-byte mask load
    // at c.lo[g] also covers lo[g + 1]. Group 4 is left for the 128-bit step below.
    const int32_t pairs = c.groups / 2;
    if (c.loads == 1) {
        for (int32_t g = 0; g < 2 * pairs; g += 2) {
            const __m256i a = Load2x128(in + c.base[g], in + c.base[g + 1]);
            const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.lo[g]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * g),
                                _mm256_or_si256(_mm256_shuffle_epi8(a, lo), alpha));
        }
    } else if (c.loads == 2) {
        for (int32_t g = 0; g < 2 * pairs; g += 2) {
            const uint8_t* p0 = in + c.base[g];
            const uint8_t* p1 = in + c.base[g + 1];
            const __m256i a = Load2x128(p0, p1);
            const __m256i b = Load2x128(p0 + 16, p1 + 16);
            const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.lo[g]));
            const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.hi[g]));
            const __m256i picked = _mm256_or_si256(_mm256_shuffle_epi8(a, lo), _mm256_shuffle_epi8(b, hi));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * g), _mm256_or_si256(picked, alpha));
        }
    }
    // A group left over, then the columns after the groups.
    const int32_t done = 2 * pairs;
    // An odd group count leaves the last group for a single 128-bit shuffle, with the second load
    // only when loads is 2.
    if (done < c.groups) {
        const uint8_t* p = in + c.base[done];
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i picked = _mm_shuffle_epi8(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.lo[done])));
        if (c.loads == 2) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            picked = _mm_or_si128(picked,
                                  _mm_shuffle_epi8(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.hi[done]))));
        }
        // The low lane of the 256-bit alpha gives the 128-bit alpha mask.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * done),
                         _mm_or_si128(picked, _mm256_castsi256_si128(alpha)));
    }
    // The remaining columns from groups * 4 on go one by one.
    ScalarSampledColumns(in, out, c, c.groups * kGroupPixels);
}

}  // namespace convert

#endif
