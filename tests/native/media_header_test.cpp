// What the header read does before and after the container readers: files
// no reader takes, files of zeros, and the width the decoder works on.
#include "media/media_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_files.h"

namespace {

TEST(ReadMediaHeader, GivesNothingForOtherFiles)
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
