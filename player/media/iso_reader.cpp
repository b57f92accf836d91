// ISO media files: the index ("moov") and its tracks, their video streams,
// whether a track's first sample is missing, where each starts to be
// presented, and a fragmented file's length.
#include <algorithm>

#include "containers.h"
#include "iso_boxes.h"

namespace media {
namespace {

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

}  // namespace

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

}  // namespace media
