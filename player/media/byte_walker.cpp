/*
 * Reads a bounded span of a file through the walker, for the small headers the container readers
 * parse.
 */
#include "byte_walker.h"

namespace media {

std::vector<uint8_t> ReadContents(Walker& walker, uint64_t begin, uint64_t end)
{
    constexpr uint64_t kMaxContents = 4096;
    std::vector<uint8_t> bytes;
    // A reversed or oversized span gives empty bytes, as does a failed read.
    if (end <= begin || end - begin > kMaxContents) return bytes;
    bytes.resize(size_t(end - begin));
    if (!walker.ReadExactly(begin, bytes.data(), bytes.size())) bytes.clear();
    return bytes;
}

}  // namespace media
