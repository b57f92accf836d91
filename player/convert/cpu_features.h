// What the processor this runs on can execute, asked once.
#pragma once

namespace convert {

struct CpuFeatures {
    bool ssse3 = false;
    // AVX2, and an OS that saves the ymm registers.
    bool avx2 = false;
};

// All false where the processor is not x86.
const CpuFeatures& Cpu();

}  // namespace convert
