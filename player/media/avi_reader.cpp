// AVI files: their stream lists, each video stream's format (Video for
// Windows' BITMAPINFOHEADER) and video properties, and the first chunks of
// MPEG-4 part 2 streams that state their pixels' shape nowhere else.
#include <algorithm>
#include <initializer_list>

#include "containers.h"
#include "parameter_sets.h"

namespace media {
namespace {

// AVI: RIFF chunks of a little-endian size and a four-character type, padded
// to an even length; lists ("LIST", a size, then their own type) hold more
// chunks. Each stream's list ("strl") holds its header ("strh"), whose first
// field is the stream's kind, and its format ("strf"), for video a
// BITMAPINFOHEADER: width at byte 4, compression at byte 16.
struct Chunk {
    uint32_t type = 0;
    uint32_t listType = 0;  // for a "LIST"
    uint64_t payload = 0;
    uint64_t end = 0;
};

bool ReadChunk(Walker& walker, uint64_t offset, uint64_t limit, Chunk* chunk)
{
    uint8_t header[12];
    if (!walker.Spend() || offset > limit || limit - offset < 8 || !walker.ReadExactly(offset, header, 8)) return false;
    chunk->type = BigEndian(header, 4);
    const uint64_t size = LittleEndian(header + 4, 4);
    chunk->payload = offset + 8;
    // A chunk that claims more than is left ends there: a file cut short
    // still shows the headers it has.
    chunk->end = std::min(limit, chunk->payload + size + size % 2);
    chunk->listType = 0;
    if (chunk->type == FourCc("LIST")) {
        if (size < 4 || !walker.ReadExactly(chunk->payload, header + 8, 4)) return false;
        chunk->listType = BigEndian(header + 8, 4);
        chunk->payload += 4;
    }
    return true;
}

// Whether an AVI compression (four characters, little-endian) is one of names.
bool NamedAs(uint32_t compression, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (compression == LittleEndian(reinterpret_cast<const uint8_t*>(name), 4)) return true;
    return false;
}

VideoCodec AviCodec(uint32_t compression)
{
    if (NamedAs(compression, {"H264", "h264", "X264", "x264", "avc1", "AVC1"})) return VideoCodec::kH264;
    if (NamedAs(compression, {"HEVC", "hevc", "H265", "h265", "hvc1", "HVC1"})) return VideoCodec::kHevc;
    return VideoCodec::kOther;
}

}  // namespace

uint32_t ReadVfwFormat(const std::vector<uint8_t>& format, VideoStream* stream)
{
    constexpr uint32_t kLastRgbCompression = 3;  // BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS
    if (format.size() < 20) return 0;
    const int32_t width = int32_t(LittleEndian(format.data() + 4, 4));
    stream->width = width > 0 ? uint32_t(width) : 0;
    const int32_t height = int32_t(LittleEndian(format.data() + 8, 4));
    stream->height = height < 0 ? uint32_t(0) - uint32_t(height) : uint32_t(height);
    const uint32_t compression = LittleEndian(format.data() + 16, 4);
    const uint32_t name = BigEndian(format.data() + 16, 4);  // its four characters in order
    stream->codec = AviCodec(compression);
    stream->rgb = compression <= kLastRgbCompression || name == FourCc("MPNG") || name == FourCc("png ");
    if (name == FourCc("MJPG")) stream->colour = stream->colour.Or(kJpegColour);
    return compression;
}

namespace {

// MPEG-4 part 2 as AVI files name it (Xvid, DivX 4 and later, ffmpeg's).
bool IsMpeg4Part2(uint32_t compression)
{
    return NamedAs(compression, {"XVID", "xvid", "DIVX", "divx", "DX50", "dx50", "FMP4", "fmp4", "MP4V", "mp4v"});
}

// A video properties header ("vprp", as OpenDML writes it): the frame's
// aspect at byte 20 (its width in the high 16 bits, its height in the low),
// then the active frame's width and height in pixels. The pixels' shape is
// the frame's aspect against that size.
void ReadVideoProperties(const std::vector<uint8_t>& properties, VideoStream* stream)
{
    constexpr size_t kSizeEnd = 32;
    if (properties.size() < kSizeEnd) return;
    const uint32_t frameAspect = LittleEndian(properties.data() + 20, 4);
    const uint64_t width = LittleEndian(properties.data() + 24, 4);
    const uint64_t height = LittleEndian(properties.data() + 28, 4);
    SetAspect((frameAspect >> 16) * height, (frameAspect & 0xFFFF) * width, stream);
}

// One stream list: a video stream when its header says "vids". True when
// that stream is MPEG-4 part 2 and its headers do not give its pixels'
// shape, which its own first chunk may then state.
bool ReadStreamList(Walker& walker, const Chunk& strl, std::vector<VideoStream>* streams)
{
    constexpr uint64_t kBitmapHeader = 40;
    constexpr uint64_t kVideoProperties = 32;
    bool video = false;
    uint32_t compression = 0;
    VideoStream stream;
    Chunk chunk;
    uint8_t kind[4];
    for (uint64_t at = strl.payload; ReadChunk(walker, at, strl.end, &chunk); at = chunk.end) {
        if (chunk.type == FourCc("strh"))
            video = chunk.end - chunk.payload >= 4 && walker.ReadExactly(chunk.payload, kind, 4) &&
                    BigEndian(kind, 4) == FourCc("vids");
        if (chunk.type == FourCc("strf"))
            compression = ReadVfwFormat(
                ReadContents(walker, chunk.payload, std::min(chunk.end, chunk.payload + kBitmapHeader)), &stream);
        if (chunk.type == FourCc("vprp"))
            ReadVideoProperties(
                ReadContents(walker, chunk.payload, std::min(chunk.end, chunk.payload + kVideoProperties)), &stream);
    }
    if (!video) return false;
    streams->push_back(stream);
    return IsMpeg4Part2(compression) && !stream.aspectX;
}

// A stream still without its pixels' shape: its number in the file (the
// two digits that start its chunks' names) and its place in videoStreams.
struct AspectToFind {
    uint32_t number;
    size_t index;
};

// The media list ("movi"): each stream's first chunk ("NNdc" or "NNdb")
// among the first few, read for an MPEG-4 part 2 video object layer header.
void ReadFirstVideoChunks(Walker& walker, const Chunk& movi, std::vector<AspectToFind> toFind,
                          std::vector<VideoStream>* streams)
{
    constexpr int kMaxChunks = 64;
    constexpr uint64_t kHeaderBytes = 256;
    Chunk chunk;
    uint64_t at = movi.payload;
    for (int i = 0; i < kMaxChunks && !toFind.empty() && ReadChunk(walker, at, movi.end, &chunk); i++, at = chunk.end) {
        const uint8_t tens = uint8_t(chunk.type >> 24), ones = uint8_t(chunk.type >> 16);
        if (tens < '0' || tens > '9' || ones < '0' || ones > '9') continue;
        const uint32_t number = uint32_t(tens - '0') * 10 + uint32_t(ones - '0');
        const auto found = std::find_if(toFind.begin(), toFind.end(),
                                        [&](const AspectToFind& stream) { return stream.number == number; });
        if (found == toFind.end()) continue;
        const std::vector<uint8_t> bytes =
            ReadContents(walker, chunk.payload, std::min(chunk.end, chunk.payload + kHeaderBytes));
        const Aspect aspect = PixelAspectFromMpeg4Video(bytes.data(), bytes.size());
        SetAspect(aspect, &(*streams)[found->index]);
        toFind.erase(found);
    }
}

}  // namespace

MediaHeader ReadAvi(Walker& walker)
{
    MediaHeader header;
    std::vector<AspectToFind> toFind;
    Chunk riff, list, strl;
    if (!ReadChunk(walker, 0, walker.fileSize, &riff)) return header;
    // The form type ("AVI ") stands where a list's would; the headers
    // ("hdrl") come before the media ("movi").
    for (uint64_t at = riff.payload + 4; ReadChunk(walker, at, riff.end, &list); at = list.end) {
        if (list.listType == FourCc("movi") && !toFind.empty()) {
            ReadFirstVideoChunks(walker, list, toFind, &header.videoStreams);
            break;
        }
        if (list.listType != FourCc("hdrl")) continue;
        uint32_t number = 0;
        for (uint64_t in = list.payload; ReadChunk(walker, in, list.end, &strl); in = strl.end) {
            if (strl.listType != FourCc("strl")) continue;
            if (ReadStreamList(walker, strl, &header.videoStreams))
                toFind.push_back({number, header.videoStreams.size() - 1});
            number++;
        }
        if (toFind.empty()) break;
    }
    return header;
}

}  // namespace media
