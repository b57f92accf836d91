// What the fuzz targets share: the bytes of an input as a file the header
// readers read, as RenderFile's reader gives them, and the input read as
// fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "convert/yuv_convert.h"
#include "media/media_header.h"

namespace fuzz {

// The header of a file of exactly these bytes, read as RenderFile reads a
// file (up to the count asked, fewer at the end, nothing past it). A reader
// must never ask for bytes outside the file: that aborts.
inline MediaHeader ReadHeaderOf(const uint8_t* data, size_t size)
{
    const ByteReader read = [&](uint64_t offset, void* buffer, size_t count) -> size_t {
        if (offset > size || count > size - offset) std::abort();
        if (count) std::memcpy(buffer, data + offset, count);
        return count;
    };
    return ReadMediaHeader(read, size);
}

// What the player does with a header once read: the checks before the
// graph opens the file, and the streams found by the size of a picture the
// graph gives, shown in their shape with their colour. Also checks what
// every header keeps to: edit starts within their bounds, and a pixel
// aspect of both terms or neither.
inline void UseHeader(const MediaHeader& header)
{
    for (const int64_t start : {header.videoEditStart, header.soundEditStart})
        if (start < -kLongestEditStart || start > kLongestEditStart) std::abort();
    for (const VideoStream& stream : header.videoStreams) {
        if ((stream.aspectX == 0) != (stream.aspectY == 0)) std::abort();
        HasPaddedCodedWidth(stream);
        // A top-down picture's height is negative.
        const VideoStream* found = StreamOfSize(header, stream.width, -int64_t{stream.height});
        if (found == nullptr) std::abort();
        const int32_t width = int32_t(stream.width), height = int32_t(stream.height);
        const ShownSize shown = ShownSizeBy(width, height, Aspect{0, 0}, Aspect{found->aspectX, found->aspectY});
        Turned(shown, stream.turn);
        ChosenColour(stream.colour, height);
    }
}

// A copy of the input with a container's signature written over it at
// offset, so that a target stays within that container's reader; the
// copy is as long as the input, so reading past it is still caught.
inline std::vector<uint8_t> WithSignature(const uint8_t* data, size_t size,
                                          std::initializer_list<std::pair<size_t, const char*>> signatures)
{
    std::vector<uint8_t> bytes(data, data + size);
    for (const auto& [offset, text] : signatures)
        for (size_t i = 0; text[i] != '\0' && offset + i < size; i++) bytes[offset + i] = uint8_t(text[i]);
    return bytes;
}

// Fields taken from the front of an input; zeros once it runs out.
class Fields {
public:
    Fields(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <typename T>
    T Take()
    {
        T value{};
        const size_t count = sizeof(T) < size_ ? sizeof(T) : size_;
        std::memcpy(&value, data_, count);
        data_ += count;
        size_ -= count;
        return value;
    }

    const uint8_t* rest() const { return data_; }

    size_t restSize() const { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace fuzz
