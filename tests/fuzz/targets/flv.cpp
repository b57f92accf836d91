// The FLV reader: its tags and H.264's decoder configuration.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = fuzz::WithSignature(data, size, {{0, "FLV"}});
    fuzz::UseHeader(fuzz::ReadHeaderOf(bytes.data(), bytes.size()));
    return 0;
}
