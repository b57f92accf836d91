// The AVI reader: files that ffmpeg's and GStreamer's muxers write, and a
// file cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_files.h"

namespace {

const FileCase kFiles[] = {
    // Pixels 64:45: AVI's video properties.
    {"mpeg4-720x576-64-45.avi", "720x576", "-c:v mpeg4 -aspect 16:9", VideoCodec::kOther, false},
    {"xvid-720x576-64-45.avi", "720x576", "-c:v mpeg4 -vtag XVID -aspect 16:9", VideoCodec::kOther, false},
    {"mjpeg-322x240.avi", "322x240", "-c:v mjpeg", VideoCodec::kOther, false},
    {"bgr-322x240.avi", "322x240", "-c:v rawvideo -pix_fmt bgr24", VideoCodec::kOther, false},
    // A sound track beside the picture is not a video stream.
    {"h264-mp3-322x240.avi", "322x240", "-f lavfi -i sine -shortest -c:v libx264 -c:a libmp3lame", VideoCodec::kH264,
     true},
    {"mpeg4-322x240.avi", "322x240", "-c:v mpeg4", VideoCodec::kOther, false},
    {"rgb-322x240.avi", "322x240", "-c:v rawvideo -pix_fmt bgr24", VideoCodec::kOther, false},
};

INSTANTIATE_TEST_SUITE_P(Avi, ProbeFile, testing::ValuesIn(kFiles), FileTestName<FileCase>);

// JPEG's full range, and sources coded as RGB.
const ColourCase kColours[] = {
    {"mjpeg.avi", "-c:v mjpeg", YuvMatrix::kBt601, true, false},
    {"bgr.avi", "-c:v rawvideo -pix_fmt bgr24", std::nullopt, std::nullopt, true},
    {"mpeg4.avi", "-c:v mpeg4", std::nullopt, std::nullopt, false},
};

INSTANTIATE_TEST_SUITE_P(Avi, ColourFile, testing::ValuesIn(kColours), FileTestName<ColourCase>);

// AVI's video properties (OpenDML "vprp"): the frame's aspect. Xvid without
// "vprp", as older muxers wrote it: the aspect stands in the video object
// layer header of the stream's first chunk.
const ShapeCase kShapes[] = {
    {"ffmpeg-64-45.avi",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v mpeg4 -aspect 16:9 {}", 720, 576, 64,
     45, Turn::kNone},
    {"xvid-64-45.avi",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v mpeg4 -vtag XVID -aspect 16:9 {} && "
     "perl -0777 -pi -e 's/vprp/JUNK/' {}",
     720, 576, 64, 45, Turn::kNone},
    {"ffmpeg-8-9.avi",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x480 -frames:v 2 -c:v mpeg4 -aspect 4:3 {}", 720, 480, 8, 9,
     Turn::kNone},
    {"gstreamer-64-45.avi",
     "gst-launch-1.0 -q videotestsrc num-buffers=2 ! video/x-raw,width=720,height=576,pixel-aspect-ratio=64/45 ! "
     "avenc_mpeg4 ! avimux ! filesink location={}",
     720, 576, 64, 45, Turn::kNone},
};

INSTANTIATE_TEST_SUITE_P(Avi, ShapeFile, testing::ValuesIn(kShapes), FileTestName<ShapeCase>);

// An AVI file cut short (an interrupted download) still names its stream.
TEST(AviFile, ReadsAFileCutShort)
{
    if (!Make("cut.avi", "322x240", "-c:v libx264", 50)) GTEST_SKIP() << "ffmpeg could not make cut.avi";
    Bytes bytes = Load("cut.avi");
    bytes.resize(bytes.size() / 2);
    const MediaHeader header = Read(bytes);
    ASSERT_EQ(header.videoStreams.size(), 1u);
    EXPECT_TRUE(HasPaddedCodedWidth(header.videoStreams[0]));
}

// Sound alone is no video stream.
TEST(AviFile, GivesNoStreamForSound)
{
    if (!Make("mp3.avi", "320x240", "-f lavfi -i sine -map 1:a -t 1 -c:a libmp3lame", 10))
        GTEST_SKIP() << "ffmpeg could not make mp3.avi";
    EXPECT_TRUE(Read(Load("mp3.avi")).videoStreams.empty());
}

}  // namespace
