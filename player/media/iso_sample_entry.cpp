// An ISO video track's sample descriptions: the codec, size, colour, alpha
// and pixels' shape each gives, from its own fields and its boxes ("avcC",
// "hvcC", "colr", "pasp").
#include <cstring>
#include <initializer_list>

#include "containers.h"
#include "iso_boxes.h"
#include "parameter_sets.h"
#include "stream_colour.h"

namespace media {
namespace {

// The sample entries GStreamer's ISO demuxer decodes as H.264 or HEVC.
VideoCodec IsoCodec(uint32_t format)
{
    for (const uint32_t name : {FourCc("avc1"), FourCc("avc3"), FourCc("H264"), FourCc("dva1"), FourCc("dvav")})
        if (format == name) return VideoCodec::kH264;
    for (const uint32_t name : {FourCc("hvc1"), FourCc("hev1"), FourCc("H265"), FourCc("dvh1"), FourCc("dvhe")})
        if (format == name) return VideoCodec::kHevc;
    return VideoCodec::kOther;
}

// Where a visual sample entry's own boxes start: after its fixed fields.
constexpr uint64_t kVisualEntryFields = 78;
// The last of those fields but one: the pixels' depth, 32 for colour with
// alpha (24 without).
constexpr uint64_t kEntryDepth = 74;
constexpr uint32_t kDepthWithAlpha = 32;

bool IsIsoJpeg(uint32_t format)
{
    return format == FourCc("jpeg") || format == FourCc("mjpa") || format == FourCc("mjpb");
}

// PNG, QuickTime Animation, uncompressed RGB.
bool IsIsoRgb(uint32_t format)
{
    return format == FourCc("png ") || format == FourCc("rle ") || format == FourCc("raw ");
}

// What the boxes inside a visual sample description give.
struct IsoEntryBoxes {
    // The parameter sets' own colour first, then the container's "colr";
    // the parameter sets' pixel aspect.
    VideoUsability usability;
    // An "avcC" or "hvcC" box, and the shown width of its first sequence
    // parameter set that can be read (0 when none can).
    VideoCodec configured = VideoCodec::kOther;
    uint32_t spsWidth = 0;
};

IsoEntryBoxes ReadIsoEntryBoxes(Walker& walker, const Box& entry)
{
    IsoEntryBoxes boxes;
    StreamColour container;
    Box child;
    for (uint64_t at = entry.payload + kVisualEntryFields; ReadBox(walker, at, entry.end, &child); at = child.end) {
        const uint32_t type = child.type;
        if (type != FourCc("avcC") && type != FourCc("hvcC") && type != FourCc("colr")) continue;
        const std::vector<uint8_t> bytes = ReadContents(walker, child.payload, child.end);
        if (type == FourCc("avcC") || type == FourCc("hvcC")) {
            const bool hevc = type == FourCc("hvcC");
            const SequenceParameters config =
                hevc ? ReadHevcConfig(bytes.data(), bytes.size()) : ReadAvcConfig(bytes.data(), bytes.size());
            boxes.usability = config.usability;
            boxes.configured = hevc ? VideoCodec::kHevc : VideoCodec::kH264;
            boxes.spsWidth = config.width;
        }
        if (type == FourCc("colr") && !container.matrix && !container.fullRange)
            container = ColourFromColrBox(bytes.data(), bytes.size());
    }
    boxes.usability.colour = boxes.usability.colour.Or(container);
    return boxes;
}

}  // namespace

// A video track's sample descriptions: a version and flags, a count, then
// one box per description, whose width and height stand 24 bytes in, and
// whose boxes may give the pixels' shape ("pasp": their width, then their
// height), which stands before the parameter sets' own.
void ReadSampleDescriptions(Walker& walker, const Box& stsd, Turn turn, std::vector<VideoStream>* streams)
{
    Box entry;
    for (uint64_t at = stsd.payload + 8; ReadBox(walker, at, stsd.end, &entry); at = entry.end) {
        uint8_t size[4];
        if (entry.end - entry.payload < 28 || !walker.ReadExactly(entry.payload + 24, size, 4)) continue;
        VideoStream stream;
        stream.codec = IsoCodec(entry.type);
        stream.width = BigEndian(size, 2);
        stream.height = BigEndian(size + 2, 2);
        stream.turn = turn;
        const IsoEntryBoxes boxes = ReadIsoEntryBoxes(walker, entry);
        if (boxes.configured != VideoCodec::kOther) stream.codec = boxes.configured;
        stream.widthUnconfirmed = stream.codec != VideoCodec::kOther && boxes.spsWidth != stream.width;
        stream.colour = boxes.usability.colour;
        SetAspect(boxes.usability.pixelAspect, &stream);
        if (IsIsoJpeg(entry.type)) stream.colour = stream.colour.Or(kJpegColour);
        stream.rgb = IsIsoRgb(entry.type);
        uint8_t depth[2];
        if (entry.end - entry.payload >= kVisualEntryFields &&
            walker.ReadExactly(entry.payload + kEntryDepth, depth, 2) && BigEndian(depth, 2) == kDepthWithAlpha)
            stream.alpha = StreamAlpha::kInPicture;
        Box pasp;
        uint8_t spacing[8];
        if (entry.end - entry.payload >= kVisualEntryFields &&
            FindBox(walker, entry.payload + kVisualEntryFields, entry.end, FourCc("pasp"), &pasp) &&
            pasp.end - pasp.payload >= 8 && walker.ReadExactly(pasp.payload, spacing, 8))
            SetAspect(BigEndian(spacing, 4), BigEndian(spacing + 4, 4), &stream);
        streams->push_back(stream);
    }
}

}  // namespace media

StreamColour ColourFromColrBox(const uint8_t* box, size_t size)
{
    // A kind, then primaries, transfer and matrix as 16-bit codes; "nclx"
    // adds the range in its last byte's top bit.
    constexpr size_t kNclc = 10, kNclx = 11;
    if (box == nullptr || size < kNclc) return {};
    const bool nclx = std::memcmp(box, "nclx", 4) == 0;
    if (!nclx && std::memcmp(box, "nclc", 4) != 0) return {};
    StreamColour colour;
    colour.matrix = MatrixFromCode(media::BigEndian(box + 8, 2));
    if (nclx && size >= kNclx) colour.fullRange = (box[10] & 0x80) != 0;
    return colour;
}
