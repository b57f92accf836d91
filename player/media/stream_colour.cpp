#include "stream_colour.h"

#include <cstring>
#include <iterator>

namespace {

// Bits of a NAL unit's payload, most significant first, with the emulation
// prevention bytes (a 3 after two zero bytes) taken out as they are met
// (other streams have none). Reading past the end, or an exp-Golomb code
// longer than 32 bits, fails the reader for good and gives zeros.
class BitReader {
public:
    BitReader(const uint8_t* bytes, size_t size, bool escaped = true) : bytes_(bytes), size_(size), escaped_(escaped) {}

    bool failed() const { return failed_; }

    uint32_t Bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; i++) value = value << 1 | Bit();
        return value;
    }

    uint32_t Bit()
    {
        if (bit_ == 0 && !NextByte()) return 0;
        bit_--;
        return (current_ >> bit_) & 1;
    }

    // ue(v)
    uint32_t Unsigned()
    {
        int zeros = 0;
        while (!failed_ && Bit() == 0)
            if (++zeros > 31) failed_ = true;
        if (failed_) return 0;
        return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + Bits(zeros));
    }

    // se(v)
    int32_t Signed()
    {
        const uint32_t code = Unsigned();
        return code & 1 ? static_cast<int32_t>(code / 2 + 1) : -static_cast<int32_t>(code / 2);
    }

    void Skip(int count)
    {
        for (int i = 0; i < count && !failed_; i++) Bit();
    }

private:
    bool NextByte()
    {
        if (at_ >= size_) {
            failed_ = true;
            return false;
        }
        if (escaped_ && zeros_ >= 2 && bytes_[at_] == 3) {
            zeros_ = 0;
            if (++at_ >= size_) {
                failed_ = true;
                return false;
            }
        }
        current_ = bytes_[at_++];
        zeros_ = current_ == 0 ? zeros_ + 1 : 0;
        bit_ = 8;
        return true;
    }

    const uint8_t* bytes_;
    size_t size_;
    bool escaped_;
    size_t at_ = 0;
    int zeros_ = 0;
    uint32_t current_ = 0;
    int bit_ = 0;
    bool failed_ = false;
};

// Beyond any level's picture size: a damaged width or height.
constexpr uint32_t kMaxH264Blocks = 65536;

// The sample aspects that aspect_ratio_idc 1 to 16 name (both codecs share
// the table; MPEG-4 part 2's aspect_ratio_info names the first five); 255
// gives its own.
constexpr Aspect kSampleAspects[] = {{1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},  {24, 11}, {20, 11}, {32, 11},
                                     {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1}};

// The first fields both codecs' usability information starts with: the
// sample aspect, overscan, then the signal type.
VideoUsability ReadVideoUsability(BitReader& bits)
{
    constexpr uint32_t kExtendedSar = 255;
    VideoUsability usability;
    if (bits.Bit()) {  // aspect_ratio_info_present_flag
        const uint32_t code = bits.Bits(8);
        Aspect aspect{0, 0};
        if (code == kExtendedSar) {
            const uint32_t width = bits.Bits(16);
            aspect = ReducedAspect(width, bits.Bits(16));
        } else if (code >= 1 && code <= std::size(kSampleAspects)) {
            aspect = kSampleAspects[code - 1];
        }
        if (bits.failed()) return {};
        usability.pixelAspect = aspect;
    }
    if (bits.Bit()) bits.Skip(1);                        // overscan
    if (!bits.Bit() || bits.failed()) return usability;  // video_signal_type_present_flag
    bits.Skip(3);                                        // video_format
    const bool fullRange = bits.Bit();
    StreamColour colour;
    if (bits.Bit()) {
        bits.Skip(16);  // colour primaries, transfer characteristics
        colour.matrix = MatrixFromCode(bits.Bits(8));
    }
    if (bits.failed()) return usability;
    colour.fullRange = fullRange;
    usability.colour = colour;
    return usability;
}

// H.264 scaling_list(): only its length matters here.
void SkipH264ScalingList(BitReader& bits, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size && !bits.failed(); j++) {
        // delta_scale is -128 to 127; a damaged one, up to 32 bits, is
        // taken modulo 256 as well, without overflow.
        if (next != 0) next = int(((last + int64_t{bits.Signed()}) % 256 + 256) % 256);
        last = next == 0 ? last : next;
    }
}

bool HasH264ChromaFields(uint32_t profile)
{
    for (uint32_t high : {100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u})
        if (profile == high) return true;
    return false;
}

// Bounds beyond which a parameter set is damaged rather than real.
constexpr uint32_t kMaxPocCycle = 255;
constexpr uint32_t kMaxRefPicSets = 64;
constexpr uint32_t kMaxDeltaPocs = 32;
constexpr uint32_t kMaxLongTermPics = 32;
constexpr uint32_t kMaxSubLayers = 7;

// HEVC's st_ref_pic_set(index), which the SPS repeats; deltaPocs holds the
// count of pictures each earlier set refers to.
bool SkipHevcRefPicSet(BitReader& bits, uint32_t index, uint32_t* deltaPocs)
{
    if (index != 0 && bits.Bit()) {  // predicted from the set before it
        bits.Skip(1);                // delta_rps_sign
        bits.Unsigned();             // abs_delta_rps_minus1
        uint32_t count = 0;
        for (uint32_t j = 0; j <= deltaPocs[index - 1] && !bits.failed(); j++)
            if (bits.Bit() || bits.Bit()) count++;  // used_by_curr_pic_flag, else use_delta_flag
        deltaPocs[index] = count;
        return !bits.failed() && count <= kMaxDeltaPocs;
    }
    const uint32_t negative = bits.Unsigned();
    const uint32_t positive = bits.Unsigned();
    if (negative > kMaxDeltaPocs || positive > kMaxDeltaPocs - negative) return false;
    for (uint32_t i = 0; i < negative + positive && !bits.failed(); i++) {
        bits.Unsigned();
        bits.Skip(1);
    }
    deltaPocs[index] = negative + positive;
    return !bits.failed();
}

void SkipHevcScalingListData(BitReader& bits)
{
    for (int sizeId = 0; sizeId < 4; sizeId++) {
        for (int matrixId = 0; matrixId < 6 && !bits.failed(); matrixId += sizeId == 3 ? 3 : 1) {
            if (!bits.Bit()) {
                bits.Unsigned();  // scaling_list_pred_matrix_id_delta
                continue;
            }
            const int coefficients = sizeId == 0 ? 16 : 64;
            if (sizeId > 1) bits.Signed();  // scaling_list_dc_coef_minus8
            for (int i = 0; i < coefficients && !bits.failed(); i++) bits.Signed();
        }
    }
}

uint16_t BigEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// Calls take(nal, size) for each unit of an Annex B stream, until it
// returns true.
template <typename Take>
void ForEachStartCodeUnit(const uint8_t* bytes, size_t size, Take take)
{
    size_t start = SIZE_MAX;
    for (size_t i = 0; i + 3 <= size; i++) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
        if (start != SIZE_MAX) {
            size_t end = i;
            while (end > start && bytes[end - 1] == 0) end--;  // a 4-byte start code's zero
            if (take(bytes + start, end - start)) return;
        }
        start = i + 3;
        i += 2;
    }
    if (start != SIZE_MAX && start < size) take(bytes + start, size - start);
}

bool HasStartCode(const uint8_t* bytes, size_t size)
{
    return size >= 3 && bytes[0] == 0 && bytes[1] == 0 &&
           (bytes[2] == 1 || (size >= 4 && bytes[2] == 0 && bytes[3] == 1));
}

VideoUsability UsabilityFromSps(bool hevc, const uint8_t* nal, size_t size)
{
    return hevc ? UsabilityFromHevcSps(nal, size) : UsabilityFromH264Sps(nal, size);
}

bool IsSps(bool hevc, const uint8_t* nal, size_t size)
{
    constexpr int kH264Sps = 7, kHevcSps = 33;
    if (size == 0) return false;
    return hevc ? (nal[0] >> 1 & 0x3F) == kHevcSps : (nal[0] & 0x1F) == kH264Sps;
}

}  // namespace

std::optional<YuvMatrix> MatrixFromCode(uint32_t code)
{
    switch (code) {
        case 1:
            return YuvMatrix::kBt709;
        case 5:
        case 6:
            return YuvMatrix::kBt601;
        case 9:
            return YuvMatrix::kBt2020;
        default:
            return std::nullopt;
    }
}

SequenceParameters ReadH264Sps(const uint8_t* nal, size_t size)
{
    SequenceParameters sps;
    if (nal == nullptr || !IsSps(false, nal, size)) return sps;
    BitReader bits(nal + 1, size - 1);
    const uint32_t profile = bits.Bits(8);
    bits.Skip(16);    // constraint flags, level
    bits.Unsigned();  // seq_parameter_set_id
    uint32_t chromaFormat = 1;
    if (HasH264ChromaFields(profile)) {
        chromaFormat = bits.Unsigned();
        if (chromaFormat == 3 && bits.Bit()) chromaFormat = 0;  // colour planes coded apart
        bits.Unsigned();                                        // bit depths
        bits.Unsigned();
        bits.Skip(1);
        if (bits.Bit()) {  // seq_scaling_matrix_present_flag
            const int lists = chromaFormat != 3 ? 8 : 12;
            for (int i = 0; i < lists && !bits.failed(); i++)
                if (bits.Bit()) SkipH264ScalingList(bits, i < 6 ? 16 : 64);
        }
    }
    bits.Unsigned();  // log2_max_frame_num_minus4
    const uint32_t pocType = bits.Unsigned();
    if (pocType == 0) {
        bits.Unsigned();
    } else if (pocType == 1) {
        bits.Skip(1);
        bits.Signed();
        bits.Signed();
        const uint32_t cycle = bits.Unsigned();
        if (cycle > kMaxPocCycle) return sps;
        for (uint32_t i = 0; i < cycle && !bits.failed(); i++) bits.Signed();
    }
    bits.Unsigned();  // max_num_ref_frames
    bits.Skip(1);
    const uint32_t widthInBlocks = bits.Unsigned() + 1;
    const uint32_t heightInUnits = bits.Unsigned() + 1;
    const uint32_t framesOnly = bits.Bit();
    if (!framesOnly) bits.Skip(1);  // mb_adaptive_frame_field_flag
    bits.Skip(1);
    uint32_t crop[4] = {};
    if (bits.Bit())  // frame_cropping_flag
        for (uint32_t& edge : crop) edge = bits.Unsigned();
    // Cropping counts in chroma samples, and in field rows for field coding.
    const uint64_t cropX = chromaFormat == 1 || chromaFormat == 2 ? 2 : 1;
    const uint64_t cropY = (chromaFormat == 1 ? 2 : 1) * (2 - framesOnly);
    const uint64_t width = uint64_t{widthInBlocks} * 16, height = uint64_t{heightInUnits} * 16 * (2 - framesOnly);
    const uint64_t cropWidth = cropX * (uint64_t{crop[0]} + crop[1]);
    const uint64_t cropHeight = cropY * (uint64_t{crop[2]} + crop[3]);
    if (bits.failed() || widthInBlocks > kMaxH264Blocks || heightInUnits > kMaxH264Blocks || cropWidth >= width ||
        cropHeight >= height)
        return sps;
    sps.width = uint32_t(width - cropWidth);
    sps.height = uint32_t(height - cropHeight);
    if (!bits.Bit() || bits.failed()) return sps;  // vui_parameters_present_flag
    sps.usability = ReadVideoUsability(bits);
    return sps;
}

VideoUsability UsabilityFromH264Sps(const uint8_t* nal, size_t size)
{
    return ReadH264Sps(nal, size).usability;
}

SequenceParameters ReadHevcSps(const uint8_t* nal, size_t size)
{
    SequenceParameters sps;
    if (nal == nullptr || size < 2 || !IsSps(true, nal, size)) return sps;
    BitReader bits(nal + 2, size - 2);
    bits.Skip(4);
    const uint32_t subLayers = bits.Bits(3);  // sps_max_sub_layers_minus1
    bits.Skip(1);
    // profile_tier_level: the general profile and level, then each sub-layer's.
    bits.Skip(96);
    bool profilePresent[kMaxSubLayers] = {}, levelPresent[kMaxSubLayers] = {};
    for (uint32_t i = 0; i < subLayers; i++) {
        profilePresent[i] = bits.Bit();
        levelPresent[i] = bits.Bit();
    }
    if (subLayers > 0) bits.Skip(2 * (8 - static_cast<int>(subLayers)));
    for (uint32_t i = 0; i < subLayers; i++) bits.Skip((profilePresent[i] ? 88 : 0) + (levelPresent[i] ? 8 : 0));
    bits.Unsigned();  // sps_seq_parameter_set_id
    uint32_t chromaFormat = bits.Unsigned();
    if (chromaFormat == 3 && bits.Bit()) chromaFormat = 0;  // colour planes coded apart
    const uint64_t width = bits.Unsigned(), height = bits.Unsigned();
    uint32_t window[4] = {};
    if (bits.Bit())  // conformance_window_flag
        for (uint32_t& edge : window) edge = bits.Unsigned();
    // The window counts in chroma samples.
    const uint64_t windowWidth = (chromaFormat == 1 || chromaFormat == 2 ? 2 : 1) * (uint64_t{window[0]} + window[1]);
    const uint64_t windowHeight = (chromaFormat == 1 ? 2 : 1) * (uint64_t{window[2]} + window[3]);
    if (bits.failed() || windowWidth >= width || windowHeight >= height) return sps;
    sps.width = uint32_t(width - windowWidth);
    sps.height = uint32_t(height - windowHeight);
    bits.Unsigned();  // bit depths
    bits.Unsigned();
    const uint32_t pocLsbBits = bits.Unsigned() + 4;
    if (pocLsbBits > 16) return sps;
    const bool everySubLayer = bits.Bit();
    for (uint32_t i = everySubLayer ? 0 : subLayers; i <= subLayers; i++)
        for (int j = 0; j < 3; j++) bits.Unsigned();
    for (int i = 0; i < 6; i++) bits.Unsigned();  // block sizes, transform depths
    if (bits.Bit() && bits.Bit()) SkipHevcScalingListData(bits);
    bits.Skip(2);      // amp, sample adaptive offset
    if (bits.Bit()) {  // pcm_enabled_flag
        bits.Skip(8);
        bits.Unsigned();
        bits.Unsigned();
        bits.Skip(1);
    }
    const uint32_t refPicSets = bits.Unsigned();
    if (refPicSets > kMaxRefPicSets) return sps;
    uint32_t deltaPocs[kMaxRefPicSets] = {};
    for (uint32_t i = 0; i < refPicSets; i++)
        if (!SkipHevcRefPicSet(bits, i, deltaPocs)) return sps;
    if (bits.Bit()) {  // long_term_ref_pics_present_flag
        const uint32_t longTerm = bits.Unsigned();
        if (longTerm > kMaxLongTermPics) return sps;
        for (uint32_t i = 0; i < longTerm && !bits.failed(); i++) bits.Skip(static_cast<int>(pocLsbBits) + 1);
    }
    bits.Skip(2);                                  // temporal motion vectors, strong intra smoothing
    if (!bits.Bit() || bits.failed()) return sps;  // vui_parameters_present_flag
    sps.usability = ReadVideoUsability(bits);
    return sps;
}

VideoUsability UsabilityFromHevcSps(const uint8_t* nal, size_t size)
{
    return ReadHevcSps(nal, size).usability;
}

namespace {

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
        const size_t length = BigEndian16(record + at);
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
        int units = BigEndian16(record + at + 1);
        at += 3;
        for (; units > 0 && size - at >= 2; units--) {
            const size_t length = BigEndian16(record + at);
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
    if (HasStartCode(bytes, size)) {
        ForEachStartCodeUnit(bytes, size, take);
        return found;
    }
    for (size_t at = 0; size - at >= 2;) {
        const size_t length = BigEndian16(bytes + at);
        at += 2;
        if (length > size - at || take(bytes + at, length)) break;
        at += length;
    }
    return found;
}

StreamColour ColourFromColrBox(const uint8_t* box, size_t size)
{
    // A kind, then primaries, transfer and matrix as 16-bit codes; "nclx"
    // adds the range in its last byte's top bit.
    constexpr size_t kNclc = 10, kNclx = 11;
    if (box == nullptr || size < kNclc) return {};
    const bool nclx = std::memcmp(box, "nclx", 4) == 0;
    if (!nclx && std::memcmp(box, "nclc", 4) != 0) return {};
    StreamColour colour;
    colour.matrix = MatrixFromCode(BigEndian16(box + 8));
    if (nclx && size >= kNclx) colour.fullRange = (box[10] & 0x80) != 0;
    return colour;
}

Aspect PixelAspectFromMpeg4Video(const uint8_t* bytes, size_t size)
{
    constexpr uint32_t kTableCodes = 5, kExtendedPar = 15;
    if (bytes == nullptr) return {0, 0};
    Aspect aspect{0, 0};
    // The video object layer's unit: its start code ends in 0x20 to 0x2F.
    ForEachStartCodeUnit(bytes, size, [&](const uint8_t* unit, size_t length) {
        if (length == 0 || (unit[0] & 0xF0) != 0x20) return false;
        BitReader bits(unit + 1, length - 1, false);
        bits.Skip(9);                  // random_accessible_vol, video_object_type_indication
        if (bits.Bit()) bits.Skip(7);  // is_object_layer_identifier: verid, priority
        const uint32_t code = bits.Bits(4);
        Aspect said{0, 0};
        if (code >= 1 && code <= kTableCodes) said = kSampleAspects[code - 1];
        if (code == kExtendedPar) {
            const uint32_t width = bits.Bits(8);
            said = ReducedAspect(width, bits.Bits(8));
        }
        if (!bits.failed()) aspect = said;
        return true;
    });
    return aspect;
}
