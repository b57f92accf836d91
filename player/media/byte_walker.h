// The walk every container reader makes over a file: its bytes read through
// the file's reader, only within the file, and a budget of elements that
// every step of the walk spends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_fields.h"
#include "media_header.h"

namespace media {

// Enough for any real header; a file that asks for more is not followed.
constexpr int kMaxElements = 100000;

// Walks a file's structure with a budget shared by every step.
struct Walker {
    const ByteReader& read;
    uint64_t fileSize;
    int budget = kMaxElements;

    bool Spend() { return budget-- > 0; }

    bool ReadExactly(uint64_t offset, void* buffer, size_t size) const
    {
        return offset <= fileSize && size <= fileSize - offset && read(offset, buffer, size) == size;
    }
};

// The contents from begin to end, empty when longer than any parameter set
// or colour description is.
std::vector<uint8_t> ReadContents(Walker& walker, uint64_t begin, uint64_t end);

}  // namespace media
