// H.264 and HEVC sequence parameter sets: the shown picture's size and the
// video usability information, read past every field before them.
#include "parameter_sets.h"
#include "video_usability.h"

using media::BitReader;

namespace {

// Beyond any level's picture size: a damaged width or height.
constexpr uint32_t kMaxH264Blocks = 65536;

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

}  // namespace

bool IsSps(bool hevc, const uint8_t* nal, size_t size)
{
    constexpr int kH264Sps = 7, kHevcSps = 33;
    if (size == 0) return false;
    return hevc ? (nal[0] >> 1 & 0x3F) == kHevcSps : (nal[0] & 0x1F) == kH264Sps;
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
    sps.usability = media::ReadVideoUsability(bits);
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
    sps.usability = media::ReadVideoUsability(bits);
    return sps;
}

VideoUsability UsabilityFromHevcSps(const uint8_t* nal, size_t size)
{
    return ReadHevcSps(nal, size).usability;
}
