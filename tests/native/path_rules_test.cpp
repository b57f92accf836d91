// Which paths RenderFile refuses as devices: the reserved names in every
// spelling Windows opens as the device, the device namespaces, and the file
// names that only look alike.
#include <gtest/gtest.h>

#include "path_rules.h"

namespace {

// Pairs a path with whether IsDevicePath must take it for a device.
struct Case {
    const char* path;
    bool device;
};

const Case kCases[] = {
    {"COM1", true},
    {"com9", true},
    {"AUX", true},
    {"con", true},
    {"PRN", true},
    {"nul", true},
    {"LPT1", true},
    {"lpt9", true},
    {"CONIN$", true},
    {"conout$", true},
    {"COM1.avi", true},
    {"nul.tar.gz", true},
    {"C:\\media\\aux.mp4", true},
    {"Z:/media/Con.mkv", true},
    {"media\\LPT3", true},
    {"C:COM1", true},
    {"COM1:", true},
    {"C:\\media\\COM2:", true},
    {"COM1 .avi", true},
    {"AUX :stream", true},
    {"\\\\.\\C:\\media\\clip.avi", true},
    {"\\\\.\\pipe\\player", true},
    {"//./COM1", true},
    {"\\??\\C:\\clip.avi", true},
    {"\\\\?\\GLOBALROOT\\Device\\Null", true},
    {"\\\\?\\COM1", true},

    {"\\\\?\\C:\\media\\clip.avi", false},
    {"\\\\?\\UNC\\server\\share\\clip.avi", false},
    {"\\\\server\\share\\clip.avi", false},
    {"COM10", false},
    {"COM0", false},
    {"LPT", false},
    {"console.avi", false},
    {"auxiliary.mp3", false},
    {"C:\\NUL\\clip.avi", false},
    {"C:\\media\\com1x.avi", false},
    {"C:\\media\\clip.avi", false},
    {"clip", false},
    {"", false},
    {"\\", false},
    {"\\\\", false},
    {"\\\\.", false},
    {":", false},
};

TEST(IsDevicePath, TellsDevicesFromFiles)
{
    for (const Case& c : kCases) EXPECT_EQ(IsDevicePath(c.path), c.device) << c.path;
}

TEST(IsDevicePath, NullIsNoDevice)
{
    // A null path must give false rather than fault.
    EXPECT_FALSE(IsDevicePath(nullptr));
}

}  // namespace
