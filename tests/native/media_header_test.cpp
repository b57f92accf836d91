// Media headers read from files that ffmpeg's muxers write, from the cuts an
// interrupted download leaves, and from a sweep of damaged copies.
#include "media/media_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/media_header_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// Removes the folder when the test program ends.
class FolderCleanup : public testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(Folder()); }
};

testing::Environment* const kCleanup = testing::AddGlobalTestEnvironment(new FolderCleanup);

// A clip of a few frames made by ffmpeg; the test is skipped where ffmpeg
// lacks the encoder.
bool Make(const std::string& name, const std::string& size, const std::string& options, int frames = 2)
{
    const std::string command = "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=" + size + ":r=25 " + options +
                                " -frames:v " + std::to_string(frames) + " " + Folder() + "/" + name;
    return std::system(command.c_str()) == 0;
}

Bytes Load(const std::string& name)
{
    std::ifstream file(Folder() + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

MediaHeader Read(const Bytes& bytes)
{
    const ByteReader read = [&](uint64_t offset, void* buffer, size_t size) -> size_t {
        if (offset >= bytes.size()) return 0;
        const size_t count = std::min<uint64_t>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, count);
        return count;
    };
    return ReadMediaHeader(read, bytes.size());
}

struct FileCase {
    const char* name;
    const char* size;
    const char* options;
    VideoCodec codec;
    bool padded;
};

const FileCase kFiles[] = {
    {"h264-854x480.mp4", "854x480", "-c:v libx264", VideoCodec::kH264, true},
    {"h264-854x480-faststart.mp4", "854x480", "-c:v libx264 -movflags +faststart", VideoCodec::kH264, true},
    {"h264-1366x768.mov", "1366x768", "-c:v libx264", VideoCodec::kH264, true},
    {"h264-1280x720.mp4", "1280x720", "-c:v libx264", VideoCodec::kH264, false},
    {"h264-1440x1080.mp4", "1440x1080", "-c:v libx264", VideoCodec::kH264, false},
    {"h264-322x240.mkv", "322x240", "-c:v libx264", VideoCodec::kH264, true},
    {"h264-720x576.mkv", "720x576", "-c:v libx264", VideoCodec::kH264, false},
    // Pixels 64:45: a "pasp" box, a Matroska display size, AVI's video
    // properties, and the H.264 stream's own in FLV.
    {"h264-720x576-64-45.mp4", "720x576", "-c:v libx264 -aspect 16:9", VideoCodec::kH264, false},
    {"h264-720x576-64-45.mkv", "720x576", "-c:v libx264 -aspect 16:9", VideoCodec::kH264, false},
    {"mpeg4-720x576-64-45.avi", "720x576", "-c:v mpeg4 -aspect 16:9", VideoCodec::kOther, false},
    {"xvid-720x576-64-45.avi", "720x576", "-c:v mpeg4 -vtag XVID -aspect 16:9", VideoCodec::kOther, false},
    {"h264-720x576-64-45.flv", "720x576", "-c:v libx264 -aspect 16:9", VideoCodec::kH264, false},
    {"hevc-322x240.mp4", "322x240", "-c:v libx265 -x265-params log-level=error -tag:v hvc1", VideoCodec::kHevc, true},
    {"hevc-322x240.mkv", "322x240", "-c:v libx265 -x265-params log-level=error", VideoCodec::kHevc, true},
    {"hevc-1280x720.mp4", "1280x720", "-c:v libx265 -x265-params log-level=error", VideoCodec::kHevc, false},
    {"mpeg4-322x240.mp4", "322x240", "-c:v mpeg4", VideoCodec::kOther, false},
    {"vp8-322x240.webm", "322x240", "-c:v libvpx", VideoCodec::kOther, false},
    {"mjpeg-322x240.avi", "322x240", "-c:v mjpeg", VideoCodec::kOther, false},
    {"bgr-322x240.avi", "322x240", "-c:v rawvideo -pix_fmt bgr24", VideoCodec::kOther, false},
    {"png-322x240.mov", "322x240", "-c:v png", VideoCodec::kOther, false},
    {"h264-320x240-fragmented.mp4", "320x240", "-c:v libx264 -movflags frag_keyframe+empty_moov", VideoCodec::kH264,
     false},
    // A sound track beside the picture is not a video stream.
    {"h264-aac-854x480.mp4", "854x480", "-f lavfi -i sine -shortest -c:v libx264 -c:a aac", VideoCodec::kH264, true},
    {"h264-mp3-322x240.avi", "322x240", "-f lavfi -i sine -shortest -c:v libx264 -c:a libmp3lame", VideoCodec::kH264,
     true},
    {"mpeg4-322x240.avi", "322x240", "-c:v mpeg4", VideoCodec::kOther, false},
    // FLV: the size from H.264's parameter set, cropped, with scaling
    // matrices, and interlaced.
    {"h264-aac-322x240.flv", "322x240", "-f lavfi -i sine -shortest -c:v libx264 -c:a aac", VideoCodec::kH264, true},
    {"h264-1916x1080.flv", "1916x1080", "-c:v libx264", VideoCodec::kH264, true},
    {"h264-1280x720-matrices.flv", "1280x720", "-c:v libx264 -x264-params cqm=jvt", VideoCodec::kH264, false},
    {"h264-720x576-interlaced.flv", "720x576", "-c:v libx264 -flags +ildct -pix_fmt yuv422p", VideoCodec::kH264, false},
    {"rgb-322x240.avi", "322x240", "-c:v rawvideo -pix_fmt bgr24", VideoCodec::kOther, false},
};

class ProbeFile : public testing::TestWithParam<FileCase> {};

TEST_P(ProbeFile, FindsTheVideoStreamItsMuxerWrote)
{
    const FileCase& c = GetParam();
    if (!Make(c.name, c.size, c.options)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
    const MediaHeader header = Read(Load(c.name));
    EXPECT_FALSE(header.cutShort);
    const std::vector<VideoStream>& streams = header.videoStreams;
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codec, c.codec);
    const std::string size = std::to_string(streams[0].width) + "x" + std::to_string(streams[0].height);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(HasPaddedCodedWidth(streams[0]), c.padded);
}

// The width safety does not trust the container: an 854-wide H.264 MP4 whose
// sample entry says 864, or whose entry is renamed to another name GStreamer
// decodes as H.264 ("H264"), or to one it does not know but with its "avcC"
// still inside, is padded; so is a Matroska file whose pixel width says 864,
// and HEVC whose entry's width is not its parameter set's.
TEST(ProbeVideoStreams, JudgesTheWidthByTheStreamsOwnParameterSet)
{
    if (!Make("h264-854x480-told.mp4", "854x480", "-c:v libx264") ||
        !Make("h264-854x480-told.mkv", "854x480", "-c:v libx264") ||
        !Make("h264-640x480-told.mp4", "640x480", "-c:v libx264") ||
        !Make("hevc-640x480-told.mp4", "640x480", "-c:v libx265 -x265-params log-level=error -tag:v hvc1"))
        GTEST_SKIP() << "ffmpeg could not make the files";
    const auto at = [](const Bytes& bytes, const std::string& text, size_t from = 0) {
        const Bytes pattern(text.begin(), text.end());
        const auto found =
            std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), pattern.begin(), pattern.end());
        EXPECT_NE(found, bytes.end()) << text;
        return size_t(found - bytes.begin());
    };
    // The sample entry, not the brand of the same name in "ftyp".
    const auto entry = [&](const Bytes& bytes, const char* name) { return at(bytes, name, at(bytes, "stsd")); };
    // A visual sample entry's width stands 24 bytes into its payload.
    const auto entryWidth = [&](Bytes bytes, uint16_t width, const char* name = "avc1") {
        const size_t field = entry(bytes, name) + 4 + 24;
        bytes[field] = uint8_t(width >> 8);
        bytes[field + 1] = uint8_t(width);
        return bytes;
    };
    const auto renamed = [&](Bytes bytes, const char* name, const char* was = "avc1") {
        std::copy(name, name + 4, bytes.begin() + std::ptrdiff_t(entry(bytes, was)));
        return bytes;
    };
    // Matroska's PixelWidth (0xB0) of 854 is two bytes: 0x82 0x03 0x56.
    const auto pixelWidth = [&](Bytes bytes, uint16_t width) {
        const size_t field = at(bytes, std::string("\xB0\x82\x03\x56", 4)) + 2;
        bytes[field] = uint8_t(width >> 8);
        bytes[field + 1] = uint8_t(width);
        return bytes;
    };
    const Bytes mp4 = Load("h264-854x480-told.mp4"), mkv = Load("h264-854x480-told.mkv"),
                aligned = Load("h264-640x480-told.mp4"), hevc = Load("hevc-640x480-told.mp4");

    struct {
        const char* what;
        Bytes bytes;
        VideoCodec codec;
        bool padded;
    } const cases[] = {
        {"the MP4 as made", mp4, VideoCodec::kH264, true},
        {"its entry saying 864", entryWidth(mp4, 864), VideoCodec::kH264, true},
        {"its entry named H264", renamed(mp4, "H264"), VideoCodec::kH264, true},
        {"its entry named H264 and saying 864", renamed(entryWidth(mp4, 864), "H264"), VideoCodec::kH264, true},
        {"its entry named xxxx, the avcC inside", renamed(mp4, "xxxx"), VideoCodec::kH264, true},
        {"the Matroska file saying 864", pixelWidth(mkv, 864), VideoCodec::kH264, true},
        {"a 640-wide MP4", aligned, VideoCodec::kH264, false},
        {"a 640-wide MP4 named H264", renamed(aligned, "H264"), VideoCodec::kH264, false},
        {"a 640-wide MP4 whose entry says 656", entryWidth(aligned, 656), VideoCodec::kH264, true},
        {"a 640-wide HEVC MP4", hevc, VideoCodec::kHevc, false},
        {"a 640-wide HEVC MP4 whose entry says 648", entryWidth(hevc, 648, "hvc1"), VideoCodec::kHevc, true},
        {"a 640-wide HEVC MP4 named H265", renamed(hevc, "H265", "hvc1"), VideoCodec::kHevc, false},
    };

    for (const auto& c : cases) {
        const std::vector<VideoStream> streams = Read(c.bytes).videoStreams;
        ASSERT_EQ(streams.size(), 1u) << c.what;
        EXPECT_EQ(streams[0].codec, c.codec) << c.what;
        EXPECT_EQ(HasPaddedCodedWidth(streams[0]), c.padded) << c.what;
    }  // Files as muxers write them: the parameter set confirms the width, its
    // cropping (H.264) or conformance window (HEVC) taken off.
    if (!Make("hevc-322x240-told.mp4", "322x240", "-c:v libx265 -x265-params log-level=error -tag:v hvc1") ||
        !Make("hevc-322x240-told.mkv", "322x240", "-c:v libx265 -x265-params log-level=error"))
        GTEST_SKIP() << "ffmpeg could not make the HEVC files";
    for (const char* name : {"h264-854x480-told.mp4", "h264-854x480-told.mkv", "hevc-640x480-told.mp4",
                             "hevc-322x240-told.mp4", "hevc-322x240-told.mkv"}) {
        const std::vector<VideoStream> streams = Read(Load(name)).videoStreams;
        ASSERT_EQ(streams.size(), 1u) << name;
        EXPECT_FALSE(streams[0].widthUnconfirmed) << name;
    }
}

// Every cut of the file (what an interrupted download leaves), and the file
// with each byte of its headers changed, are read without a fault (the
// sanitizers watch) and give at most the true stream.
TEST_P(ProbeFile, SurvivesEveryCutAndDamage)
{
    const FileCase& c = GetParam();
    if (!Make(c.name, c.size, c.options)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
    const Bytes whole = Load(c.name);
    for (size_t length = 0; length < whole.size(); length += length < 4096 ? 1 : 257) {
        const Bytes cut(whole.begin(), whole.begin() + length);
        EXPECT_LE(Read(cut).videoStreams.size(), 1u) << length;
    }
    Bytes damaged = whole;
    for (size_t at = 0; at < std::min<size_t>(whole.size(), 2048); at++) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t(whole[at] ^ 0x80)}) {
            damaged[at] = value;
            Read(damaged);
        }
        damaged[at] = whole[at];
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ProbeFile, testing::ValuesIn(kFiles), [](const testing::TestParamInfo<FileCase>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

struct ColourCase {
    const char* name;
    const char* options;
    std::optional<YuvMatrix> matrix;
    std::optional<bool> fullRange;
    bool rgb;
};

// What each container and codec tells of the picture's colour, as ffmpeg's
// muxers write it: tags in the parameter sets and the container's own
// fields, JPEG's full range, and sources coded as RGB.
const ColourCase kColours[] = {
    {"bt709-tv.mp4", "-pix_fmt yuv420p -c:v libx264 -colorspace bt709 -color_range tv", YuvMatrix::kBt709, false,
     false},
    {"bt601-tv.mov", "-pix_fmt yuv420p -c:v libx264 -colorspace smpte170m -color_range tv", YuvMatrix::kBt601, false,
     false},
    {"bt709-pc.mkv", "-pix_fmt yuv420p -c:v libx264 -colorspace bt709 -color_range pc", YuvMatrix::kBt709, true, false},
    {"bt709-hevc.mp4", "-pix_fmt yuv420p -c:v libx265 -x265-params log-level=error -colorspace bt709",
     YuvMatrix::kBt709, false, false},
    // VP8 carries no matrix; Matroska's own Colour element does.
    {"bt709-vp8.webm", "-c:v libvpx -colorspace bt709 -color_range tv", YuvMatrix::kBt709, false, false},
    {"untagged.mp4", "-pix_fmt yuv420p -c:v libx264", std::nullopt, std::nullopt, false},
    {"mjpeg.avi", "-c:v mjpeg", YuvMatrix::kBt601, true, false},
    {"mjpeg.mov", "-c:v mjpeg", YuvMatrix::kBt601, true, false},
    {"mjpeg.mkv", "-c:v mjpeg", YuvMatrix::kBt601, true, false},
    {"png.mov", "-c:v png", std::nullopt, std::nullopt, true},
    {"qtrle.mov", "-c:v qtrle", std::nullopt, std::nullopt, true},
    {"bgr.avi", "-c:v rawvideo -pix_fmt bgr24", std::nullopt, std::nullopt, true},
    {"mpeg4.avi", "-c:v mpeg4", std::nullopt, std::nullopt, false},
};

class ColourFile : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourFile, TellsTheColourItsMuxerWrote)
{
    const ColourCase& c = GetParam();
    if (!Make(c.name, "64x48", c.options)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
    const std::vector<VideoStream> streams = Read(Load(c.name)).videoStreams;
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].colour.matrix, c.matrix);
    EXPECT_EQ(streams[0].colour.fullRange, c.fullRange);
    EXPECT_EQ(streams[0].rgb, c.rgb);
    EXPECT_EQ(streams[0].width, 64u);
    EXPECT_EQ(streams[0].height, 48u);
}

INSTANTIATE_TEST_SUITE_P(Files, ColourFile, testing::ValuesIn(kColours),
                         [](const testing::TestParamInfo<ColourCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Where a stream keeps its alpha, as ffmpeg's encoders and muxers write it:
// beside the picture in WebM and Matroska (AlphaMode, VP8 and VP9 only), in
// it in MOV (a sample entry of depth 32); the same codecs without alpha.
TEST(ProbeVideoStreams, TellsWhereTheAlphaIs)
{
    struct {
        const char* name;
        const char* options;
        StreamAlpha alpha;
    } const cases[] = {
        {"alpha-vp9.webm", "-c:v libvpx-vp9 -pix_fmt yuva420p", StreamAlpha::kBesidePicture},
        {"alpha-vp8.webm", "-c:v libvpx -pix_fmt yuva420p -auto-alt-ref 0", StreamAlpha::kBesidePicture},
        {"alpha-vp9.mkv", "-c:v libvpx-vp9 -pix_fmt yuva420p", StreamAlpha::kBesidePicture},
        {"alpha-prores.mov", "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le", StreamAlpha::kInPicture},
        {"alpha-png.mov", "-c:v png -pix_fmt rgba", StreamAlpha::kInPicture},
        {"alpha-qtrle.mov", "-c:v qtrle -pix_fmt argb", StreamAlpha::kInPicture},
        {"opaque-vp9.webm", "-c:v libvpx-vp9 -pix_fmt yuv420p", StreamAlpha::kNone},
        {"opaque-prores.mov", "-c:v prores_ks -profile:v 4444 -pix_fmt yuv444p10le", StreamAlpha::kNone},
        {"opaque-png.mov", "-c:v png -pix_fmt rgb24", StreamAlpha::kNone},
        {"opaque-h264.mp4", "-c:v libx264", StreamAlpha::kNone},
    };

    for (const auto& c : cases) {
        if (!Make(c.name, "64x48", c.options)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
        const std::vector<VideoStream> streams = Read(Load(c.name)).videoStreams;
        ASSERT_EQ(streams.size(), 1u) << c.name;
        EXPECT_EQ(streams[0].alpha, c.alpha) << c.name;
    }
}

TEST(ProbeVideoStreams, GivesNothingForOtherFiles)
{
    const Bytes empty;
    const Bytes riff = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // A box that claims more than the file holds, and one of size 0 (to the end).
    const Bytes tooLarge = {0, 0, 0x10, 0, 'm', 'o', 'o', 'v', 0, 0, 0, 0};
    const Bytes toTheEnd = {0, 0, 0, 0, 'm', 'o', 'o', 'v', 0, 0, 0, 8, 'f', 'r', 'e', 'e'};
    for (const Bytes* bytes : {&empty, &riff, &tooLarge, &toTheEnd}) {
        const MediaHeader header = Read(*bytes);
        EXPECT_TRUE(header.videoStreams.empty());
        EXPECT_FALSE(header.cutShort);
    }
}

// FLV video of another codec has no known size; sound is no video stream.
TEST(ProbeVideoStreams, TellsAnFlvFileWithVideo)
{
    struct {
        const char* name;
        const char* options;
        size_t streams;
    } const cases[] = {{"flv1-mp3.flv", "-f lavfi -i sine -shortest -c:v flv -c:a libmp3lame", 1},
                       {"aac.flv", "-f lavfi -i sine -map 1:a -t 1 -c:a aac", 0},
                       {"mp3.avi", "-f lavfi -i sine -map 1:a -t 1 -c:a libmp3lame", 0}};

    for (const auto& c : cases) {
        if (!Make(c.name, "320x240", c.options, 10)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
        const MediaHeader header = Read(Load(c.name));
        ASSERT_EQ(header.videoStreams.size(), c.streams) << c.name;
        if (c.streams) {
            EXPECT_FALSE(HasPaddedCodedWidth(header.videoStreams[0])) << c.name;
        }
    }
}

// MPEG transport streams, with and without a time code before each packet;
// other files are none, even one that starts with the sync byte.
TEST(ReadMediaHeader, TellsAnMpegTransportStream)
{
    struct {
        const char* name;
        const char* options;
        bool transport;
    } const cases[] = {{"h264.ts", "-c:v libx264", true},
                       {"mpeg2.m2ts", "-c:v mpeg2video -f mpegts -mpegts_m2ts_mode 1", true},
                       {"mpeg2.mpg", "-c:v mpeg2video -f vob", false},
                       {"h264.mp4", "-c:v libx264", false}};

    for (const auto& c : cases) {
        if (!Make(c.name, "320x240", c.options, 10)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
        EXPECT_EQ(Read(Load(c.name)).transportStream, c.transport) << c.name;
    }
    const Bytes syncByteOnly = {0x47, 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0};
    EXPECT_FALSE(Read(syncByteOnly).transportStream);
}

// A file of zero bytes, as a download whose space was reserved and never
// written leaves it, up to its first 64 KiB; a file with a byte in that span,
// or a real file that starts with zeros, is not.
TEST(ReadMediaHeader, TellsAZeroFilledFile)
{
    Bytes nonZeroLate(64 * 1024, 0);
    nonZeroLate.back() = 0xFF;
    Bytes nonZeroPast(64 * 1024 + 1, 0);
    nonZeroPast.back() = 0xFF;

    struct {
        const char* what;
        Bytes bytes;
        bool zeroFilled;
    } const cases[] = {{"1 MiB of zeros", Bytes(1 << 20, 0), true},
                       {"100 zeros", Bytes(100, 0), true},
                       {"a byte at 64 KiB - 1", nonZeroLate, false},
                       {"a byte past 64 KiB", nonZeroPast, true},
                       {"an MPEG program stream's pack start", {0, 0, 1, 0xBA, 0, 0, 0, 0, 0, 0}, false}};

    for (const auto& c : cases) EXPECT_EQ(Read(c.bytes).zeroFilled, c.zeroFilled) << c.what;
    if (!Make("h264.mp4", "320x240", "-c:v libx264", 2)) GTEST_SKIP() << "ffmpeg could not make h264.mp4";
    EXPECT_FALSE(Read(Load("h264.mp4")).zeroFilled);
}

// An AVI file cut short (an interrupted download) still names its stream.
TEST(ProbeVideoStreams, ReadsAnAviFileCutShort)
{
    if (!Make("cut.avi", "322x240", "-c:v libx264", 50)) GTEST_SKIP() << "ffmpeg could not make cut.avi";
    Bytes bytes = Load("cut.avi");
    bytes.resize(bytes.size() / 2);
    const MediaHeader header = Read(bytes);
    ASSERT_EQ(header.videoStreams.size(), 1u);
    EXPECT_TRUE(HasPaddedCodedWidth(header.videoStreams[0]));
}

// Where an ISO file with sound and picture is cut: what an interrupted
// download leaves. Cut short while a track lacks its first sample.
TEST(ReadMediaHeader, TellsAnIsoFileCutShort)
{
    const std::string both = "-f lavfi -i sine -shortest -c:v libx264 -c:a aac";
    if (!Make("cuts-faststart.mp4", "320x240", both + " -movflags +faststart", 50) ||
        !Make("cuts-index-last.mp4", "320x240", both, 50))
        GTEST_SKIP() << "ffmpeg could not make the clips";
    const Bytes faststart = Load("cuts-faststart.mp4");
    const Bytes indexLast = Load("cuts-index-last.mp4");
    // The index of the faststart file ends where its data box begins.
    size_t data = 0;
    for (size_t at = 4; at + 4 <= faststart.size() && !data; at++)
        if (std::memcmp(&faststart[at], "mdat", 4) == 0) data = at - 4;
    ASSERT_GT(data, 0u);

    struct Case {
        const Bytes* file;
        size_t length;
        bool cutShort;
    };

    const Case cases[] = {
        {&faststart, faststart.size(), false},
        {&faststart, data + 8 + 88, true},                          // the index and 88 bytes of data
        {&faststart, data / 2, true},                               // inside the index
        {&faststart, 16, true},                                     // the type box alone, and a little
        {&faststart, data + (faststart.size() - data) / 2, false},  // half the data: playable so far
        {&indexLast, indexLast.size(), false},
        {&indexLast, indexLast.size() / 2, true},  // the index, at the end, is gone
        {&indexLast, indexLast.size() - 8, true},  // the index cut
    };
    for (const Case& c : cases) {
        const Bytes cut(c.file->begin(), c.file->begin() + c.length);
        EXPECT_EQ(Read(cut).cutShort, c.cutShort) << (c.file == &faststart ? "faststart " : "index last ") << c.length;
    }
}

// Runs a command that makes a file in the folder; false when it fails.
bool Succeeds(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

struct ShapeCase {
    const char* name;
    // Makes the file; {} is the file's path (a remux reads {}.mp4 first).
    const char* command;
    uint32_t width, height, aspectX, aspectY;
    Turn turn;
};

// ffmpeg 5's "rotate" tag is the counter-clockwise angle of the matrix it
// writes; its players turn the picture by that matrix. Its remux writes
// square pixels ("pasp" 1:1) where the first file said nothing.
const ShapeCase kShapes[] = {
    {"ffmpeg-64-45.mp4",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 -aspect 16:9 {}", 720, 576, 64,
     45, Turn::kNone},
    {"ffmpeg-64-45.mkv",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 -aspect 16:9 {}", 720, 576, 64,
     45, Turn::kNone},
    {"ffmpeg-8-9.mov",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x480 -frames:v 2 -c:v libx264 -aspect 4:3 {}", 720, 480, 8,
     9, Turn::kNone},
    // x264 states square pixels in the stream (Matroska says nothing).
    {"ffmpeg-square.mkv", "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=320x240 -frames:v 2 -c:v libx264 {}", 320,
     240, 1, 1, Turn::kNone},
    {"ffmpeg-unsaid.mkv", "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=320x240 -frames:v 2 -c:v mpeg4 {}", 320,
     240, 0, 0, Turn::kNone},
    // The aspect only the H.264 stream states: Matroska without a display
    // size, FLV, which has no field for it.
    {"stream-64-45.mkv",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 {}.mkv && "
     "ffmpeg -v error -y -nostdin -i {}.mkv -c copy -bsf:v h264_metadata=sample_aspect_ratio=64/45 {}",
     720, 576, 64, 45, Turn::kNone},
    {"stream-64-45.flv",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 -aspect 16:9 {}", 720, 576, 64,
     45, Turn::kNone},
    // The container's aspect stands before the stream's: this remux writes
    // "pasp" 1:1 over a stream that says 64:45.
    {"stream-64-45-pasp-1-1.mp4",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 {}.mkv && "
     "ffmpeg -v error -y -nostdin -i {}.mkv -c copy -bsf:v h264_metadata=sample_aspect_ratio=64/45 {}",
     720, 576, 1, 1, Turn::kNone},
    // AVI's video properties (OpenDML "vprp"): the frame's aspect.
    {"ffmpeg-64-45.avi",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v mpeg4 -aspect 16:9 {}", 720, 576, 64,
     45, Turn::kNone},
    // Xvid without "vprp", as older muxers wrote it: the aspect stands in
    // the video object layer header of the stream's first chunk.
    {"xvid-64-45.avi",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v mpeg4 -vtag XVID -aspect 16:9 {} && "
     "perl -0777 -pi -e 's/vprp/JUNK/' {}",
     720, 576, 64, 45, Turn::kNone},
    {"ffmpeg-8-9.avi",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x480 -frames:v 2 -c:v mpeg4 -aspect 4:3 {}", 720, 480, 8, 9,
     Turn::kNone},
    {"ffmpeg-turned-90.mp4",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=320x240 -frames:v 2 -c:v libx264 {}.mp4 && "
     "ffmpeg -v error -y -nostdin -i {}.mp4 -c copy -metadata:s:v:0 rotate=270 {}",
     320, 240, 1, 1, Turn::kQuarter},
    {"ffmpeg-turned-180.mp4",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=320x240 -frames:v 2 -c:v libx264 -movflags +faststart {}.mp4 "
     "&& "
     "ffmpeg -v error -y -nostdin -i {}.mp4 -c copy -metadata:s:v:0 rotate=180 {}",
     320, 240, 1, 1, Turn::kHalf},
    {"ffmpeg-turned-270.mp4",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=320x240 -frames:v 2 -c:v libx264 -aspect 16:9 {}.mp4 && "
     "ffmpeg -v error -y -nostdin -i {}.mp4 -c copy -metadata:s:v:0 rotate=90 {}",
     320, 240, 4, 3, Turn::kThreeQuarters},
    {"gstreamer-64-45.mp4",
     "gst-launch-1.0 -q videotestsrc num-buffers=2 ! video/x-raw,width=720,height=576,pixel-aspect-ratio=64/45 ! "
     "x264enc ! h264parse ! mp4mux ! filesink location={}",
     720, 576, 64, 45, Turn::kNone},
    {"gstreamer-64-45.mkv",
     "gst-launch-1.0 -q videotestsrc num-buffers=2 ! video/x-raw,width=720,height=576,pixel-aspect-ratio=64/45 ! "
     "x264enc ! h264parse ! matroskamux ! filesink location={}",
     720, 576, 64, 45, Turn::kNone},
    {"gstreamer-64-45.avi",
     "gst-launch-1.0 -q videotestsrc num-buffers=2 ! video/x-raw,width=720,height=576,pixel-aspect-ratio=64/45 ! "
     "avenc_mpeg4 ! avimux ! filesink location={}",
     720, 576, 64, 45, Turn::kNone},
};

class ShapeFile : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeFile, GivesThePixelsAspectAndTheTurn)
{
    const ShapeCase& c = GetParam();
    std::string command = c.command;
    for (size_t at; (at = command.find("{}")) != std::string::npos;) command.replace(at, 2, Folder() + "/" + c.name);
    if (!Succeeds(command)) GTEST_SKIP() << "could not make " << c.name;
    const MediaHeader header = Read(Load(c.name));
    ASSERT_EQ(header.videoStreams.size(), 1u);
    const VideoStream& stream = header.videoStreams[0];
    EXPECT_EQ(stream.width, c.width);
    EXPECT_EQ(stream.height, c.height);
    EXPECT_EQ(stream.aspectX, c.aspectX);
    EXPECT_EQ(stream.aspectY, c.aspectY);
    EXPECT_EQ(stream.turn, c.turn);
}

INSTANTIATE_TEST_SUITE_P(Files, ShapeFile, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(HasPaddedCodedWidth, ByTheCodecsBlockWidth)
{
    struct Case {
        VideoCodec codec;
        uint32_t width, height;
        bool padded;
    };

    const Case cases[] = {
        {VideoCodec::kH264, 1920, 1080, false}, {VideoCodec::kH264, 1916, 1080, true},
        {VideoCodec::kH264, 720, 576, false},   {VideoCodec::kH264, 1366, 768, true},
        {VideoCodec::kHevc, 1368, 768, false},  {VideoCodec::kHevc, 1366, 768, true},
        {VideoCodec::kOther, 322, 240, false},
    };
    for (const Case& c : cases) {
        VideoStream stream;
        stream.codec = c.codec;
        stream.width = c.width;
        stream.height = c.height;
        EXPECT_EQ(HasPaddedCodedWidth(stream), c.padded) << c.width;
    }
}

}  // namespace

// Where an ISO file's tracks start to be presented, by their edit lists, and
// a fragmented file's length, against what ffmpeg's muxer wrote: H.264 with
// B-frames starts two frames into its media, AAC after its encoder's delay
// (1024 samples), a cut made without re-encoding where the cut falls, and a
// fragmented file whose index says no length ends with its last fragment.
TEST(ReadMediaHeader, TellsEditStartsAndFragmentedLengths)
{
    const std::string sound = "-f lavfi -i sine=r=44100 -shortest -c:a aac";
    // One group of pictures: a cut keeps every frame before it.
    if (!Make("edits-b-frames.mp4", "320x240", sound + " -c:v libx264", 100) ||
        !Make("edits-none.mp4", "320x240", "-c:v mpeg4", 100) ||
        !Make("edits-fragmented.mp4", "320x240", "-c:v libx264 -g 25 -movflags frag_keyframe+empty_moov", 100) ||
        !Make("edits-fragmented-plain.mp4", "320x240", "-c:v mpeg4 -g 25 -movflags frag_keyframe+empty_moov", 100))
        GTEST_SKIP() << "ffmpeg could not make the clips";
    const std::string cut = "ffmpeg -v error -y -nostdin -ss 1 -i " + Folder() + "/edits-b-frames.mp4 -c copy " +
                            Folder() + "/edits-cut.mp4";
    ASSERT_EQ(std::system(cut.c_str()), 0);

    constexpr int64_t kFrame = 400000;     // 1/25 s
    constexpr int64_t kAacDelay = 232199;  // 1024 samples at 44.1 kHz

    struct Case {
        const char* name;
        int64_t video, sound;
        bool hasSound;
        int64_t fragmented;
    };

    const Case cases[] = {
        {"edits-b-frames.mp4", 2 * kFrame, kAacDelay, true, 0},
        {"edits-none.mp4", 0, 0, false, 0},
        // The cut starts at the group's first frame, one second before the cut.
        {"edits-cut.mp4", 10000000 + 2 * kFrame, -1, true, 0},
        // Without an edit list, the first picture is presented two frames late.
        {"edits-fragmented.mp4", 0, 0, false, 100 * kFrame + 2 * kFrame},
        {"edits-fragmented-plain.mp4", 0, 0, false, 100 * kFrame},
    };
    for (const Case& c : cases) {
        const MediaHeader header = Read(Load(c.name));
        EXPECT_EQ(header.videoEditStart, c.video) << c.name;
        if (c.sound >= 0) {
            EXPECT_EQ(header.soundEditStart, c.sound) << c.name;
        }
        EXPECT_EQ(header.hasSound, c.hasSound) << c.name;
        EXPECT_EQ(header.fragmentedDuration, c.fragmented) << c.name;
    }
}

// GStreamer's ISO demuxer leaves out a video track shorter than a fifth of
// the movie: 2 and 10 frames at 25 fps beside 5 s of sound are taken for a
// preview; 30 frames (1.2 s), the frames alone, and Matroska are not.
TEST(ReadMediaHeader, TellsVideoTheIsoDemuxerTakesForAPreview)
{
    struct Case {
        const char* name;
        const char* seconds;
        bool sound;
        bool preview;
    };

    const Case cases[] = {
        {"preview-2.mp4", "0.08", true, true},  {"preview-10.mp4", "0.4", true, true},
        {"preview-30.mp4", "1.2", true, false}, {"preview-alone.mp4", "0.08", false, false},
        {"preview-2.mkv", "0.08", true, false},
    };
    for (const Case& c : cases) {
        const std::string command = std::string("ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=320x240:r=25:d=") +
                                    c.seconds + (c.sound ? " -f lavfi -i sine=r=44100:d=5 -c:a aac" : "") +
                                    " -c:v libx264 " + Folder() + "/" + c.name;
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "ffmpeg could not make " << c.name;
        const MediaHeader header = Read(Load(c.name));
        ASSERT_EQ(header.videoStreams.size(), 1u) << c.name;
        EXPECT_EQ(header.videoStreams[0].takenForPreview, c.preview) << c.name;
    }
}
