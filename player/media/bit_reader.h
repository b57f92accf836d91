// Reading a video stream's own bytes: the units of a start-code delimited
// stream, and the bits of one unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

// Bits of a NAL unit's payload, most significant first, with the emulation
// prevention bytes (a 3 after two zero bytes) taken out as they are met
// (other streams have none). Reading past the end, or an exp-Golomb code
// longer than 32 bits, fails the reader for good and gives zeros.
class BitReader {
public:
    BitReader(const uint8_t* bytes, size_t size, bool escaped = true) : bytes_(bytes), size_(size), escaped_(escaped) {}

    bool failed() const { return failed_; }

    uint32_t Bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; i++) value = value << 1 | Bit();
        return value;
    }

    uint32_t Bit()
    {
        if (bit_ == 0 && !NextByte()) return 0;
        bit_--;
        return (current_ >> bit_) & 1;
    }

    // ue(v)
    uint32_t Unsigned()
    {
        int zeros = 0;
        while (!failed_ && Bit() == 0)
            if (++zeros > 31) failed_ = true;
        if (failed_) return 0;
        return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + Bits(zeros));
    }

    // se(v)
    int32_t Signed()
    {
        const uint32_t code = Unsigned();
        return code & 1 ? static_cast<int32_t>(code / 2 + 1) : -static_cast<int32_t>(code / 2);
    }

    void Skip(int count)
    {
        for (int i = 0; i < count && !failed_; i++) Bit();
    }

private:
    bool NextByte()
    {
        if (at_ >= size_) {
            failed_ = true;
            return false;
        }
        if (escaped_ && zeros_ >= 2 && bytes_[at_] == 3) {
            zeros_ = 0;
            if (++at_ >= size_) {
                failed_ = true;
                return false;
            }
        }
        current_ = bytes_[at_++];
        zeros_ = current_ == 0 ? zeros_ + 1 : 0;
        bit_ = 8;
        return true;
    }

    const uint8_t* bytes_;
    size_t size_;
    bool escaped_;
    size_t at_ = 0;
    int zeros_ = 0;
    uint32_t current_ = 0;
    int bit_ = 0;
    bool failed_ = false;
};

// Calls take(nal, size) for each unit of an Annex B stream, until it
// returns true.
template <typename Take>
void ForEachStartCodeUnit(const uint8_t* bytes, size_t size, Take take)
{
    size_t start = SIZE_MAX;
    for (size_t i = 0; i + 3 <= size; i++) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
        if (start != SIZE_MAX) {
            size_t end = i;
            while (end > start && bytes[end - 1] == 0) end--;  // a 4-byte start code's zero
            if (take(bytes + start, end - start)) return;
        }
        start = i + 3;
        i += 2;
    }
    if (start != SIZE_MAX && start < size) take(bytes + start, size - start);
}

inline bool HasStartCode(const uint8_t* bytes, size_t size)
{
    return size >= 3 && bytes[0] == 0 && bytes[1] == 0 &&
           (bytes[2] == 1 || (size >= 4 && bytes[2] == 0 && bytes[3] == 1));
}

}  // namespace media
