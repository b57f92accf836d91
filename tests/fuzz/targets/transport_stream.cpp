// The detection of an MPEG transport stream: packets of 188 or 192 bytes.
// The first byte is the sync byte, so that the input is taken as one or,
// when the packets do not follow, goes on to the other readers.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = fuzz::WithSignature(data, size, {{0, "\x47"}});
    const MediaHeader header = fuzz::ReadHeaderOf(bytes.data(), bytes.size());
    // A transport stream's header says nothing else.
    if (header.transportStream && !header.videoStreams.empty()) std::abort();
    fuzz::UseHeader(header);
    return 0;
}
