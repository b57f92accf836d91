// A fragmented ISO file's length: from its fragments' header, else from the
// samples of its fragments.
#include <algorithm>

#include "iso_boxes.h"

namespace media {
namespace {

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

}  // namespace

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

}  // namespace media
