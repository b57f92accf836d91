/*
 * Builds the clips the reader tests use and runs the tests that each reader's tables go through.
 * Make and Succeeds run ffmpeg or another command through the shell, writing into one temporary
 * folder that Folder creates on its first call. Load reads a clip back as bytes. Read hands those
 * bytes to ReadMediaHeader through an in-memory reader. Find locates a byte pattern so that a test
 * can alter a field. A global test environment deletes the folder after every test has run.
 */
#include "media_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Removes the folder when the test program ends.
class FolderCleanup : public testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(Folder()); }
};

// Registering the environment during static initialisation gives it to gtest, which calls TearDown
// once after all tests; the constant exists only so that this call runs at load time.
testing::Environment* const kCleanup = testing::AddGlobalTestEnvironment(new FolderCleanup);

}  // namespace

std::string Folder()
{
    // The static is initialised once, so every call returns the same path and all clips of a run
    // share one folder; mkdtemp replaces the six X characters in the pattern in place.
    static const std::string folder = [] {
        char pattern[] = "/tmp/media_header_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

bool Make(const std::string& name, const std::string& size, const std::string& options, int frames)
{
    // For example, Make("a.mp4", "320x240", "-c:v libx264") runs ffmpeg on testsrc=s=320x240:r=25
    // with those options and -frames:v 2 into the folder's a.mp4; -y lets a repeated name be made
    // again.
    const std::string command = "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=" + size + ":r=25 " + options +
                                " -frames:v " + std::to_string(frames) + " " + Folder() + "/" + name;
    return std::system(command.c_str()) == 0;
}

bool Succeeds(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

Bytes Load(const std::string& name)
{
    std::ifstream file(Folder() + "/" + name, std::ios::binary);
    // The whole file, or empty bytes when it cannot be opened.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

MediaHeader Read(const Bytes& bytes)
{
    // Serves reads at any offset, short at the end and 0 past it; with 100 bytes, a read of 8 at
    // offset 96 copies 4.
    const ByteReader read = [&](uint64_t offset, void* buffer, size_t size) -> size_t {
        if (offset >= bytes.size()) return 0;
        const size_t count = std::min<uint64_t>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, count);
        return count;
    };
    return ReadMediaHeader(read, bytes.size());
}

size_t Find(const Bytes& bytes, const std::string& text, size_t from)
{
    const Bytes pattern(text.begin(), text.end());
    // When the text is absent, the expectation fails and the result is bytes.size().
    const auto found = std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(found, bytes.end()) << text;
    return size_t(found - bytes.begin());
}

// Each reader's test instantiates the tests below with its own table.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ProbeFile);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ColourFile);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShapeFile);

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
    // Every length up to 4096, then steps of 257 so that large clips stay quick; the whole length
    // is left out.
    for (size_t length = 0; length < whole.size(); length += length < 4096 ? 1 : 257) {
        const Bytes cut(whole.begin(), whole.begin() + length);
        EXPECT_LE(Read(cut).videoStreams.size(), 1u) << length;
    }
    Bytes damaged = whole;
    for (size_t at = 0; at < std::min<size_t>(whole.size(), 2048); at++) {
        // Each byte of the first 2048 is set to zero, to all ones, and to its top bit flipped,
        // then restored, so each read sees one damaged byte only.
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t(whole[at] ^ 0x80)}) {
            damaged[at] = value;
            Read(damaged);
        }
        damaged[at] = whole[at];
    }
}

TEST_P(ColourFile, TellsTheColourItsMuxerWrote)
{
    const ColourCase& c = GetParam();
    // Every colour clip is made 64x48, which the size checks below expect.
    if (!Make(c.name, "64x48", c.options)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
    const std::vector<VideoStream> streams = Read(Load(c.name)).videoStreams;
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].colour.matrix, c.matrix);
    EXPECT_EQ(streams[0].colour.fullRange, c.fullRange);
    EXPECT_EQ(streams[0].rgb, c.rgb);
    EXPECT_EQ(streams[0].width, 64u);
    EXPECT_EQ(streams[0].height, 48u);
}

TEST_P(ShapeFile, GivesThePixelsAspectAndTheTurn)
{
    const ShapeCase& c = GetParam();
    std::string command = c.command;
    // Each {} becomes the clip's path, so a command's "{}.mp4" names an intermediate file beside
    // it.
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

void ExpectAlpha(const std::vector<AlphaCase>& cases)
{
    for (const AlphaCase& c : cases) {
        // GTEST_SKIP and ASSERT_EQ return from this helper, so the cases after one that is skipped
        // or fails are not checked.
        if (!Make(c.name, "64x48", c.options)) GTEST_SKIP() << "ffmpeg could not make " << c.name;
        const std::vector<VideoStream> streams = Read(Load(c.name)).videoStreams;
        ASSERT_EQ(streams.size(), 1u) << c.name;
        EXPECT_EQ(streams[0].alpha, c.alpha) << c.name;
    }
}

void ExpectWidths(const std::vector<WidthCase>& cases)
{
    for (const WidthCase& c : cases) {
        const std::vector<VideoStream> streams = Read(c.bytes).videoStreams;
        ASSERT_EQ(streams.size(), 1u) << c.what;
        EXPECT_EQ(streams[0].codec, c.codec) << c.what;
        EXPECT_EQ(HasPaddedCodedWidth(streams[0]), c.padded) << c.what;
    }
}

void ExpectWidthsConfirmed(const std::vector<const char*>& names)
{
    for (const char* name : names) {
        const std::vector<VideoStream> streams = Read(Load(name)).videoStreams;
        ASSERT_EQ(streams.size(), 1u) << name;
        // Each listed clip must have its width confirmed by its parameter set.
        EXPECT_FALSE(streams[0].widthUnconfirmed) << name;
    }
}
