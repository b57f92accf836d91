// What a media file's own header says, read before the platform's graph
// opens the file: its video streams, and whether an ISO file was cut short.
// Pure computation, also built natively for tests: the bytes come through a
// reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

enum class VideoCodec { kH264, kHevc, kOther };

struct VideoStream {
    VideoCodec codec = VideoCodec::kOther;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct MediaHeader {
    // The video streams of an ISO media file (MP4, MOV, M4V, 3GP) or a
    // Matroska file (MKV, WebM), in the file's order; none for other files.
    std::vector<VideoStream> videoStreams;
    // An ISO file (one that starts with its "ftyp" box) that cannot play
    // because it was cut short, as an interrupted download leaves it: its
    // index ("moov") is missing or cut, or the first sample of a video or
    // sound track lies past the end.
    bool cutShort = false;
    // ISO files: how far into its media the first video and the first sound
    // track begin to be presented, by their edit lists, in units of 100 ns:
    // the first edit's media time less the empty edits before it. 0 for a
    // track without an edit list.
    int64_t videoEditStart = 0;
    int64_t soundEditStart = 0;
    bool hasSound = false;
    // A fragmented ISO file's length in units of 100 ns, from its fragments
    // (the latest end of a track's samples) or its fragment header; 0 for
    // other files.
    int64_t fragmentedDuration = 0;
};

// Copies up to size bytes from offset into buffer; gives how many it copied
// (fewer at the end of the file, 0 past it or on a failure).
using ByteReader = std::function<size_t(uint64_t offset, void* buffer, size_t size)>;

// Reads only headers, a bounded number of them; a header that cannot be read
// says nothing.
MediaHeader ReadMediaHeader(const ByteReader& read, uint64_t fileSize);

// Whether the decoder works on a wider picture than the stream shows: H.264
// codes whole 16-pixel macroblocks, HEVC (as encoders write it) 8-pixel
// blocks, so a width that is no multiple of those is padded.
bool HasPaddedCodedWidth(const VideoStream& stream);
