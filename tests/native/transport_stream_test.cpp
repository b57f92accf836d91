// The detection of MPEG transport streams.
#include <gtest/gtest.h>

#include "media_files.h"

namespace {

// MPEG transport streams, with and without a time code before each packet;
// other files are none, even one that starts with the sync byte.
TEST(TransportStream, TellsAnMpegTransportStream)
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

}  // namespace
