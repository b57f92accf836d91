// What a media file's own header says, read before the platform's graph
// opens the file: its video streams, whether an ISO file was cut short, and
// whether it is an MPEG transport stream.
// Pure computation, also built natively for tests: the bytes come through a
// reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "picture_shape.h"
#include "stream_colour.h"

enum class VideoCodec { kH264, kHevc, kOther };

// Where a video stream keeps its alpha channel, if it has one.
enum class StreamAlpha {
    kNone,
    // Beside the picture, coded as a second picture in each block's
    // additions: VP8 and VP9 in Matroska and WebM with AlphaMode set.
    // GStreamer decodes it with a bin of two decoders of its own.
    kBesidePicture,
    // In the picture itself: an ISO sample entry of depth 32 (ProRes 4444,
    // PNG, QuickTime Animation with alpha).
    kInPicture,
};

struct VideoStream {
    VideoCodec codec = VideoCodec::kOther;
    // The coded picture, as the decoder gives it.
    uint32_t width = 0;
    uint32_t height = 0;
    // What the stream's headers say of its colour (JPEG: BT.601, full range).
    StreamColour colour;
    // Coded as RGB (PNG, QuickTime Animation, uncompressed RGB), so decoded
    // as RGB too.
    bool rgb = false;
    StreamAlpha alpha = StreamAlpha::kNone;
    // The shape of its pixels, aspectX wide for aspectY high, in lowest
    // terms; 0 and 0 when the header does not say. From an ISO sample
    // entry's "pasp" box, or Matroska's display size against its pixel size.
    uint32_t aspectX = 0;
    uint32_t aspectY = 0;
    // How the picture is turned to be shown: an ISO track's matrix in its
    // "tkhd" box (quarter turns only). Matroska has no standard field for it.
    Turn turn = Turn::kNone;
    // H.264 or HEVC in an ISO or Matroska file, whose configuration carries
    // the stream's own sequence parameter set: the container's width is not
    // the one that parameter set gives, or none could be read. The decoder
    // works to the parameter set, whatever the container says.
    bool widthUnconfirmed = false;
    // An ISO track shorter than a fifth of its movie, which GStreamer's ISO
    // demuxer (Wine's splitter) takes for a preview image and leaves out.
    bool takenForPreview = false;
};

// The longest an edit start can say, about 7,300 years either way: beyond
// any real file, and far enough inside 64 bits that the player can add it
// to the file's times.
constexpr int64_t kLongestEditStart = int64_t{1} << 61;

struct MediaHeader {
    // The video streams of an ISO media file (MP4, MOV, M4V, 3GP), a
    // Matroska file (MKV, WebM) or an AVI file, in the file's order; the one
    // of an FLV file (its size known for H.264 only). None for other files.
    std::vector<VideoStream> videoStreams;
    // An ISO file (one that starts with its "ftyp" box) that cannot play
    // because it was cut short, as an interrupted download leaves it: its
    // index ("moov") is missing or cut, or the first sample of a video or
    // sound track lies past the end.
    bool cutShort = false;
    // Zero bytes only, for the first 64 KiB or the whole of a shorter file,
    // as a download whose space was reserved and never written leaves it. No
    // format starts so; other fields say nothing then.
    bool zeroFilled = false;
    // An MPEG transport stream: 188-byte packets (192 with a time code before
    // each, as cameras write them), each starting with the sync byte.
    bool transportStream = false;
    // ISO files: how far into its media the first video and the first sound
    // track begin to be presented, by their edit lists, in units of 100 ns:
    // the first edit's media time less the empty edits before it. 0 for a
    // track without an edit list. Held within kLongestEditStart either way.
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

// Whether the decoder may work on a wider picture than the stream shows:
// H.264 codes whole 16-pixel macroblocks, HEVC (as encoders write it)
// 8-pixel blocks, so a width that is no multiple of those is padded. A
// width the stream's own parameter set does not confirm counts as padded.
bool HasPaddedCodedWidth(const VideoStream& stream);

// The file's video stream of a picture's size (a negative height counts as
// its opposite): the first, when several have it; null when none has.
const VideoStream* StreamOfSize(const MediaHeader& header, int64_t width, int64_t height);

// Pixels in the largest picture of the file's video streams; 0 when the
// header names none.
uint64_t LargestPictureArea(const MediaHeader& header);
