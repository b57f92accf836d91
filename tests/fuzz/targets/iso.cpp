// The ISO media file reader (MP4, MOV, 3GP): its boxes, tracks, sample
// descriptions, edit lists and fragments. ISO files have no signature of
// their own; an input that starts as another container's would go to that
// container's reader, so its first byte is cleared.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 0 && (bytes[0] == 0x1A || bytes[0] == 'R' || bytes[0] == 'F' || bytes[0] == 0x47)) bytes[0] = 0;
    fuzz::UseHeader(fuzz::ReadHeaderOf(bytes.data(), bytes.size()));
    return 0;
}
