// FLV files: the video tag that holds H.264's decoder configuration.
#include "containers.h"
#include "parameter_sets.h"

namespace media {
namespace {

// FLV: "FLV", a version, flags whose lowest bit says the file has video, and
// where the tags start; then tags, each after the size of the one before:
// a type (9 for video), a 24-bit size, a time and a stream id (11 bytes in
// all). A video tag's first byte names the codec (7 for H.264); H.264's first
// tag holds its decoder configuration, whose first parameter set tells the
// size.
constexpr int kMaxFlvTags = 64;
constexpr uint8_t kFlvVideoTag = 9;
constexpr uint8_t kFlvH264 = 7;

}  // namespace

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

}  // namespace media
