// ISO media files (MP4, MOV, M4V, 3GP): their boxes, the times their
// headers give, and what the ISO reader's files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_walker.h"
#include "media_header.h"

namespace media {

// Boxes of a 32-bit size (1: a 64-bit size follows; 0: to
// the end of the enclosing box) and a four-character type.
struct Box {
    uint32_t type = 0;
    uint64_t payload = 0;  // where its contents start
    uint64_t end = 0;
};

bool ReadBox(Walker& walker, uint64_t offset, uint64_t limit, Box* box);

// The first box of that type among those between begin and end.
bool FindBox(Walker& walker, uint64_t begin, uint64_t end, uint32_t type, Box* found);

// Units of 100 ns in a count of ticks of a time scale, held within 64 bits.
int64_t ReferenceTime(int64_t ticks, uint32_t scale);

// a + b, held at the ends of 64 bits rather than wrapping around: sums of a
// damaged file's durations can be as large as its fields allow.
int64_t SaturatedAdd(int64_t a, int64_t b);

// A field of 32 bits, or of 64 in a box of version 1.
uint64_t Field(const uint8_t* bytes, bool wide);

// The time scale and duration of a movie or media header ("mvhd", "mdhd":
// version and flags, two times, the scale, then the duration; version 1's
// times and duration are 64-bit); zeros when it cannot be read.
struct HeaderTimes {
    uint32_t scale = 0;
    uint64_t duration = 0;
};

HeaderTimes ReadHeaderTimes(Walker& walker, const Box& header);

// A track's number and its media's time scale, which its fragments need.
struct TrackScale {
    uint32_t id = 0;
    uint32_t scale = 0;
    uint32_t defaultDuration = 0;  // from the fragments' defaults ("trex")
};

// A video track's sample descriptions, as video streams that the track's
// matrix turns: iso_sample_entry.cpp.
void ReadSampleDescriptions(Walker& walker, const Box& stsd, Turn turn, std::vector<VideoStream>* streams);

// A fragmented file's length, in units of 100 ns: iso_fragments.cpp.
int64_t FragmentedDuration(Walker& walker, const Box& moov, const Box& mvex, uint32_t movieScale,
                           std::vector<TrackScale> tracks);

}  // namespace media

// The contents of an ISO "colr" box: "nclx" gives matrix and range, "nclc"
// (QuickTime) the matrix alone; other kinds (ICC profiles) nothing.
StreamColour ColourFromColrBox(const uint8_t* box, size_t size);
