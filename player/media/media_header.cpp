// The header read: the container reader a file's first bytes choose, and
// what the player asks of the streams found.
#include "media_header.h"

#include <algorithm>

#include "containers.h"

namespace {

// Zero bytes only, up to 64 KiB or the end of a shorter file.
bool StartsZeroFilled(const media::Walker& walker)
{
    // Reads at most the first 64 KiB in 4096-byte blocks; a 10000-byte file reads 4096, 4096, then
    // 1808 bytes.
    constexpr uint64_t kZeroSpan = 64 * 1024;
    uint8_t block[4096];
    const uint64_t span = std::min(walker.fileSize, kZeroSpan);
    for (uint64_t at = 0; at < span; at += sizeof block) {
        const size_t size = size_t(std::min<uint64_t>(sizeof block, span - at));
        // A failed read counts as not zero-filled.
        if (!walker.ReadExactly(at, block, size)) return false;
        if (std::any_of(block, block + size, [](uint8_t byte) { return byte != 0; })) return false;
    }
    return true;
}

}  // namespace

// Fewer than 8 readable bytes give an empty header. The tests run in order, and any file none of
// them claims goes to ReadIso.
MediaHeader ReadMediaHeader(const ByteReader& read, uint64_t fileSize)
{
    using namespace media;
    Walker walker{read, fileSize};
    uint8_t start[8];
    if (!walker.ReadExactly(0, start, sizeof start)) return {};
    // Two zero words alone are not enough; the whole leading span must be zero before the file is
    // flagged instead of being read as a container.
    if (BigEndian(start, 4) == 0 && BigEndian(start + 4, 4) == 0 && StartsZeroFilled(walker)) {
        MediaHeader header;
        header.zeroFilled = true;
        return header;
    }
    if (BigEndian(start, 4) == kEbmlHeader) return ReadMatroska(walker);
    if (IsTransportStream(walker)) {
        MediaHeader header;
        header.transportStream = true;
        return header;
    }
    uint8_t form[4];
    if (BigEndian(start, 4) == FourCc("RIFF") && walker.ReadExactly(8, form, 4) && BigEndian(form, 4) == FourCc("AVI "))
        return ReadAvi(walker);
    // ReadFlv gets the already-read first 8 bytes.
    if (BigEndian(start, 3) == 0x464C56) return ReadFlv(walker, start);
    return ReadIso(walker);
}

bool HasPaddedCodedWidth(const VideoStream& stream)
{
    switch (stream.codec) {
        case VideoCodec::kH264:
            // An H.264 width that is not a multiple of 16 counts as padded (1080 does, 1920 does
            // not). HEVC uses multiples of 8, so 1080 passes there.
            return stream.widthUnconfirmed || stream.width % 16 != 0;
        case VideoCodec::kHevc:
            return stream.widthUnconfirmed || stream.width % 8 != 0;
        default:
            return false;
    }
}

// Compares against the height's magnitude, so -720 matches 720. The first matching stream wins,
// and the result is null when none matches.
const VideoStream* StreamOfSize(const MediaHeader& header, int64_t width, int64_t height)
{
    for (const VideoStream& stream : header.videoStreams)
        if (stream.width == width && stream.height == (height < 0 ? -height : height)) return &stream;
    return nullptr;
}

// The products are taken in 64 bits. The result is 0 without video streams.
uint64_t LargestPictureArea(const MediaHeader& header)
{
    uint64_t largest = 0;
    for (const VideoStream& stream : header.videoStreams)
        largest = std::max(largest, uint64_t{stream.width} * stream.height);
    return largest;
}
