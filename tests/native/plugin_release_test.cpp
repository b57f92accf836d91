// The release of a GStreamer plugin, read beside its package's name in the
// plugin's file: strings laid out as compilers leave them, and the libav
// plugins of the two GStreamers the test bed runs.
#include "media/plugin_release.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Strings as a file holds them, each ending in a NUL.
Bytes Strings(const std::vector<std::string>& strings)
{
    Bytes bytes = {0};
    for (const std::string& text : strings) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    return bytes;
}

std::string Text(const PluginRelease& release)
{
    return std::to_string(release.major) + "." + std::to_string(release.minor) + "." + std::to_string(release.micro);
}

TEST(ReleaseBesidePackage, ReadsTheReleaseNextToThePackage)
{
    const std::string padding(100, 'x');

    struct {
        const char* what;
        Bytes bytes;
        const char* release;
    } const cases[] = {
        {"after the licence", Strings({"gst-libav", "LGPL", "1.26.2"}), "1.26.2"},
        {"before the name", Strings({"1.22.0", "libav", "gst-libav"}), "1.22.0"},
        {"two digits each", Strings({"gst-libav", "10.12.99"}), "10.12.99"},
        {"the name twice, one release", Strings({"gst-libav", "1.24.1", padding, "gst-libav"}), "1.24.1"},
        {"no release", Strings({"gst-libav", "LGPL", "libav"}), "0.0.0"},
        {"two releases", Strings({"1.22.0", "gst-libav", "1.26.2"}), "0.0.0"},
        {"a release too far", Strings({"gst-libav", padding, "1.26.2"}), "0.0.0"},
        {"the name inside another", Strings({"gst-libav-extra", "1.26.2"}), "0.0.0"},
        {"not a release", Strings({"gst-libav", "1.26", "1.2.3.4", "v1.2.3", "1.2.3a", "0.9.1", "1.2345.1"}), "0.0.0"},
        {"nothing", Bytes{}, "0.0.0"},
    };

    for (const auto& c : cases)
        EXPECT_EQ(Text(ReleaseBesidePackage(c.bytes.data(), c.bytes.size(), "gst-libav")), c.release) << c.what;
}

// The plugins themselves, where the machine has them: Debian 12's (1.22)
// and the Debian 13 folder's that Wine 10 runs in (1.26), whichever point
// release the distribution has now.
TEST(ReleaseBesidePackage, ReadsTheInstalledLibavPlugins)
{
    const struct {
        const char* path;
        const char* release;
    } plugins[] = {
        {"/usr/lib/i386-linux-gnu/gstreamer-1.0/libgstlibav.so", "1.22."},
        {"/var/lib/velmora/trixie/usr/lib/i386-linux-gnu/gstreamer-1.0/libgstlibav.so", "1.26."},
    };

    int read = 0;
    for (const auto& plugin : plugins) {
        std::ifstream file(plugin.path, std::ios::binary);
        if (!file) continue;
        const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string release = Text(ReleaseBesidePackage(bytes.data(), bytes.size(), "gst-libav"));
        EXPECT_EQ(release.rfind(plugin.release, 0), 0u) << plugin.path << ": " << release;
        read++;
    }
    if (read == 0) GTEST_SKIP() << "no libav plugin installed";
}

}  // namespace
