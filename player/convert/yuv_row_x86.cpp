// YUV rows with SSSE3 (8 pixels a multiply, pmulhrsw) and AVX2 (16). Each
// function carries its own target; the caller checks the processor.
#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "realign_stack.h"
#include "yuv_row.h"

namespace convert {
namespace {

// Pixels per step of every kernel here; the 4:2:0 AVX2 loop also runs two steps at once.
constexpr int32_t kStep = 16;

// The coefficients are broadcast to every 16-bit lane once per row call. round is the +32 of the
// arithmetic, bias is the 128 taken from U and V, and alpha is a register of 0xFF bytes.
struct Constants128 {
    __m128i yOffset, yc, vr, ug, vg, ubLess2, round, bias, alpha;
};

__attribute__((target("ssse3"), always_inline)) inline Constants128 Load128(const YuvCoefficients& matrix)
{
    // clang-format off
    return {_mm_set1_epi16(matrix.yOffset), _mm_set1_epi16(matrix.yc), _mm_set1_epi16(matrix.vr),
            _mm_set1_epi16(matrix.ug),      _mm_set1_epi16(matrix.vg), _mm_set1_epi16(matrix.ubLess2),
            _mm_set1_epi16(32),             _mm_set1_epi16(128),       _mm_set1_epi8(-1)};
    // clang-format on
}

// Eight pixels from 16-bit luma and chroma: R, G, B as 16-bit values.
__attribute__((target("ssse3"), always_inline)) inline void Convert8(__m128i y, __m128i u, __m128i v,
                                                                     const Constants128& constants, __m128i& r,
                                                                     __m128i& g, __m128i& b)
{
    // The left shift by 7 is the multiply by 128, wrapping in 16 bits just as YuvPixel's int16_t
    // cast does for luma. U and V less 128, times 128, always fit.
    const __m128i c = _mm_slli_epi16(_mm_sub_epi16(y, constants.yOffset), 7);
    const __m128i d = _mm_slli_epi16(_mm_sub_epi16(u, constants.bias), 7);
    const __m128i e = _mm_slli_epi16(_mm_sub_epi16(v, constants.bias), 7);
    const __m128i luma = _mm_add_epi16(_mm_mulhrs_epi16(c, constants.yc), constants.round);
    // R and G use plain 16-bit additions, and only B's last addition saturates, like AddSat. The
    // arithmetic shift keeps negative values negative, so the byte packing later clamps them to 0.
    r = _mm_srai_epi16(_mm_add_epi16(luma, _mm_mulhrs_epi16(e, constants.vr)), 6);
    g = _mm_srai_epi16(
        _mm_add_epi16(luma, _mm_add_epi16(_mm_mulhrs_epi16(d, constants.ug), _mm_mulhrs_epi16(e, constants.vg))), 6);
    b = _mm_srai_epi16(_mm_adds_epi16(luma, _mm_add_epi16(d, _mm_mulhrs_epi16(d, constants.ubLess2))), 6);
}

// 16 pixels: 16 bytes each of luma, U and V in, 64 bytes of RGBA out.
__attribute__((target("ssse3"), always_inline)) inline void Ssse3Step16(__m128i y, __m128i u, __m128i v, uint8_t* out,
                                                                        const Constants128& constants)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i r0, g0, b0, r1, g1, b1;
    // Interleaving with zero widens bytes to 16 bits: the low halves hold pixels 0-7 and the high
    // halves pixels 8-15.
    Convert8(_mm_unpacklo_epi8(y, zero), _mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(v, zero), constants, r0, g0, b0);
    Convert8(_mm_unpackhi_epi8(y, zero), _mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(v, zero), constants, r1, g1, b1);
    // Saturating packs clamp each value to 0..255 and put pixels 0-15 back in order.
    const __m128i r = _mm_packus_epi16(r0, r1);
    const __m128i g = _mm_packus_epi16(g0, g1);
    const __m128i b = _mm_packus_epi16(b0, b1);
    // The byte interleaves form R,G and B,A pairs, and the 16-bit interleaves join those pairs
    // into RGBA pixels. The four stores hold pixels 0-3, 4-7, 8-11 and 12-15.
    const __m128i rgLo = _mm_unpacklo_epi8(r, g), rgHi = _mm_unpackhi_epi8(r, g);
    const __m128i baLo = _mm_unpacklo_epi8(b, constants.alpha), baHi = _mm_unpackhi_epi8(b, constants.alpha);
    __m128i* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(rgLo, baLo));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(rgLo, baLo));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(rgHi, baHi));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(rgHi, baHi));
}

// As Constants128 but without alpha, because Avx2Step16 packs a 255 constant in its place.
struct Constants256 {
    __m256i yOffset, yc, vr, ug, vg, ubLess2, round, bias;
};

__attribute__((target("avx2"), always_inline)) inline Constants256 Load256(const YuvCoefficients& matrix)
{
    // clang-format off
    return {_mm256_set1_epi16(matrix.yOffset), _mm256_set1_epi16(matrix.yc), _mm256_set1_epi16(matrix.vr),
            _mm256_set1_epi16(matrix.ug),      _mm256_set1_epi16(matrix.vg), _mm256_set1_epi16(matrix.ubLess2),
            _mm256_set1_epi16(32),             _mm256_set1_epi16(128)};
    // clang-format on
}

// 16 pixels, one multiply each: 16 bytes each of luma, U and V in.
__attribute__((target("avx2"), always_inline)) inline void Avx2Step16(__m128i y8, __m128i u8, __m128i v8, uint8_t* out,
                                                                      const Constants256& constants)
{
    // Widening keeps the order across lanes: pixels 0-7 in the low 128 bits, 8-15 in the high.
    const __m256i y = _mm256_cvtepu8_epi16(y8);
    const __m256i c = _mm256_slli_epi16(_mm256_sub_epi16(y, constants.yOffset), 7);
    const __m256i d = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(u8), constants.bias), 7);
    const __m256i e = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(v8), constants.bias), 7);
    const __m256i luma = _mm256_add_epi16(_mm256_mulhrs_epi16(c, constants.yc), constants.round);
    const __m256i r = _mm256_srai_epi16(_mm256_add_epi16(luma, _mm256_mulhrs_epi16(e, constants.vr)), 6);
    const __m256i g = _mm256_srai_epi16(_mm256_add_epi16(luma, _mm256_add_epi16(_mm256_mulhrs_epi16(d, constants.ug),
                                                                                _mm256_mulhrs_epi16(e, constants.vg))),
                                        6);
    const __m256i b =
        _mm256_srai_epi16(_mm256_adds_epi16(luma, _mm256_add_epi16(d, _mm256_mulhrs_epi16(d, constants.ubLess2))), 6);
    // Per lane: R0-7 G0-7 | R8-15 G8-15, and B with alpha alike.
    const __m256i rg = _mm256_packus_epi16(r, g);
    const __m256i ba = _mm256_packus_epi16(b, _mm256_set1_epi16(255));
    // R B pairs, then G A pairs, then both woven: pixels 0-3 | 8-11 and 4-7 | 12-15.
    const __m256i rb = _mm256_unpacklo_epi8(rg, ba);
    const __m256i ga = _mm256_unpackhi_epi8(rg, ba);
    const __m256i lo = _mm256_unpacklo_epi8(rb, ga);
    const __m256i hi = _mm256_unpackhi_epi8(rb, ga);
    __m256i* o = reinterpret_cast<__m256i*>(out);
    // 0x20 joins the low lanes of lo and hi, which are pixels 0-3 and 4-7; 0x31 joins the high
    // lanes, which are pixels 8-11 and 12-15.
    _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
}

// 32 pixels of a 4:2:0 row: 32 luma and 16 each of U and V in. The chroma
// terms are worked out once per chroma sample, then each doubled; the
// register halves hold pixels 0-7 | 16-23 and 8-15 | 24-31 throughout.
__attribute__((target("avx2"), always_inline)) inline void Avx2Step32Of420(const uint8_t* yp, const uint8_t* up,
                                                                           const uint8_t* vp, uint8_t* out,
                                                                           const Constants256& constants)
{
    // Sixteen chroma samples, 0-7 in the low lane and 8-15 in the high. Sample k serves pixels 2k
    // and 2k + 1, so each lane covers the same 16 pixels as its luma lane: 0-15 low, 16-31 high.
    const __m256i d = _mm256_slli_epi16(
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(up))), constants.bias),
        7);
    const __m256i e = _mm256_slli_epi16(
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(vp))), constants.bias),
        7);
    // These terms depend on U and V alone, so working them out once per chroma sample gives what
    // per-pixel arithmetic would.
    const __m256i rTerm = _mm256_mulhrs_epi16(e, constants.vr);
    const __m256i gTerm = _mm256_add_epi16(_mm256_mulhrs_epi16(d, constants.ug), _mm256_mulhrs_epi16(e, constants.vg));
    const __m256i bTerm = _mm256_add_epi16(d, _mm256_mulhrs_epi16(d, constants.ubLess2));

    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yp));
    const __m256i zero = _mm256_setzero_si256();
    __m256i rgb[2][3];
    for (int half = 0; half < 2; ++half) {
        // Half 0 takes luma bytes 0-7 of each lane, which are pixels 0-7 and 16-23; half 1 takes
        // pixels 8-15 and 24-31.
        const __m256i y16 = half == 0 ? _mm256_unpacklo_epi8(y, zero) : _mm256_unpackhi_epi8(y, zero);
        const __m256i c = _mm256_slli_epi16(_mm256_sub_epi16(y16, constants.yOffset), 7);
        const __m256i luma = _mm256_add_epi16(_mm256_mulhrs_epi16(c, constants.yc), constants.round);
        // Interleaving a term with itself doubles chroma samples 0-3 of each lane for half 0 and
        // samples 4-7 for half 1. That lines each chroma term up with the two luma pixels it
        // serves.
        const __m256i r2 = half == 0 ? _mm256_unpacklo_epi16(rTerm, rTerm) : _mm256_unpackhi_epi16(rTerm, rTerm);
        const __m256i g2 = half == 0 ? _mm256_unpacklo_epi16(gTerm, gTerm) : _mm256_unpackhi_epi16(gTerm, gTerm);
        const __m256i b2 = half == 0 ? _mm256_unpacklo_epi16(bTerm, bTerm) : _mm256_unpackhi_epi16(bTerm, bTerm);
        rgb[half][0] = _mm256_srai_epi16(_mm256_add_epi16(luma, r2), 6);
        rgb[half][1] = _mm256_srai_epi16(_mm256_add_epi16(luma, g2), 6);
        rgb[half][2] = _mm256_srai_epi16(_mm256_adds_epi16(luma, b2), 6);
    }
    // Per half: pixels 0-7, 8-15 | 16-23, 24-31, in order.
    const __m256i r = _mm256_packus_epi16(rgb[0][0], rgb[1][0]);
    const __m256i g = _mm256_packus_epi16(rgb[0][1], rgb[1][1]);
    const __m256i b = _mm256_packus_epi16(rgb[0][2], rgb[1][2]);
    const __m256i alpha = _mm256_set1_epi8(-1);
    const __m256i rgLo = _mm256_unpacklo_epi8(r, g), rgHi = _mm256_unpackhi_epi8(r, g);
    const __m256i baLo = _mm256_unpacklo_epi8(b, alpha), baHi = _mm256_unpackhi_epi8(b, alpha);
    const __m256i p0 = _mm256_unpacklo_epi16(rgLo, baLo);  // 0-3 | 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(rgLo, baLo);  // 4-7 | 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(rgHi, baHi);  // 8-11 | 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(rgHi, baHi);  // 12-15 | 28-31
    __m256i* o = reinterpret_cast<__m256i*>(out);
    // The four stores write pixels 0-7, 8-15, 16-23 and 24-31 in order: 0x20 takes the low lanes
    // of its two sources, and 0x31 takes the high lanes.
    _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
}

__attribute__((target("ssse3"), always_inline)) inline __m128i Load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Eight chroma bytes, each doubled for the two pixels that share it.
__attribute__((target("ssse3"), always_inline)) inline __m128i LoadDoubled8(const uint8_t* p)
{
    // Eight chroma bytes become c0 c0 c1 c1 ... c7 c7, one byte for each pixel of a 16-pixel step.
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_unpacklo_epi8(c, c);
}

// The pixels after the last whole step go one by one; no load passes n.
void Tail420(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int32_t from, int32_t n,
             const YuvCoefficients& coefficients)
{
    // from is where the vector loop stopped, and chroma is i / 2, as in ScalarYuvRow420.
    for (int32_t i = from; i < n; ++i) YuvPixel(y[i], u[i / 2], v[i / 2], out + 4 * i, coefficients);
}

void Tail444(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, int32_t from, int32_t n,
             const YuvCoefficients& coefficients)
{
    // For the gathered 4:4:4 rows, which hold one chroma sample per pixel.
    for (int32_t i = from; i < n; ++i) YuvPixel(y[i], u[i], v[i], out + 4 * i, coefficients);
}

}  // namespace

// A step at x reads luma x to x + 15 and chroma x / 2 to x / 2 + 7, all below n, so no load runs
// past the row. With n = 1366, 85 steps cover 1360 pixels and the tail converts 6.
__attribute__((target("ssse3"))) REALIGN_STACK void Ssse3YuvRow420(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                                   uint8_t* out, int32_t n,
                                                                   const YuvCoefficients& coefficients)
{
    const Constants128 constants = Load128(coefficients);
    int32_t x = 0;
    for (; x + kStep <= n; x += kStep)
        Ssse3Step16(Load16(y + x), LoadDoubled8(u + x / 2), LoadDoubled8(v + x / 2), out + 4 * x, constants);
    Tail420(y, u, v, out, x, n, coefficients);
}

// Luma of a shuffle group: 16 samples out of the 32 bytes at its base.
__attribute__((target("ssse3"), always_inline)) inline __m128i GroupLuma(const uint8_t* row, const YuvColumns& c,
                                                                         int32_t g)
{
    // Loads 32 bytes from lumaBase[g]. Each column's index is live in either lumaLo or lumaHi and
    // 0x80 in the other, so the OR merges the two shuffles. PlanYuvColumns keeps a group only if
    // its base + 32 is within the row width.
    const uint8_t* p = row + c.lumaBase[g];
    return _mm_or_si128(_mm_shuffle_epi8(Load16(p), Load16(c.lumaLo[g])),
                        _mm_shuffle_epi8(Load16(p + 16), Load16(c.lumaHi[g])));
}

__attribute__((target("ssse3"), always_inline)) inline __m128i GroupChroma(const uint8_t* row, const YuvColumns& c,
                                                                           int32_t g)
{
    // Planar U and V rows share chroma offsets, so one base and one pick table serve both.
    return _mm_shuffle_epi8(Load16(row + c.chromaBase[g]), Load16(c.chromaPick[g]));
}

// Two stages write disjoint parts of out. The shuffled groups fill pixels [0, groups * 16). The
// remaining columns are then gathered into stack rows of one sample per pixel and converted 16 at
// a time, with a one-pixel tail. With n = 1024 and 60 groups, shuffles give 960 pixels and four
// gathered steps give the last 64.
__attribute__((target("ssse3"))) REALIGN_STACK void Ssse3YuvSampledRow(const uint8_t* yRow, const uint8_t* uRow,
                                                                       const uint8_t* vRow, const YuvColumns& c,
                                                                       uint8_t* out,
                                                                       const YuvCoefficients& coefficients)
{
    const Constants128 constants = Load128(coefficients);
    for (int32_t g = 0; g < c.groups; ++g)
        Ssse3Step16(GroupLuma(yRow, c, g), GroupChroma(uRow, c, g), GroupChroma(vRow, c, g), out + 4 * kYuvGroup * g,
                    constants);
    const int32_t first = c.groups * kYuvGroup;
    // Sized for a whole chunk, since n - first never exceeds kYuvColumnChunk.
    uint8_t y[kYuvColumnChunk], u[kYuvColumnChunk], v[kYuvColumnChunk];
    GatherYuvColumns(yRow, uRow, vRow, c, first, y, u, v);
    const int32_t n = c.n - first;
    int32_t x = 0;
    for (; x + kStep <= n; x += kStep)
        Ssse3Step16(Load16(y + x), Load16(u + x), Load16(v + x), out + 4 * (first + x), constants);
    // The tail's output starts at out + 4 * first, so index x lines up with its place in the
    // gathered rows.
    Tail444(y, u, v, out + 4 * first, x, n, coefficients);
}

// Runs double steps through Avx2Step32Of420, which reads 32 luma and 16 chroma bytes, then at most
// one 16-pixel step, then the tail. With n = 1366 that is 42 double steps to 1344, one step to
// 1360, and 6 tail pixels.
__attribute__((target("avx2"))) REALIGN_STACK void Avx2YuvRow420(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                                 uint8_t* out, int32_t n,
                                                                 const YuvCoefficients& coefficients)
{
    const Constants256 constants = Load256(coefficients);
    int32_t x = 0;
    for (; x + 2 * kStep <= n; x += 2 * kStep) Avx2Step32Of420(y + x, u + x / 2, v + x / 2, out + 4 * x, constants);
    for (; x + kStep <= n; x += kStep)
        Avx2Step16(Load16(y + x), LoadDoubled8(u + x / 2), LoadDoubled8(v + x / 2), out + 4 * x, constants);
    Tail420(y, u, v, out, x, n, coefficients);
}

// Ssse3YuvSampledRow's body with the AVX2 step: GCC inlines no target("avx2") step into a shared template.
__attribute__((target("avx2"))) REALIGN_STACK void Avx2YuvSampledRow(const uint8_t* yRow, const uint8_t* uRow,
                                                                     const uint8_t* vRow, const YuvColumns& c,
                                                                     uint8_t* out, const YuvCoefficients& coefficients)
{
    // GroupLuma and GroupChroma return 128-bit values, which Avx2Step16 widens itself, so this
    // group stage matches the SSSE3 one apart from the step.
    const Constants256 constants = Load256(coefficients);
    for (int32_t g = 0; g < c.groups; ++g)
        Avx2Step16(GroupLuma(yRow, c, g), GroupChroma(uRow, c, g), GroupChroma(vRow, c, g), out + 4 * kYuvGroup * g,
                   constants);
    const int32_t first = c.groups * kYuvGroup;
    uint8_t y[kYuvColumnChunk], u[kYuvColumnChunk], v[kYuvColumnChunk];
    GatherYuvColumns(yRow, uRow, vRow, c, first, y, u, v);
    const int32_t n = c.n - first;
    int32_t x = 0;
    for (; x + kStep <= n; x += kStep)
        Avx2Step16(Load16(y + x), Load16(u + x), Load16(v + x), out + 4 * (first + x), constants);
    Tail444(y, u, v, out + 4 * first, x, n, coefficients);
}

}  // namespace convert

#endif
