// The decoder configuration records of ISO and Matroska files ("avcC",
// "hvcC") and the sequence headers of DirectShow media types: the parameter
// sets they carry, read together.
#include "bit_reader.h"
#include "byte_fields.h"
#include "parameter_sets.h"

namespace {

VideoUsability UsabilityFromSps(bool hevc, const uint8_t* nal, size_t size)
{
    return hevc ? UsabilityFromHevcSps(nal, size) : UsabilityFromH264Sps(nal, size);
}

// Takes from one of a record's sequence parameter sets what the record has
// not got yet: the first size given, the first usability that says anything.
// True once it has both.
bool TakeFrom(const SequenceParameters& sps, SequenceParameters* config)
{
    if (config->width == 0 && sps.width > 0) {
        config->width = sps.width;
        config->height = sps.height;
    }
    if (!config->usability.Says() && sps.usability.Says()) config->usability = sps.usability;
    return config->width > 0 && config->usability.Says();
}

}  // namespace

SequenceParameters ReadAvcConfig(const uint8_t* record, size_t size)
{
    // version, profile, compatibility, level, length size, then the count
    // of sequence parameter sets in its low 5 bits.
    constexpr size_t kHeader = 6;
    SequenceParameters config;
    if (record == nullptr || size < kHeader) return config;
    size_t at = kHeader;
    for (int i = record[5] & 0x1F; i > 0 && size - at >= 2; i--) {
        const size_t length = media::BigEndian(record + at, 2);
        at += 2;
        if (length > size - at || TakeFrom(ReadH264Sps(record + at, length), &config)) break;
        at += length;
    }
    return config;
}

SequenceParameters ReadHevcConfig(const uint8_t* record, size_t size)
{
    // 22 bytes of profile and format fields, then a count of arrays, each a
    // NAL type, a count, and that many units after their lengths.
    constexpr size_t kHeader = 23;
    SequenceParameters config;
    if (record == nullptr || size < kHeader) return config;
    size_t at = kHeader;
    for (int array = record[22]; array > 0 && size - at >= 3; array--) {
        const bool isSps = (record[at] & 0x3F) == 33;
        int units = int(media::BigEndian(record + at + 1, 2));
        at += 3;
        for (; units > 0 && size - at >= 2; units--) {
            const size_t length = media::BigEndian(record + at, 2);
            at += 2;
            if (length > size - at) return config;
            if (isSps && TakeFrom(ReadHevcSps(record + at, length), &config)) return config;
            at += length;
        }
    }
    return config;
}

VideoUsability UsabilityFromParameterSets(bool hevc, const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr) return {};
    VideoUsability found;
    const auto take = [&](const uint8_t* nal, size_t length) {
        if (IsSps(hevc, nal, length)) found = UsabilityFromSps(hevc, nal, length);
        return found.Says();
    };
    if (media::HasStartCode(bytes, size)) {
        media::ForEachStartCodeUnit(bytes, size, take);
        return found;
    }
    for (size_t at = 0; size - at >= 2;) {
        const size_t length = media::BigEndian(bytes + at, 2);
        at += 2;
        if (length > size - at || take(bytes + at, length)) break;
        at += length;
    }
    return found;
}
