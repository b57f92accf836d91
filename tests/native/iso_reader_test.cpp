// The ISO reader (MP4, MOV): files that ffmpeg's and GStreamer's muxers
// write, their sample entries changed, their cuts, edit lists and
// fragments, and "colr" boxes.
#include "media/iso_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media_files.h"

namespace {

const FileCase kFiles[] = {
    {"h264-854x480.mp4", "854x480", "-c:v libx264", VideoCodec::kH264, true},
    {"h264-854x480-faststart.mp4", "854x480", "-c:v libx264 -movflags +faststart", VideoCodec::kH264, true},
    {"h264-1366x768.mov", "1366x768", "-c:v libx264", VideoCodec::kH264, true},
    {"h264-1280x720.mp4", "1280x720", "-c:v libx264", VideoCodec::kH264, false},
    {"h264-1440x1080.mp4", "1440x1080", "-c:v libx264", VideoCodec::kH264, false},
    // Pixels 64:45 in a "pasp" box.
    {"h264-720x576-64-45.mp4", "720x576", "-c:v libx264 -aspect 16:9", VideoCodec::kH264, false},
    {"hevc-322x240.mp4", "322x240", "-c:v libx265 -x265-params log-level=error -tag:v hvc1", VideoCodec::kHevc, true},
    {"hevc-1280x720.mp4", "1280x720", "-c:v libx265 -x265-params log-level=error", VideoCodec::kHevc, false},
    {"mpeg4-322x240.mp4", "322x240", "-c:v mpeg4", VideoCodec::kOther, false},
    {"png-322x240.mov", "322x240", "-c:v png", VideoCodec::kOther, false},
    {"h264-320x240-fragmented.mp4", "320x240", "-c:v libx264 -movflags frag_keyframe+empty_moov", VideoCodec::kH264,
     false},
    // A sound track beside the picture is not a video stream.
    {"h264-aac-854x480.mp4", "854x480", "-f lavfi -i sine -shortest -c:v libx264 -c:a aac", VideoCodec::kH264, true},
};

INSTANTIATE_TEST_SUITE_P(Iso, ProbeFile, testing::ValuesIn(kFiles), FileTestName<FileCase>);

// The width safety does not trust the container: an 854-wide H.264 MP4 whose
// sample entry says 864, or whose entry is renamed to another name GStreamer
// decodes as H.264 ("H264"), or to one it does not know but with its "avcC"
// still inside, is padded; so is HEVC whose entry's width is not its
// parameter set's.
TEST(IsoFile, JudgesTheWidthByTheStreamsOwnParameterSet)
{
    if (!Make("h264-854x480-told.mp4", "854x480", "-c:v libx264") ||
        !Make("h264-640x480-told.mp4", "640x480", "-c:v libx264") ||
        !Make("hevc-640x480-told.mp4", "640x480", "-c:v libx265 -x265-params log-level=error -tag:v hvc1"))
        GTEST_SKIP() << "ffmpeg could not make the files";
    // The sample entry, not the brand of the same name in "ftyp".
    const auto entry = [&](const Bytes& bytes, const char* name) { return Find(bytes, name, Find(bytes, "stsd")); };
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
    const Bytes mp4 = Load("h264-854x480-told.mp4"), aligned = Load("h264-640x480-told.mp4"),
                hevc = Load("hevc-640x480-told.mp4");

    ExpectWidths({
        {"the MP4 as made", mp4, VideoCodec::kH264, true},
        {"its entry saying 864", entryWidth(mp4, 864), VideoCodec::kH264, true},
        {"its entry named H264", renamed(mp4, "H264"), VideoCodec::kH264, true},
        {"its entry named H264 and saying 864", renamed(entryWidth(mp4, 864), "H264"), VideoCodec::kH264, true},
        {"its entry named xxxx, the avcC inside", renamed(mp4, "xxxx"), VideoCodec::kH264, true},
        {"a 640-wide MP4", aligned, VideoCodec::kH264, false},
        {"a 640-wide MP4 named H264", renamed(aligned, "H264"), VideoCodec::kH264, false},
        {"a 640-wide MP4 whose entry says 656", entryWidth(aligned, 656), VideoCodec::kH264, true},
        {"a 640-wide HEVC MP4", hevc, VideoCodec::kHevc, false},
        {"a 640-wide HEVC MP4 whose entry says 648", entryWidth(hevc, 648, "hvc1"), VideoCodec::kHevc, true},
        {"a 640-wide HEVC MP4 named H265", renamed(hevc, "H265", "hvc1"), VideoCodec::kHevc, false},
    });
    // Files as muxers write them: the parameter set confirms the width, its
    // cropping (H.264) or conformance window (HEVC) taken off.
    if (!Make("hevc-322x240-told.mp4", "322x240", "-c:v libx265 -x265-params log-level=error -tag:v hvc1"))
        GTEST_SKIP() << "ffmpeg could not make the HEVC file";
    ExpectWidthsConfirmed({"h264-854x480-told.mp4", "hevc-640x480-told.mp4", "hevc-322x240-told.mp4"});
}

// Colour tags in the parameter sets and the "colr" box, JPEG's full range,
// and sources coded as RGB.
const ColourCase kColours[] = {
    {"bt709-tv.mp4", "-pix_fmt yuv420p -c:v libx264 -colorspace bt709 -color_range tv", YuvMatrix::kBt709, false,
     false},
    {"bt601-tv.mov", "-pix_fmt yuv420p -c:v libx264 -colorspace smpte170m -color_range tv", YuvMatrix::kBt601, false,
     false},
    {"bt709-hevc.mp4", "-pix_fmt yuv420p -c:v libx265 -x265-params log-level=error -colorspace bt709",
     YuvMatrix::kBt709, false, false},
    {"untagged.mp4", "-pix_fmt yuv420p -c:v libx264", std::nullopt, std::nullopt, false},
    {"mjpeg.mov", "-c:v mjpeg", YuvMatrix::kBt601, true, false},
    {"png.mov", "-c:v png", std::nullopt, std::nullopt, true},
    {"qtrle.mov", "-c:v qtrle", std::nullopt, std::nullopt, true},
};

INSTANTIATE_TEST_SUITE_P(Iso, ColourFile, testing::ValuesIn(kColours), FileTestName<ColourCase>);

// Alpha in the picture: a MOV sample entry of depth 32; the same codecs
// without alpha.
TEST(IsoFile, TellsWhereTheAlphaIs)
{
    ExpectAlpha({
        {"alpha-prores.mov", "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le", StreamAlpha::kInPicture},
        {"alpha-png.mov", "-c:v png -pix_fmt rgba", StreamAlpha::kInPicture},
        {"alpha-qtrle.mov", "-c:v qtrle -pix_fmt argb", StreamAlpha::kInPicture},
        {"opaque-prores.mov", "-c:v prores_ks -profile:v 4444 -pix_fmt yuv444p10le", StreamAlpha::kNone},
        {"opaque-png.mov", "-c:v png -pix_fmt rgb24", StreamAlpha::kNone},
        {"opaque-h264.mp4", "-c:v libx264", StreamAlpha::kNone},
    });
}

// ffmpeg 5's "rotate" tag is the counter-clockwise angle of the matrix it
// writes; its players turn the picture by that matrix. Its remux writes
// square pixels ("pasp" 1:1) where the first file said nothing; the
// container's aspect stands before the stream's, as this remux writes
// "pasp" 1:1 over a stream that says 64:45.
const ShapeCase kShapes[] = {
    {"ffmpeg-64-45.mp4",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 -aspect 16:9 {}", 720, 576, 64,
     45, Turn::kNone},
    {"ffmpeg-8-9.mov",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x480 -frames:v 2 -c:v libx264 -aspect 4:3 {}", 720, 480, 8,
     9, Turn::kNone},
    {"stream-64-45-pasp-1-1.mp4",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 {}.mkv && "
     "ffmpeg -v error -y -nostdin -i {}.mkv -c copy -bsf:v h264_metadata=sample_aspect_ratio=64/45 {}",
     720, 576, 1, 1, Turn::kNone},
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
};

INSTANTIATE_TEST_SUITE_P(Iso, ShapeFile, testing::ValuesIn(kShapes), FileTestName<ShapeCase>);

// Where an ISO file with sound and picture is cut: what an interrupted
// download leaves. Cut short while a track lacks its first sample.
TEST(IsoFile, TellsAFileCutShort)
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

TEST(ColrBox, NclxGivesMatrixAndRangeNclcTheMatrix)
{
    struct Case {
        Bytes box;
        std::optional<YuvMatrix> matrix;
        std::optional<bool> fullRange;
    };

    const Case cases[] = {
        {{'n', 'c', 'l', 'x', 0, 1, 0, 1, 0, 1, 0x00}, YuvMatrix::kBt709, false},
        {{'n', 'c', 'l', 'x', 0, 6, 0, 6, 0, 6, 0x80}, YuvMatrix::kBt601, true},
        {{'n', 'c', 'l', 'x', 0, 9, 0, 16, 0, 9, 0x00}, YuvMatrix::kBt2020, false},
        {{'n', 'c', 'l', 'x', 0, 2, 0, 2, 0, 2, 0x80}, std::nullopt, true},
        {{'n', 'c', 'l', 'c', 0, 1, 0, 1, 0, 1}, YuvMatrix::kBt709, std::nullopt},
        {{'n', 'c', 'l', 'c', 0, 6, 0, 6, 0, 5}, YuvMatrix::kBt601, std::nullopt},
        {{'p', 'r', 'o', 'f', 0, 0, 0, 0, 0, 0, 0}, std::nullopt, std::nullopt},
        {{'n', 'c', 'l', 'x', 0, 1, 0, 1, 0}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto copy = Exact(c.box);
        const StreamColour colour = ColourFromColrBox(copy.get(), c.box.size());
        EXPECT_EQ(colour.matrix, c.matrix) << std::string(c.box.begin(), c.box.begin() + 4);
        EXPECT_EQ(colour.fullRange, c.fullRange) << std::string(c.box.begin(), c.box.begin() + 4);
    }
    const StreamColour none = ColourFromColrBox(nullptr, 11);
    EXPECT_FALSE(none.matrix || none.fullRange);
}

}  // namespace

// Where an ISO file's tracks start to be presented, by their edit lists, and
// a fragmented file's length, against what ffmpeg's muxer wrote: H.264 with
// B-frames starts two frames into its media, AAC after its encoder's delay
// (1024 samples), a cut made without re-encoding where the cut falls, and a
// fragmented file whose index says no length ends with its last fragment.
TEST(IsoFile, TellsEditStartsAndFragmentedLengths)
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
TEST(IsoFile, TellsVideoTheDemuxerTakesForAPreview)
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
