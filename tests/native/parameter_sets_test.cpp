// Colour and the pixels' shape read from parameter sets that x264 and x265
// wrote (with and without colour tags, with square and other pixels), from
// the records and sequence headers that carry them, from MPEG-4 part 2's
// layer header, and from every cut and damaged copy of those.
#include "media/parameter_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_buffers.h"

namespace {

struct SpsCase {
    const char* what;
    bool hevc;
    const char* hex;
    std::optional<YuvMatrix> matrix;
    std::optional<bool> fullRange;
    uint32_t aspectX, aspectY;
};

// Sequence parameter sets as the encoders wrote them (64 x 48 clips). The
// sample aspects by the table's codes (1:1, 4:3, 12:11) and given in full
// (64:45).
const SpsCase kSps[] = {
    {"x264 high, -colorspace bt709 -color_range tv", false, "6764000aacd9447b016a020202800000030080000005078912cb",
     YuvMatrix::kBt709, false, 1, 1},
    {"x264 high, yuvj420p -colorspace smpte170m", false, "6764000aacd9447b016e04040c800000030080000005078912cb",
     YuvMatrix::kBt601, true, 1, 1},
    {"x264 baseline, -colorspace bt470bg -color_range tv", false, "6742c00ad9047b016a04040a80000003008000000507891324",
     YuvMatrix::kBt601, false, 1, 1},
    {"x264 high, untagged", false, "6764000aacd9447b0110000003001000000300a0f1225960", std::nullopt, std::nullopt, 1,
     1},
    {"x264 high, untagged, setsar=64/45", false, "6764000aacd9447bff0040002d10000003001000000300a0f1225960",
     std::nullopt, std::nullopt, 64, 45},
    {"x264 high, untagged, setsar=4/3", false, "6764000aacd9447b0e10000003001000000300a0f1225960", std::nullopt,
     std::nullopt, 4, 3},
    {"x265 main, -colorspace bt709 -color_range pc", true,
     "42010101600000030090000003000003001ea02083165959ae4caf016e020202080000030008000003002840", YuvMatrix::kBt709,
     true, 1, 1},
    // x265 states the limited range even untagged.
    {"x265 main, untagged", true, "42010101600000030090000003000003001ea02083165959ae4caf0168080000030008000003002840",
     std::nullopt, false, 1, 1},
    {"x265 main, untagged, setsar=64/45", true,
     "42010101600000030090000003000003001ea02083165959ae4cafff0040002d68080000030008000003002840", std::nullopt, false,
     64, 45},
    {"x265 main, untagged, setsar=12/11", true,
     "42010101600000030090000003000003001ea02083165959ae4caf0268080000030008000003002840", std::nullopt, false, 12, 11},
};

VideoUsability Sps(bool hevc, const Bytes& bytes)
{
    const auto copy = Exact(bytes);
    return hevc ? UsabilityFromHevcSps(copy.get(), bytes.size()) : UsabilityFromH264Sps(copy.get(), bytes.size());
}

void Append16(Bytes& to, size_t value)
{
    to.push_back(static_cast<uint8_t>(value >> 8));
    to.push_back(static_cast<uint8_t>(value));
}

// An avcC or hvcC record holding the one SPS.
Bytes ConfigRecord(bool hevc, const Bytes& sps)
{
    Bytes record;
    if (hevc) {
        record.assign(22, 0);
        record.push_back(1);   // one array
        record.push_back(33);  // of sequence parameter sets
        Append16(record, 1);
    } else {
        record = {1, 0x64, 0, 0x0A, 0xFF, 0xE1};  // one SPS
    }
    Append16(record, sps.size());
    record.insert(record.end(), sps.begin(), sps.end());
    if (!hevc) record.push_back(0);  // no picture parameter set
    return record;
}

VideoUsability Config(bool hevc, const Bytes& record)
{
    const auto copy = Exact(record);
    return (hevc ? ReadHevcConfig(copy.get(), record.size()) : ReadAvcConfig(copy.get(), record.size())).usability;
}

VideoUsability Sets(bool hevc, const Bytes& bytes)
{
    const auto copy = Exact(bytes);
    return UsabilityFromParameterSets(hevc, copy.get(), bytes.size());
}

void ExpectSaid(const VideoUsability& usability, const SpsCase& c, const char* from)
{
    EXPECT_EQ(usability.colour.matrix, c.matrix) << c.what << ", " << from;
    EXPECT_EQ(usability.colour.fullRange, c.fullRange) << c.what << ", " << from;
    EXPECT_EQ(usability.pixelAspect.x, c.aspectX) << c.what << ", " << from;
    EXPECT_EQ(usability.pixelAspect.y, c.aspectY) << c.what << ", " << from;
}

class SpsTest : public testing::TestWithParam<SpsCase> {};

TEST_P(SpsTest, GivesTheTaggedMatrixRangeAndAspect)
{
    const SpsCase& c = GetParam();
    const Bytes sps = FromHex(c.hex);
    ExpectSaid(Sps(c.hevc, sps), c, "the unit");
    ExpectSaid(Config(c.hevc, ConfigRecord(c.hevc, sps)), c, "its record");

    // As a media type's sequence header: after start codes (3 and 4 bytes,
    // behind another unit), or each after its length.
    const Bytes other = c.hevc ? Bytes{0x40, 0x01, 0x0C} : Bytes{0x68, 0xEB, 0xE3};
    Bytes annexB = {0, 0, 0, 1};
    annexB.insert(annexB.end(), other.begin(), other.end());
    annexB.insert(annexB.end(), {0, 0, 1});
    annexB.insert(annexB.end(), sps.begin(), sps.end());
    Bytes lengths;
    Append16(lengths, other.size());
    lengths.insert(lengths.end(), other.begin(), other.end());
    Append16(lengths, sps.size());
    lengths.insert(lengths.end(), sps.begin(), sps.end());
    ExpectSaid(Sets(c.hevc, annexB), c, "after start codes");
    ExpectSaid(Sets(c.hevc, lengths), c, "after lengths");
    // The other codec's reader does not take it for its own.
    EXPECT_FALSE(Sps(!c.hevc, sps).Says());
}

// Every cut and every damaged byte is read within its buffer (the sanitizers
// watch), and a cut that ends before the colour fields says nothing.
TEST_P(SpsTest, SurvivesEveryCutAndDamage)
{
    const SpsCase& c = GetParam();
    const Bytes sps = FromHex(c.hex);
    for (size_t length = 0; length <= sps.size(); length++) {
        const Bytes cut(sps.begin(), sps.begin() + length);
        Sps(c.hevc, cut);
        Config(c.hevc, ConfigRecord(c.hevc, cut));
        Sets(c.hevc, cut);
    }
    EXPECT_FALSE(Sps(c.hevc, Bytes(sps.begin(), sps.begin() + 4)).Says());
    for (size_t at = 0; at < sps.size(); at++) {
        for (int bit = 0; bit < 8; bit++) {
            Bytes damaged = sps;
            damaged[at] ^= static_cast<uint8_t>(1 << bit);
            Sps(c.hevc, damaged);
            Bytes record = ConfigRecord(c.hevc, sps);
            record[at % record.size()] ^= static_cast<uint8_t>(1 << bit);
            Config(c.hevc, record);
        }
    }
    // Runs of ones and zeros: exp-Golomb codes longer than any field.
    Sps(c.hevc, Bytes(64, 0xFF));
    Sps(c.hevc, Bytes{sps[0], sps.size() > 1 ? sps[1] : uint8_t{0}, 0, 0, 0, 0, 0, 0, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(Encoders, SpsTest, testing::ValuesIn(kSps));

TEST(ParameterSets, NullAndEmptyInputSayNothing)
{
    for (const VideoUsability& usability :
         {UsabilityFromH264Sps(nullptr, 10), UsabilityFromHevcSps(nullptr, 10), ReadAvcConfig(nullptr, 10).usability,
          ReadHevcConfig(nullptr, 30).usability, UsabilityFromParameterSets(false, nullptr, 10)})
        EXPECT_FALSE(usability.Says());
}

}  // namespace

// Video object layer headers as ffmpeg's MPEG-4 part 2 encoder wrote them
// (setsar 64/45, given in full; 10/11 and 1/1, by the table's codes),
// behind another start code, as a stream's first chunk holds them.
TEST(Mpeg4Video, GivesTheAspectItsLayerHeaderStates)
{
    struct Case {
        const char* hex;
        uint32_t aspectX, aspectY;
    };

    const Case cases[] = {
        {"0000012000c4fa016d8800cd020406144300", 64, 45},
        {"0000012000c49d8800cd0204061443000001", 10, 11},
        {"0000012000c48d8800cd0204061443000001", 1, 1},
        // A reserved code, and the header's start alone.
        {"0000012000c4bd8800cd0204061443000001", 0, 0},
        {"0000012000c4", 0, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes = FromHex("000001b001000001b5");
        const Bytes layer = FromHex(c.hex);
        bytes.insert(bytes.end(), layer.begin(), layer.end());
        const auto copy = Exact(bytes);
        const Aspect aspect = PixelAspectFromMpeg4Video(copy.get(), bytes.size());
        EXPECT_EQ(aspect.x, c.aspectX) << c.hex;
        EXPECT_EQ(aspect.y, c.aspectY) << c.hex;
        for (size_t length = 0; length < bytes.size(); length++) {
            const auto cut = Exact(Bytes(bytes.begin(), bytes.begin() + length));
            PixelAspectFromMpeg4Video(cut.get(), length);
        }
    }
    const Aspect none = PixelAspectFromMpeg4Video(nullptr, 10);
    EXPECT_EQ(none.x, 0u);
}
