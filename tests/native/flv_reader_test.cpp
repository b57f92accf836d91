// The FLV reader: files that ffmpeg's muxer writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_files.h"

namespace {

// The size from H.264's parameter set, cropped, with scaling matrices, and
// interlaced; pixels 64:45, the H.264 stream's own.
const FileCase kFiles[] = {
    {"h264-720x576-64-45.flv", "720x576", "-c:v libx264 -aspect 16:9", VideoCodec::kH264, false},
    {"h264-aac-322x240.flv", "322x240", "-f lavfi -i sine -shortest -c:v libx264 -c:a aac", VideoCodec::kH264, true},
    {"h264-1916x1080.flv", "1916x1080", "-c:v libx264", VideoCodec::kH264, true},
    {"h264-1280x720-matrices.flv", "1280x720", "-c:v libx264 -x264-params cqm=jvt", VideoCodec::kH264, false},
    {"h264-720x576-interlaced.flv", "720x576", "-c:v libx264 -flags +ildct -pix_fmt yuv422p", VideoCodec::kH264, false},
};

INSTANTIATE_TEST_SUITE_P(Flv, ProbeFile, testing::ValuesIn(kFiles), FileTestName<FileCase>);

// The aspect only the H.264 stream states: FLV has no field for it.
const ShapeCase kShapes[] = {
    {"stream-64-45.flv",
     "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=720x576 -frames:v 2 -c:v libx264 -aspect 16:9 {}", 720, 576, 64,
     45, Turn::kNone},
};

INSTANTIATE_TEST_SUITE_P(Flv, ShapeFile, testing::ValuesIn(kShapes), FileTestName<ShapeCase>);

// FLV video of another codec has no known size; sound is no video stream.
TEST(FlvFile, TellsAFileWithVideo)
{
    struct {
        const char* name;
        const char* options;
        size_t streams;
    } const cases[] = {{"flv1-mp3.flv", "-f lavfi -i sine -shortest -c:v flv -c:a libmp3lame", 1},
                       {"aac.flv", "-f lavfi -i sine -map 1:a -t 1 -c:a aac", 0}};

    for (const auto& c : cases) {
        if (!Make(c.name, "320x240", c.options, 10)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
        const MediaHeader header = Read(Load(c.name));
        ASSERT_EQ(header.videoStreams.size(), c.streams) << c.name;
        if (c.streams) {
            EXPECT_FALSE(HasPaddedCodedWidth(header.videoStreams[0])) << c.name;
        }
    }
}

}  // namespace
