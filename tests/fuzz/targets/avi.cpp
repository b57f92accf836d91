// The AVI reader: its RIFF chunks and lists, stream headers, formats, video
// properties and the first chunks of MPEG-4 part 2 streams.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = fuzz::WithSignature(data, size, {{0, "RIFF"}, {8, "AVI "}});
    fuzz::UseHeader(fuzz::ReadHeaderOf(bytes.data(), bytes.size()));
    return 0;
}
