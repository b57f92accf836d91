// The Matroska reader (MKV, WebM): its EBML elements, tracks, codec private
// data and colour.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = fuzz::WithSignature(data, size, {{0, "\x1A\x45\xDF\xA3"}});
    fuzz::UseHeader(fuzz::ReadHeaderOf(bytes.data(), bytes.size()));
    return 0;
}
