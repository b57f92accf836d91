// The whole header read, as RenderFile does it for any file: whichever
// reader the file's first bytes choose, then what the player does with the
// header.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseHeader(fuzz::ReadHeaderOf(data, size));
    return 0;
}
