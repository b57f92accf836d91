// The container readers behind ReadMediaHeader, a file each, and what they
// share. Each reads only headers, through the walker and within its budget.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_walker.h"
#include "media_header.h"

namespace media {

// JPEG (JFIF) samples: the whole 0-255 range, BT.601's matrix.
inline const StreamColour kJpegColour{YuvMatrix::kBt601, true};

// The pixels' shape, ratioX:ratioY, kept in lowest terms when it fits.
inline void SetAspect(uint64_t ratioX, uint64_t ratioY, VideoStream* stream)
{
    const Aspect aspect = ReducedAspect(ratioX, ratioY);
    if (!aspect.x) return;
    stream->aspectX = aspect.x;
    stream->aspectY = aspect.y;
}

inline void SetAspect(Aspect aspect, VideoStream* stream)
{
    SetAspect(aspect.x, aspect.y, stream);
}

// Matroska's first element: its EBML header.
constexpr uint32_t kEbmlHeader = 0x1A45DFA3;

// ISO media files (MP4, MOV, M4V, 3GP): iso_reader.cpp.
MediaHeader ReadIso(Walker& walker);

// AVI: avi_reader.cpp.
MediaHeader ReadAvi(Walker& walker);

// A BITMAPINFOHEADER (an AVI stream's format, or a Matroska track's private
// data under V_MS/VFW/FOURCC): width and height at 4 and 8, biCompression
// at 16. Its codec, whether it is coded as RGB, and JPEG's colour; gives
// the compression (0 for a format too short to say).
uint32_t ReadVfwFormat(const std::vector<uint8_t>& format, VideoStream* stream);

// Matroska and WebM: matroska_reader.cpp.
MediaHeader ReadMatroska(Walker& walker);

// FLV, whose first 8 bytes are start: flv_reader.cpp.
MediaHeader ReadFlv(Walker& walker, const uint8_t* start);

// An MPEG transport stream: transport_stream.cpp.
bool IsTransportStream(Walker& walker);

}  // namespace media
