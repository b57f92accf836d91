/*
 * Detects once per process which of the SSSE3 and AVX2 row kernels the processor can run, from
 * CPUID leaf 1 and, for AVX2, from XCR0 and leaf 7. Cpu keeps the result in a function-local
 * static, so every later call returns the same struct.
 */
#include "cpu_features.h"

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace convert {
namespace {

CpuFeatures DetectCpu()
{
    CpuFeatures f;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
    f.ssse3 = (ecx & bit_SSSE3) != 0;
    // AVX needs the OS to save the ymm state: OSXSAVE, then XCR0 bits 1 and 2.
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const bool avx = (ecx & bit_AVX) != 0;
    if (osxsave && avx) {
        uint32_t xcr0Low, xcr0High;
        __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        // The mask 6 tests XCR0 bits 1 and 2 together. Leaf 7 is queried only when the highest
        // basic leaf reaches it.
        if ((xcr0Low & 6) == 6 && __get_cpuid_max(0, nullptr) >= 7) {
            __cpuid_count(7, 0, eax, ebx, ecx, edx);
            f.avx2 = (ebx & bit_AVX2) != 0;
        }
    }
#endif
    return f;
}

}  // namespace

const CpuFeatures& Cpu()
{
    static const CpuFeatures features = DetectCpu();
    return features;
}

}  // namespace convert
