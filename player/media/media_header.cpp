#include "media_header.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Enough for any real header; a file that asks for more is not followed.
constexpr int kMaxElements = 100000;
constexpr size_t kMaxCodecIdLength = 64;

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

uint32_t BigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; i++) value = value << 8 | bytes[i];
    return value;
}

// The contents from begin to end, empty when longer than any parameter set
// or colour description is.
std::vector<uint8_t> ReadContents(Walker& walker, uint64_t begin, uint64_t end)
{
    constexpr uint64_t kMaxContents = 4096;
    std::vector<uint8_t> bytes;
    if (end <= begin || end - begin > kMaxContents) return bytes;
    bytes.resize(size_t(end - begin));
    if (!walker.ReadExactly(begin, bytes.data(), bytes.size())) bytes.clear();
    return bytes;
}

// JPEG (JFIF) samples: the whole 0-255 range, BT.601's matrix.
const StreamColour kJpegColour{YuvMatrix::kBt601, true};

constexpr uint32_t FourCc(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

// ISO media files: boxes of a 32-bit size (1: a 64-bit size follows; 0: to
// the end of the enclosing box) and a four-character type.
struct Box {
    uint32_t type = 0;
    uint64_t payload = 0;  // where its contents start
    uint64_t end = 0;
};

bool ReadBox(Walker& walker, uint64_t offset, uint64_t limit, Box* box)
{
    uint8_t header[16];
    if (!walker.Spend() || offset > limit || limit - offset < 8 || !walker.ReadExactly(offset, header, 8)) return false;
    uint64_t size = BigEndian(header, 4);
    box->type = BigEndian(header + 4, 4);
    box->payload = offset + 8;
    if (size == 1) {
        if (limit - offset < 16 || !walker.ReadExactly(offset + 8, header + 8, 8)) return false;
        size = uint64_t(BigEndian(header + 8, 4)) << 32 | BigEndian(header + 12, 4);
        box->payload = offset + 16;
    } else if (size == 0) {
        size = limit - offset;
    }
    if (size < box->payload - offset || size > limit - offset) return false;
    box->end = offset + size;
    return true;
}

// The first box of that type among those between begin and end.
bool FindBox(Walker& walker, uint64_t begin, uint64_t end, uint32_t type, Box* found)
{
    for (uint64_t at = begin; ReadBox(walker, at, end, found); at = found->end)
        if (found->type == type) return true;
    return false;
}

// The sample entries GStreamer's ISO demuxer decodes as H.264 or HEVC.
VideoCodec IsoCodec(uint32_t format)
{
    for (const uint32_t name : {FourCc("avc1"), FourCc("avc3"), FourCc("H264"), FourCc("dva1"), FourCc("dvav")})
        if (format == name) return VideoCodec::kH264;
    for (const uint32_t name : {FourCc("hvc1"), FourCc("hev1"), FourCc("H265"), FourCc("dvh1"), FourCc("dvhe")})
        if (format == name) return VideoCodec::kHevc;
    return VideoCodec::kOther;
}

// The pixels' shape, ratioX:ratioY, kept in lowest terms when it fits.
void SetAspect(uint64_t ratioX, uint64_t ratioY, VideoStream* stream)
{
    const Aspect aspect = ReducedAspect(ratioX, ratioY);
    if (!aspect.x) return;
    stream->aspectX = aspect.x;
    stream->aspectY = aspect.y;
}

void SetAspect(Aspect aspect, VideoStream* stream)
{
    SetAspect(aspect.x, aspect.y, stream);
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

// The turn a track's matrix gives ("tkhd": its fields, then a, b, u, c, d,
// v, x, y, w, each 32 bits; the picture's point (p, q) is shown at
// (a p + c q + x, b p + d q + y)). Only quarter turns count; a mirror, a
// shear or another angle is shown unturned.
Turn TrackTurn(Walker& walker, const Box& trak)
{
    Box tkhd;
    uint8_t version;
    if (!FindBox(walker, trak.payload, trak.end, FourCc("tkhd"), &tkhd) ||
        !walker.ReadExactly(tkhd.payload, &version, 1))
        return Turn::kNone;
    // Version 1 has 64-bit times and duration.
    const uint64_t matrixAt = version == 1 ? 52 : 40;
    uint8_t bytes[20];
    if (tkhd.end - tkhd.payload < matrixAt + 20 || !walker.ReadExactly(tkhd.payload + matrixAt, bytes, 20))
        return Turn::kNone;
    const int32_t a = int32_t(BigEndian(bytes, 4)), b = int32_t(BigEndian(bytes + 4, 4));
    const int32_t c = int32_t(BigEndian(bytes + 12, 4)), d = int32_t(BigEndian(bytes + 16, 4));
    if (b == 0 && c == 0 && a < 0 && d < 0) return Turn::kHalf;
    // (1, 0), the picture's right, shown down: clockwise, as y grows downwards.
    if (a == 0 && d == 0 && b > 0 && c < 0) return Turn::kQuarter;
    if (a == 0 && d == 0 && b < 0 && c > 0) return Turn::kThreeQuarters;
    return Turn::kNone;
}

// The media's handler type ("vide", "soun", ...): its box holds a version
// and flags (4 bytes), then 4 more, then the type.
uint32_t HandlerType(Walker& walker, const Box& mdia)
{
    Box hdlr;
    uint8_t type[4];
    if (!FindBox(walker, mdia.payload, mdia.end, FourCc("hdlr"), &hdlr) || hdlr.end - hdlr.payload < 12 ||
        !walker.ReadExactly(hdlr.payload + 8, type, 4))
        return 0;
    return BigEndian(type, 4);
}

// Where the track's first sample ends in the file, from its sample sizes
// ("stsz": version and flags, a size common to all or 0, a count, then each
// size) and its chunk offsets ("stco", 32-bit, or "co64"); 0 when it has no
// sample or its tables cannot be read.
uint64_t FirstSampleEnd(Walker& walker, const Box& stbl)
{
    Box stsz, chunks;
    uint8_t bytes[16];
    if (!FindBox(walker, stbl.payload, stbl.end, FourCc("stsz"), &stsz) || stsz.end - stsz.payload < 12 ||
        !walker.ReadExactly(stsz.payload, bytes, 12) || BigEndian(bytes + 8, 4) == 0)
        return 0;
    uint64_t firstSize = BigEndian(bytes + 4, 4);
    if (firstSize == 0) {
        if (stsz.end - stsz.payload < 16 || !walker.ReadExactly(stsz.payload + 12, bytes, 4)) return 0;
        firstSize = BigEndian(bytes, 4);
    }
    uint64_t firstChunk;
    if (FindBox(walker, stbl.payload, stbl.end, FourCc("stco"), &chunks) && chunks.end - chunks.payload >= 12 &&
        walker.ReadExactly(chunks.payload, bytes, 12) && BigEndian(bytes + 4, 4) > 0)
        firstChunk = BigEndian(bytes + 8, 4);
    else if (FindBox(walker, stbl.payload, stbl.end, FourCc("co64"), &chunks) && chunks.end - chunks.payload >= 16 &&
             walker.ReadExactly(chunks.payload, bytes, 16) && BigEndian(bytes + 4, 4) > 0)
        firstChunk = uint64_t(BigEndian(bytes + 8, 4)) << 32 | BigEndian(bytes + 12, 4);
    else
        return 0;
    return firstChunk + firstSize;
}

// Units of 100 ns in a count of ticks of a time scale, held within 64 bits.
int64_t ReferenceTime(int64_t ticks, uint32_t scale)
{
    constexpr int64_t kPerSecond = 10000000;
    if (scale == 0) return 0;
    const int64_t seconds = ticks / scale;
    if (seconds > INT64_MAX / kPerSecond) return INT64_MAX;
    if (seconds < -(INT64_MAX / kPerSecond)) return -INT64_MAX;
    return seconds * kPerSecond + (ticks % scale) * kPerSecond / scale;
}

// a + b, held at the ends of 64 bits rather than wrapping around: sums of a
// damaged file's durations can be as large as its fields allow.
int64_t SaturatedAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

// A field of 32 bits, or of 64 in a box of version 1.
uint64_t Field(const uint8_t* bytes, bool wide)
{
    return wide ? uint64_t(BigEndian(bytes, 4)) << 32 | BigEndian(bytes + 4, 4) : BigEndian(bytes, 4);
}

// The time scale and duration of a movie or media header ("mvhd", "mdhd":
// version and flags, two times, the scale, then the duration; version 1's
// times and duration are 64-bit); zeros when it cannot be read.
struct HeaderTimes {
    uint32_t scale = 0;
    uint64_t duration = 0;
};

HeaderTimes ReadHeaderTimes(Walker& walker, const Box& header)
{
    uint8_t bytes[32];
    if (header.end - header.payload < 24 || !walker.ReadExactly(header.payload, bytes, 24)) return {};
    const bool wide = bytes[0] == 1;
    if (wide && (header.end - header.payload < 32 || !walker.ReadExactly(header.payload + 24, bytes + 24, 8)))
        return {};
    return {BigEndian(bytes + (wide ? 20 : 12), 4), Field(bytes + (wide ? 24 : 16), wide)};
}

// GStreamer's ISO demuxer leaves out a video track shorter than a fifth of
// the movie, taking it for a preview image (qtdemux_parse_trak: "Track
// shorter than 20%"), in Wine 8's GStreamer and Wine 10's alike.
bool DemuxerTakesForPreview(const HeaderTimes& track, const HeaderTimes& movie)
{
    if (track.scale == 0 || movie.scale == 0 || track.duration == 0 || movie.duration == 0 ||
        movie.duration > UINT32_MAX || track.duration > UINT32_MAX)
        return false;
    // The demuxer's own test, in whole tenths: track * 10 / movie < 2.
    const uint64_t movieInTrackScale = uint64_t{track.scale} * movie.duration;
    return uint64_t{movie.scale} * track.duration * 10 / movieInTrackScale < 2;
}

// Where the track's presentation starts in its media, by its edit list
// ("edts"/"elst": version and flags, a count, then per edit a duration in
// the movie's scale, a media time in the track's, -1 for an empty edit, and
// a rate): the first edit's media time less the empty edits before it. 0
// without an edit list.
int64_t EditStart(Walker& walker, const Box& trak, uint32_t movieScale, uint32_t mediaScale)
{
    constexpr uint32_t kMaxEdits = 64;
    Box edts, elst;
    uint8_t bytes[20];
    if (!FindBox(walker, trak.payload, trak.end, FourCc("edts"), &edts) ||
        !FindBox(walker, edts.payload, edts.end, FourCc("elst"), &elst) || !walker.ReadExactly(elst.payload, bytes, 8))
        return 0;
    const bool wide = bytes[0] == 1;
    const uint64_t entrySize = wide ? 20 : 12;
    const uint32_t count = std::min(BigEndian(bytes + 4, 4), kMaxEdits);
    int64_t empty = 0;
    for (uint32_t i = 0; i < count && walker.Spend(); i++) {
        const uint64_t at = elst.payload + 8 + i * entrySize;
        if (at + entrySize > elst.end || !walker.ReadExactly(at, bytes, size_t(entrySize))) return 0;
        const int64_t duration = int64_t(Field(bytes, wide) & INT64_MAX);
        const uint64_t time = Field(bytes + (wide ? 8 : 4), wide);
        const int64_t mediaTime = wide ? int64_t(time) : int64_t(int32_t(uint32_t(time)));
        if (mediaTime != -1) {
            // Both terms lie within +-INT64_MAX, so their difference is
            // held before it is taken.
            const int64_t start = SaturatedAdd(ReferenceTime(mediaTime, mediaScale), -ReferenceTime(empty, movieScale));
            return std::clamp(start, -kLongestEditStart, kLongestEditStart);
        }
        empty = SaturatedAdd(empty, duration);
    }
    return 0;
}

// A track's number and its media's time scale, which its fragments need.
struct TrackScale {
    uint32_t id = 0;
    uint32_t scale = 0;
    uint32_t defaultDuration = 0;  // from the fragments' defaults ("trex")
};

// One track: its video streams, whether its first sample is missing, where
// its presentation starts, and its number ("tkhd": version and flags, two
// times, the number) with its time scale.
void ReadTrack(Walker& walker, const Box& trak, const HeaderTimes& movie, MediaHeader* header,
               std::vector<TrackScale>* tracks)
{
    const uint32_t movieScale = movie.scale;
    Box mdia, mdhd, minf, stbl, stsd, tkhd;
    if (!FindBox(walker, trak.payload, trak.end, FourCc("mdia"), &mdia)) return;
    const uint32_t handler = HandlerType(walker, mdia);
    // Tracks of other kinds (text, timecodes) are not decoded into a stream.
    if ((handler != FourCc("vide") && handler != FourCc("soun")) ||
        !FindBox(walker, mdia.payload, mdia.end, FourCc("minf"), &minf) ||
        !FindBox(walker, minf.payload, minf.end, FourCc("stbl"), &stbl))
        return;
    if (FirstSampleEnd(walker, stbl) > walker.fileSize) header->cutShort = true;
    const HeaderTimes media =
        FindBox(walker, mdia.payload, mdia.end, FourCc("mdhd"), &mdhd) ? ReadHeaderTimes(walker, mdhd) : HeaderTimes{};
    const uint32_t mediaScale = media.scale;
    uint8_t id[24];
    if (FindBox(walker, trak.payload, trak.end, FourCc("tkhd"), &tkhd) && tkhd.end - tkhd.payload >= 24 &&
        walker.ReadExactly(tkhd.payload, id, 24))
        tracks->push_back({BigEndian(id + (id[0] == 1 ? 20 : 12), 4), mediaScale});
    const size_t videoBefore = header->videoStreams.size();
    const bool firstVideo = videoBefore == 0;
    if (handler == FourCc("vide") && FindBox(walker, stbl.payload, stbl.end, FourCc("stsd"), &stsd))
        ReadSampleDescriptions(walker, stsd, TrackTurn(walker, trak), &header->videoStreams);
    for (size_t i = videoBefore; i < header->videoStreams.size(); i++)
        header->videoStreams[i].takenForPreview = DemuxerTakesForPreview(media, movie);
    if (firstVideo && !header->videoStreams.empty())
        header->videoEditStart = EditStart(walker, trak, movieScale, mediaScale);
    if (handler == FourCc("soun") && !header->hasSound) {
        header->hasSound = true;
        header->soundEditStart = EditStart(walker, trak, movieScale, mediaScale);
    }
}

// Flags of a track fragment's header ("tfhd") and of a run of its samples
// ("trun") that say which fields follow.
constexpr uint32_t kBaseOffset = 0x1, kDescriptionIndex = 0x2, kDefaultDuration = 0x8;
constexpr uint32_t kDataOffset = 0x1, kFirstFlags = 0x4, kDurations = 0x100, kSizes = 0x200, kFlags = 0x400,
                   kCompositionOffsets = 0x800;

// The latest end of a track fragment's samples, in ticks of its track's
// scale: from the decoding time of its first sample ("tfdt"), and each
// sample's duration (its own or the default) and composition offset. False
// when the fragment cannot be read.
bool FragmentEnd(Walker& walker, const Box& traf, const std::vector<TrackScale>& tracks, const TrackScale** track,
                 int64_t* end)
{
    Box tfhd, tfdt, trun;
    uint8_t bytes[16];
    if (!FindBox(walker, traf.payload, traf.end, FourCc("tfhd"), &tfhd) || tfhd.end - tfhd.payload < 8 ||
        !walker.ReadExactly(tfhd.payload, bytes, 8))
        return false;
    const uint32_t headerFlags = BigEndian(bytes, 4) & 0xFFFFFF;
    const uint32_t id = BigEndian(bytes + 4, 4);
    *track = nullptr;
    for (const TrackScale& known : tracks)
        if (known.id == id) *track = &known;
    if (!*track) return false;
    uint32_t defaultDuration = (*track)->defaultDuration;
    const uint64_t at =
        tfhd.payload + 8 + (headerFlags & kBaseOffset ? 8 : 0) + (headerFlags & kDescriptionIndex ? 4 : 0);
    if (headerFlags & kDefaultDuration) {
        if (at + 4 > tfhd.end || !walker.ReadExactly(at, bytes, 4)) return false;
        defaultDuration = BigEndian(bytes, 4);
    }
    if (!FindBox(walker, traf.payload, traf.end, FourCc("tfdt"), &tfdt) || !walker.ReadExactly(tfdt.payload, bytes, 4))
        return false;
    const bool wide = bytes[0] == 1;
    if (tfdt.end - tfdt.payload < (wide ? 12u : 8u) || !walker.ReadExactly(tfdt.payload + 4, bytes, wide ? 8 : 4))
        return false;
    int64_t decode = int64_t(Field(bytes, wide) & (INT64_MAX >> 1));
    int64_t latest = decode;
    for (uint64_t in = traf.payload; ReadBox(walker, in, traf.end, &trun); in = trun.end) {
        if (trun.type != FourCc("trun")) continue;
        if (trun.end - trun.payload < 8 || !walker.ReadExactly(trun.payload, bytes, 8)) return false;
        const uint32_t flags = BigEndian(bytes, 4) & 0xFFFFFF;
        const bool signedOffsets = bytes[0] == 1;
        const uint32_t count = BigEndian(bytes + 4, 4);
        uint64_t sample = trun.payload + 8 + (flags & kDataOffset ? 4 : 0) + (flags & kFirstFlags ? 4 : 0);
        const uint64_t fields = (flags & kDurations ? 4 : 0) + (flags & kSizes ? 4 : 0) + (flags & kFlags ? 4 : 0) +
                                (flags & kCompositionOffsets ? 4 : 0);
        // Every sample's fields lie inside the run.
        if (sample > trun.end || (fields && count > (trun.end - sample) / fields)) return false;
        if (!fields) {
            decode = SaturatedAdd(decode, int64_t(std::min<uint64_t>(uint64_t(count) * defaultDuration, INT64_MAX)));
            latest = std::max(latest, decode);
            continue;
        }
        for (uint32_t i = 0; i < count; i++, sample += fields) {
            if (!walker.Spend() || !walker.ReadExactly(sample, bytes, size_t(fields))) return false;
            const uint8_t* field = bytes;
            const uint32_t duration = flags & kDurations ? BigEndian(field, 4) : defaultDuration;
            field += (flags & kDurations ? 4 : 0) + (flags & kSizes ? 4 : 0) + (flags & kFlags ? 4 : 0);
            const uint32_t offset = flags & kCompositionOffsets ? BigEndian(field, 4) : 0;
            const int64_t shown = SaturatedAdd(decode, signedOffsets ? int64_t(int32_t(offset)) : int64_t(offset));
            latest = std::max(latest, SaturatedAdd(shown, duration));
            decode = SaturatedAdd(decode, duration);
        }
    }
    *end = latest;
    return true;
}

// A fragmented file's length: its fragments' header's ("mvex"/"mehd"), else
// the latest end of the samples of the fragments ("moof") after the index.
int64_t FragmentedDuration(Walker& walker, const Box& moov, const Box& mvex, uint32_t movieScale,
                           std::vector<TrackScale> tracks)
{
    Box box;
    uint8_t bytes[16];
    if (FindBox(walker, mvex.payload, mvex.end, FourCc("mehd"), &box) && walker.ReadExactly(box.payload, bytes, 4)) {
        const bool wide = bytes[0] == 1;
        if (box.end - box.payload >= (wide ? 12u : 8u) && walker.ReadExactly(box.payload + 4, bytes, wide ? 8 : 4) &&
            Field(bytes, wide) > 0)
            return ReferenceTime(int64_t(Field(bytes, wide) & (INT64_MAX >> 1)), movieScale);
    }
    // Each track's default sample duration ("trex": version and flags, the
    // track's number, a description index, the duration).
    for (uint64_t at = mvex.payload; ReadBox(walker, at, mvex.end, &box); at = box.end) {
        if (box.type != FourCc("trex") || box.end - box.payload < 16 || !walker.ReadExactly(box.payload, bytes, 16))
            continue;
        for (TrackScale& track : tracks)
            if (track.id == BigEndian(bytes + 4, 4)) track.defaultDuration = BigEndian(bytes + 12, 4);
    }
    int64_t duration = 0;
    for (uint64_t at = moov.end; ReadBox(walker, at, walker.fileSize, &box); at = box.end) {
        if (box.type != FourCc("moof")) continue;
        Box traf;
        for (uint64_t in = box.payload; ReadBox(walker, in, box.end, &traf); in = traf.end) {
            const TrackScale* track = nullptr;
            int64_t end = 0;
            if (traf.type == FourCc("traf") && FragmentEnd(walker, traf, tracks, &track, &end))
                duration = std::max(duration, ReferenceTime(end, track->scale));
        }
    }
    return duration;
}

// The top-level boxes up to the index, then its tracks. A file that starts
// with "ftyp" and ends (or is cut) before a whole index was cut short.
MediaHeader ReadIso(Walker& walker)
{
    MediaHeader header;
    uint8_t first[8];
    const bool typed = walker.ReadExactly(0, first, 8) && BigEndian(first + 4, 4) == FourCc("ftyp");
    Box box;
    uint64_t at = 0;
    bool indexed = false;
    while (!indexed && ReadBox(walker, at, walker.fileSize, &box)) {
        indexed = box.type == FourCc("moov");
        if (!indexed) at = box.end;
    }
    if (!indexed) {
        // The walk ended at the end of the file, or at a box that claims
        // more than the file holds.
        header.cutShort = typed;
        return header;
    }
    Box mvhd, mvex, trak;
    HeaderTimes movie =
        FindBox(walker, box.payload, box.end, FourCc("mvhd"), &mvhd) ? ReadHeaderTimes(walker, mvhd) : HeaderTimes{};
    // A fragmented file's headers give no whole durations, and the
    // demuxer's test does not apply.
    const bool fragmented = FindBox(walker, box.payload, box.end, FourCc("mvex"), &mvex);
    if (fragmented) movie.duration = 0;
    std::vector<TrackScale> tracks;
    for (uint64_t in = box.payload; ReadBox(walker, in, box.end, &trak); in = trak.end)
        if (trak.type == FourCc("trak")) ReadTrack(walker, trak, movie, &header, &tracks);
    if (fragmented) header.fragmentedDuration = FragmentedDuration(walker, box, mvex, movie.scale, tracks);
    return header;
}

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

uint32_t LittleEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = value << 8 | bytes[i];
    return value;
}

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

// A BITMAPINFOHEADER (an AVI stream's format, or a Matroska track's private
// data under V_MS/VFW/FOURCC): width and height at 4 and 8, biCompression
// at 16. Its codec, whether it is coded as RGB, and JPEG's colour; gives
// the compression (0 for a format too short to say).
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

// Matroska: EBML elements, each an ID and a size written as variable-length
// integers whose first byte's leading zeros count the bytes that follow.
constexpr uint32_t kEbmlHeader = 0x1A45DFA3;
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

// FLV: "FLV", a version, flags whose lowest bit says the file has video, and
// where the tags start; then tags, each after the size of the one before:
// a type (9 for video), a 24-bit size, a time and a stream id (11 bytes in
// all). A video tag's first byte names the codec (7 for H.264); H.264's first
// tag holds its decoder configuration, whose first parameter set tells the
// size.
constexpr int kMaxFlvTags = 64;
constexpr uint8_t kFlvVideoTag = 9;
constexpr uint8_t kFlvH264 = 7;

MediaHeader ReadFlv(Walker& walker, const uint8_t* start)
{
    MediaHeader header;
    uint8_t bytes[16];
    if (!(start[4] & 0x01) || !walker.ReadExactly(5, bytes, 4)) return header;
    VideoStream stream;
    uint64_t at = uint64_t{BigEndian(bytes, 4)} + 4;
    for (int tag = 0; tag < kMaxFlvTags && walker.Spend() && walker.ReadExactly(at, bytes, 16); tag++) {
        const uint64_t size = BigEndian(bytes + 1, 3);
        if ((bytes[0] & 0x1F) != kFlvVideoTag) {
            at += 11 + size + 4;
            continue;
        }
        // The configuration: the codec byte, a packet type (0) and a 24-bit
        // time, then a version, the profile, compatibility and level, the
        // length size, the count of parameter sets, and the first one's
        // 16-bit size.
        if ((bytes[11] & 0x0F) == kFlvH264 && bytes[12] == 0 && size >= 13) {
            uint8_t config[8];
            stream.codec = VideoCodec::kH264;
            if (walker.ReadExactly(at + 16, config, 8) && (config[5] & 0x1F) > 0) {
                const size_t length = BigEndian(config + 6, 2);
                std::vector<uint8_t> nal(length);
                if (length > 0 && length <= size - 13 && walker.ReadExactly(at + 24, nal.data(), length)) {
                    const SequenceParameters sps = ReadH264Sps(nal.data(), length);
                    stream.width = sps.width;
                    stream.height = sps.height;
                    stream.colour = sps.usability.colour;
                    SetAspect(sps.usability.pixelAspect, &stream);
                }
            }
        }
        break;
    }
    header.videoStreams.push_back(stream);
    return header;
}

// Three packets in a row, so that another file starting with the sync byte
// is not taken for one.
bool IsTransportStream(Walker& walker)
{
    constexpr uint8_t kSyncByte = 0x47;
    for (const uint64_t packet : {188, 192}) {
        const uint64_t first = packet - 188;
        bool synced = true;
        for (uint64_t i = 0; i < 3 && synced; i++) {
            uint8_t byte = 0;
            synced = walker.ReadExactly(first + i * packet, &byte, 1) && byte == kSyncByte;
        }
        if (synced) return true;
    }
    return false;
}

// Zero bytes only, up to 64 KiB or the end of a shorter file.
bool StartsZeroFilled(const Walker& walker)
{
    constexpr uint64_t kZeroSpan = 64 * 1024;
    uint8_t block[4096];
    const uint64_t span = std::min(walker.fileSize, kZeroSpan);
    for (uint64_t at = 0; at < span; at += sizeof block) {
        const size_t size = size_t(std::min<uint64_t>(sizeof block, span - at));
        if (!walker.ReadExactly(at, block, size)) return false;
        if (std::any_of(block, block + size, [](uint8_t byte) { return byte != 0; })) return false;
    }
    return true;
}
}  // namespace

MediaHeader ReadMediaHeader(const ByteReader& read, uint64_t fileSize)
{
    Walker walker{read, fileSize};
    uint8_t start[8];
    if (!walker.ReadExactly(0, start, sizeof start)) return {};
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
    if (BigEndian(start, 3) == 0x464C56) return ReadFlv(walker, start);
    return ReadIso(walker);
}

bool HasPaddedCodedWidth(const VideoStream& stream)
{
    switch (stream.codec) {
        case VideoCodec::kH264:
            return stream.widthUnconfirmed || stream.width % 16 != 0;
        case VideoCodec::kHevc:
            return stream.widthUnconfirmed || stream.width % 8 != 0;
        default:
            return false;
    }
}

const VideoStream* StreamOfSize(const MediaHeader& header, int64_t width, int64_t height)
{
    for (const VideoStream& stream : header.videoStreams)
        if (stream.width == width && stream.height == (height < 0 ? -height : height)) return &stream;
    return nullptr;
}

uint64_t LargestPictureArea(const MediaHeader& header)
{
    uint64_t largest = 0;
    for (const VideoStream& stream : header.videoStreams)
        largest = std::max(largest, uint64_t{stream.width} * stream.height);
    return largest;
}
