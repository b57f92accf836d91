// The Matroska reader (MKV, WebM): files that ffmpeg's and GStreamer's
// muxers write, and their pixel width changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_files.h"

namespace {

const FileCase kFiles[] = {
    {"h264-322x240.mkv", "322x240", "-c:v libx264", VideoCodec::kH264, true},
    {"h264-720x576.mkv", "720x576", "-c:v libx264", VideoCodec::kH264, false},
    // Pixels 64:45: a display size.
    {"h264-720x576-64-45.mkv", "720x576", "-c:v libx264 -aspect 16:9", VideoCodec::kH264, false},
    {"hevc-322x240.mkv", "322x240", "-c:v libx265 -x265-params log-level=error", VideoCodec::kHevc, true},
    {"vp8-322x240.webm", "322x240", "-c:v libvpx", VideoCodec::kOther, false},
};

INSTANTIATE_TEST_SUITE_P(Matroska, ProbeFile, testing::ValuesIn(kFiles), FileTestName<FileCase>);

// The width safety does not trust the container: a Matroska file whose pixel
// width says 864 over an 854-wide H.264 stream is padded.
TEST(MatroskaFile, JudgesTheWidthByTheStreamsOwnParameterSet)
{
    if (!Make("h264-854x480-told.mkv", "854x480", "-c:v libx264")) GTEST_SKIP() << "ffmpeg could not make the file";
    // Matroska's PixelWidth (0xB0) of 854 is two bytes: 0x82 0x03 0x56.
    const auto pixelWidth = [&](Bytes bytes, uint16_t width) {
        const size_t field = Find(bytes, std::string("\xB0\x82\x03\x56", 4)) + 2;
        bytes[field] = uint8_t(width >> 8);
        bytes[field + 1] = uint8_t(width);
        return bytes;
    };
    ExpectWidths(
        {{"the Matroska file saying 864", pixelWidth(Load("h264-854x480-told.mkv"), 864), VideoCodec::kH264, true}});
    // Files as muxers write them: the parameter set confirms the width, its
    // cropping (H.264) or conformance window (HEVC) taken off.
    if (!Make("hevc-322x240-told.mkv", "322x240", "-c:v libx265 -x265-params log-level=error"))
        GTEST_SKIP() << "ffmpeg could not make the HEVC file";
    ExpectWidthsConfirmed({"h264-854x480-told.mkv", "hevc-322x240-told.mkv"});
}

// Colour tags in the parameter sets and Matroska's own Colour element, and
// JPEG's full range.
const ColourCase kColours[] = {
    {"bt709-pc.mkv", "-pix_fmt yuv420p -c:v libx264 -colorspace bt709 -color_range pc", YuvMatrix::kBt709, true, false},
    // VP8 carries no matrix; Matroska's own Colour element does.
    {"bt709-vp8.webm", "-c:v libvpx -colorspace bt709 -color_range tv", YuvMatrix::kBt709, false, false},
    {"mjpeg.mkv", "-c:v mjpeg", YuvMatrix::kBt601, true, false},
};

INSTANTIATE_TEST_SUITE_P(Matroska, ColourFile, testing::ValuesIn(kColours), FileTestName<ColourCase>);

// Alpha beside the picture in WebM and Matroska (AlphaMode, VP8 and VP9
// only); the same codec without alpha.
TEST(MatroskaFile, TellsWhereTheAlphaIs)
{
    ExpectAlpha({
        {"alpha-vp9.webm", "-c:v libvpx-vp9 -pix_fmt yuva420p", StreamAlpha::kBesidePicture},
        {"alpha-vp8.webm", "-c:v libvpx -pix_fmt yuva420p -auto-alt-ref 0", StreamAlpha::kBesidePicture},
        {"alpha-vp9.mkv", "-c:v libvpx-vp9 -pix_fmt yuva420p", StreamAlpha::kBesidePicture},
        {"opaque-vp9.webm", "-c:v libvpx-vp9 -pix_fmt yuv420p", StreamAlpha::kNone},
    });
}

// The display size against the pixel size; without one, the H.264 stream's
// own aspect (x264 states square pixels).
const ShapeCase kShapes[] = {
    {"ffmpeg-64-45.mkv",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 -aspect 16:9 {}", 720, 576, 64,
     45, Turn::kNone},
    {"ffmpeg-square.mkv", "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=320x240 -frames:v 2 -c:v libx264 {}", 320,
     240, 1, 1, Turn::kNone},
    {"ffmpeg-unsaid.mkv", "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=320x240 -frames:v 2 -c:v mpeg4 {}", 320,
     240, 0, 0, Turn::kNone},
    {"stream-64-45.mkv",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 {}.mkv && "
     "ffmpeg -v error -y -nostdin -i {}.mkv -c copy -bsf:v h264_metadata=sample_aspect_ratio=64/45 {}",
     720, 576, 64, 45, Turn::kNone},
    {"gstreamer-64-45.mkv",
     "gst-launch-1.0 -q videotestsrc num-buffers=2 ! video/x-raw,width=720,height=576,pixel-aspect-ratio=64/45 ! "
     "x264enc ! h264parse ! matroskamux ! filesink location={}",
     720, 576, 64, 45, Turn::kNone},
};

INSTANTIATE_TEST_SUITE_P(Matroska, ShapeFile, testing::ValuesIn(kShapes), FileTestName<ShapeCase>);

}  // namespace
