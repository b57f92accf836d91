// Media headers read from files that ffmpeg's muxers write, from the cuts an
// interrupted download leaves, and from a sweep of damaged copies.
#include "media_header.h"

#include <gtest/gtest.h>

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
    {"hevc-322x240.mp4", "322x240", "-c:v libx265 -x265-params log-level=error -tag:v hvc1", VideoCodec::kHevc, true},
    {"hevc-322x240.mkv", "322x240", "-c:v libx265 -x265-params log-level=error", VideoCodec::kHevc, true},
    {"hevc-1280x720.mp4", "1280x720", "-c:v libx265 -x265-params log-level=error", VideoCodec::kHevc, false},
    {"mpeg4-322x240.mp4", "322x240", "-c:v mpeg4", VideoCodec::kOther, false},
    {"vp8-322x240.webm", "322x240", "-c:v libvpx", VideoCodec::kOther, false},
    {"h264-320x240-fragmented.mp4", "320x240", "-c:v libx264 -movflags frag_keyframe+empty_moov", VideoCodec::kH264,
     false},
    // A sound track beside the picture is not a video stream.
    {"h264-aac-854x480.mp4", "854x480", "-f lavfi -i sine -shortest -c:v libx264 -c:a aac", VideoCodec::kH264, true},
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

INSTANTIATE_TEST_SUITE_P(Files, ProbeFile, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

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
        {&faststart, data + 8 + 88, true},             // the index and 88 bytes of data
        {&faststart, data / 2, true},                  // inside the index
        {&faststart, 16, true},                        // the type box alone, and a little
        {&faststart, data + (faststart.size() - data) / 2, false},  // half the data: playable so far
        {&indexLast, indexLast.size(), false},
        {&indexLast, indexLast.size() / 2, true},      // the index, at the end, is gone
        {&indexLast, indexLast.size() - 8, true},      // the index cut
    };
    for (const Case& c : cases) {
        const Bytes cut(c.file->begin(), c.file->begin() + c.length);
        EXPECT_EQ(Read(cut).cutShort, c.cutShort) << (c.file == &faststart ? "faststart " : "index last ") << c.length;
    }
}

TEST(HasPaddedCodedWidth, ByTheCodecsBlockWidth)
{
    struct Case {
        VideoStream stream;
        bool padded;
    };

    const Case cases[] = {
        {{VideoCodec::kH264, 1920, 1080}, false}, {{VideoCodec::kH264, 1916, 1080}, true},
        {{VideoCodec::kH264, 720, 576}, false},   {{VideoCodec::kH264, 1366, 768}, true},
        {{VideoCodec::kHevc, 1368, 768}, false},  {{VideoCodec::kHevc, 1366, 768}, true},
        {{VideoCodec::kOther, 322, 240}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasPaddedCodedWidth(c.stream), c.padded) << c.stream.width;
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
