// Matroska and WebM files: the tracks before the first cluster, and each
// video track's codec, size, colour, alpha and pixels' shape.
#include <string>

#include "containers.h"
#include "parameter_sets.h"
#include "stream_colour.h"

namespace media {
namespace {

// Matroska: EBML elements, each an ID and a size written as variable-length
// integers whose first byte's leading zeros count the bytes that follow.
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kCodecId = 0x86;
constexpr uint32_t kVideo = 0xE0;
constexpr uint32_t kPixelWidth = 0xB0;
constexpr uint32_t kPixelHeight = 0xBA;
constexpr uint32_t kCodecPrivate = 0x63A2;
constexpr uint32_t kColour = 0x55B0;
constexpr uint32_t kMatrixCoefficients = 0x55B1;
constexpr uint32_t kRange = 0x55B9;
constexpr uint32_t kDisplayWidth = 0x54B0;
constexpr uint32_t kDisplayHeight = 0x54BA;
constexpr uint32_t kAlphaMode = 0x53C0;
constexpr uint64_t kUnknownSize = ~uint64_t{0};
// Longer than any codec ID the reader knows.
constexpr size_t kMaxCodecIdLength = 64;

struct Element {
    uint32_t id = 0;
    uint64_t payload = 0;
    uint64_t end = 0;  // kUnknownSize when the element does not say
};

// One variable-length integer at offset: its value (the length marker kept
// for IDs, dropped for sizes) and its length in bytes.
bool ReadVarInt(Walker& walker, uint64_t offset, int maxLength, bool keepMarker, uint64_t* value, int* length)
{
    uint8_t bytes[8];
    if (!walker.ReadExactly(offset, bytes, 1) || bytes[0] == 0) return false;
    int count = 1;
    while (!(bytes[0] & (0x80 >> (count - 1)))) count++;
    if (count > maxLength || !walker.ReadExactly(offset + 1, bytes + 1, count - 1)) return false;
    uint64_t result = keepMarker ? bytes[0] : bytes[0] & (0xFF >> count);
    bool allOnes = result == uint64_t(0xFF >> count);
    for (int i = 1; i < count; i++) {
        result = result << 8 | bytes[i];
        allOnes = allOnes && bytes[i] == 0xFF;
    }
    *value = !keepMarker && allOnes ? kUnknownSize : result;
    *length = count;
    return true;
}

bool ReadElement(Walker& walker, uint64_t offset, uint64_t limit, Element* element)
{
    uint64_t id, size;
    int idLength, sizeLength;
    if (!walker.Spend() || offset >= limit || !ReadVarInt(walker, offset, 4, true, &id, &idLength) ||
        !ReadVarInt(walker, offset + idLength, 8, false, &size, &sizeLength))
        return false;
    element->id = uint32_t(id);
    element->payload = offset + idLength + sizeLength;
    if (size == kUnknownSize) {
        element->end = kUnknownSize;
        return element->payload <= limit;
    }
    if (element->payload > limit || size > limit - element->payload) return false;
    element->end = element->payload + size;
    return true;
}

uint32_t ReadUnsigned(Walker& walker, const Element& element)
{
    uint8_t bytes[8];
    const uint64_t size = element.end - element.payload;
    if (size == 0 || size > 4 || !walker.ReadExactly(element.payload, bytes, size_t(size))) return 0;
    return BigEndian(bytes, int(size));
}

std::string MatroskaCodecId(Walker& walker, const Element& codecId)
{
    const uint64_t size = codecId.end - codecId.payload;
    char text[kMaxCodecIdLength + 1] = {};
    if (size > kMaxCodecIdLength || !walker.ReadExactly(codecId.payload, text, size_t(size))) return {};
    return text;
}

VideoCodec MatroskaCodec(const std::string& id)
{
    if (id == "V_MPEG4/ISO/AVC") return VideoCodec::kH264;
    if (id == "V_MPEGH/ISO/HEVC") return VideoCodec::kHevc;
    return VideoCodec::kOther;
}

// Matroska's Range: 1 broadcast (limited), 2 full; 0 and 3 say nothing here.
void ReadMatroskaColour(Walker& walker, const Element& colour, StreamColour* said)
{
    constexpr uint32_t kLimited = 1, kFull = 2;
    Element field;
    for (uint64_t at = colour.payload; at < colour.end && ReadElement(walker, at, colour.end, &field); at = field.end) {
        if (field.end == kUnknownSize) return;
        if (field.id == kMatrixCoefficients) said->matrix = MatrixFromCode(ReadUnsigned(walker, field));
        const uint32_t range = field.id == kRange ? ReadUnsigned(walker, field) : 0;
        if (range == kLimited || range == kFull) said->fullRange = range == kFull;
    }
}

// The display size is in pixels, or in any unit that gives the display's
// aspect (DisplayUnit): either way its ratio, against the pixel size, is the
// pixels' shape. Each side defaults to the pixel size; without either, the
// parameter sets' own aspect holds.
void ReadTrackEntry(Walker& walker, const Element& entry, std::vector<VideoStream>* streams)
{
    VideoStream stream;
    std::string codecId;
    std::vector<uint8_t> codecPrivate;
    StreamColour container;
    uint32_t displayWidth = 0, displayHeight = 0, alphaMode = 0;
    bool video = false;
    Element child;
    for (uint64_t at = entry.payload; at < entry.end && ReadElement(walker, at, entry.end, &child); at = child.end) {
        if (child.end == kUnknownSize) return;
        if (child.id == kCodecId) codecId = MatroskaCodecId(walker, child);
        if (child.id == kCodecPrivate) codecPrivate = ReadContents(walker, child.payload, child.end);
        if (child.id != kVideo) continue;
        video = true;
        Element field;
        for (uint64_t in = child.payload; in < child.end && ReadElement(walker, in, child.end, &field);
             in = field.end) {
            if (field.end == kUnknownSize) return;
            if (field.id == kPixelWidth) stream.width = ReadUnsigned(walker, field);
            if (field.id == kPixelHeight) stream.height = ReadUnsigned(walker, field);
            if (field.id == kColour) ReadMatroskaColour(walker, field, &container);
            if (field.id == kDisplayWidth) displayWidth = ReadUnsigned(walker, field);
            if (field.id == kDisplayHeight) displayHeight = ReadUnsigned(walker, field);
            if (field.id == kAlphaMode) alphaMode = ReadUnsigned(walker, field);
        }
    }
    if (!video) return;
    stream.codec = MatroskaCodec(codecId);
    SequenceParameters config;
    if (stream.codec == VideoCodec::kH264) config = ReadAvcConfig(codecPrivate.data(), codecPrivate.size());
    if (stream.codec == VideoCodec::kHevc) config = ReadHevcConfig(codecPrivate.data(), codecPrivate.size());
    if (stream.codec != VideoCodec::kOther) stream.widthUnconfirmed = config.width != stream.width;
    stream.colour = config.usability.colour.Or(container);
    SetAspect(config.usability.pixelAspect, &stream);
    if (codecId == "V_MJPEG") stream.colour = stream.colour.Or(kJpegColour);
    if (codecId == "V_MS/VFW/FOURCC") ReadVfwFormat(codecPrivate, &stream);
    // AlphaMode 1: each block's additions of ID 1 hold the alpha, coded by
    // the track's own codec; GStreamer's demuxer heeds it for VP8 and VP9.
    if (alphaMode == 1 && (codecId == "V_VP8" || codecId == "V_VP9")) stream.alpha = StreamAlpha::kBesidePicture;
    if (displayWidth || displayHeight)
        SetAspect(uint64_t(displayWidth ? displayWidth : stream.width) * stream.height,
                  uint64_t(displayHeight ? displayHeight : stream.height) * stream.width, &stream);
    streams->push_back(stream);
}

}  // namespace

MediaHeader ReadMatroska(Walker& walker)
{
    MediaHeader result;
    std::vector<VideoStream>& streams = result.videoStreams;
    Element header, segment;
    if (!ReadElement(walker, 0, walker.fileSize, &header) || header.id != kEbmlHeader || header.end == kUnknownSize ||
        !ReadElement(walker, header.end, walker.fileSize, &segment) || segment.id != kSegment)
        return result;
    const uint64_t segmentEnd = segment.end == kUnknownSize ? walker.fileSize : segment.end;
    // The tracks come before the first cluster; a live stream's clusters
    // may not say their size, so the walk stops there.
    Element child;
    for (uint64_t at = segment.payload; at < segmentEnd && ReadElement(walker, at, segmentEnd, &child);
         at = child.end) {
        if (child.id == kCluster || child.end == kUnknownSize) break;
        if (child.id != kTracks) continue;
        Element entry;
        for (uint64_t in = child.payload; in < child.end && ReadElement(walker, in, child.end, &entry);
             in = entry.end) {
            if (entry.end == kUnknownSize) break;
            if (entry.id == kTrackEntry) ReadTrackEntry(walker, entry, &streams);
        }
        break;
    }
    return result;
}

}  // namespace media
