/*
 * Tests the media-name check and the numeric conversions in isolation. A table of names and a
 * sweep over every g_mediaTypes entry show that only the exact, case-sensitive text after the last
 * dot counts. Fixed values and comparisons with the compiler's own conversion pin FileSizeToFloat
 * to round-to-nearest-even, and ElapsedSeconds to ticks divided by frequency, with zero frequency
 * giving zero.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "media_types.h"
#include "number_convert.h"

namespace {

struct NameCase {
    const char* name;
    bool media;
};

// "mp3" with no dot and "a." with nothing after the dot are both false, so a dot followed by an
// exact extension is required.
const NameCase kNames[] = {
    {"song.mp3", true},      {"SONG.MP3", false},  // case matters
    {"clip.tar.ogg", true},                        // only the last dot counts
    {"song.mp3.bak", false}, {".ogg", true},       // FindMedia skips dot-names, not this test
    {"notes", false},        {"readme.txt", false}, {"", false},       {"a.", false},   {"x.flac", true},
    {"x.midi", true},        {"x.ra", true},        {"x.au", true},    {"x.flv", true}, {"x.wav", true},
    {"x.Mp3", false},        {"x.mp", false},       {"x.mp3 ", false}, {"mp3", false},
};

TEST(HasMediaExtension, Table)
{
    for (const NameCase& c : kNames) EXPECT_EQ(HasMediaExtension(c.name), c.media) << '"' << c.name << '"';
}

TEST(HasMediaExtension, EveryEntryExactlyAfterTheLastDot)
{
    for (const auto& type : g_mediaTypes) {
        const std::string extension = type;
        std::string upper = extension;
        // The cast to unsigned char keeps toupper defined for bytes above 127.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(HasMediaExtension(("a." + extension).c_str())) << extension;
        EXPECT_TRUE(HasMediaExtension(("a.b." + extension).c_str())) << extension;
        EXPECT_FALSE(HasMediaExtension(("a." + upper).c_str())) << extension;
        EXPECT_FALSE(HasMediaExtension(("a." + extension + ".x").c_str())) << extension;
        EXPECT_FALSE(HasMediaExtension(("a." + extension + "x").c_str())) << extension;
        EXPECT_FALSE(HasMediaExtension(extension.c_str())) << extension;
    }
}

// Names far longer than MAX_PATH must still give an answer; the second name shows an extension is
// found after a long base.
TEST(HasMediaExtension, LongNameDoesNotOverflow)
{
    std::string name = "a." + std::string(1000, 'x');
    EXPECT_FALSE(HasMediaExtension(name.c_str()));
    std::string longBase = std::string(1000, 'y') + ".ogg";
    EXPECT_TRUE(HasMediaExtension(longBase.c_str()));
}

// A float's 24-bit significand holds every integer up to 2^24 = 16777216 exactly, so these must
// match with no rounding.
TEST(FileSizeToFloat, ExactUpTo2To24)
{
    EXPECT_EQ(FileSizeToFloat(0), 0.0f);
    EXPECT_EQ(FileSizeToFloat(1), 1.0f);
    EXPECT_EQ(FileSizeToFloat(1234567), 1234567.0f);
    EXPECT_EQ(FileSizeToFloat(16777215), 16777215.0f);
    EXPECT_EQ(FileSizeToFloat(16777216), 16777216.0f);
}

// Above 2^24 floats are 2 apart: 16777217 lies midway between 16777216 and 16777218, and 16777219
// midway between 16777218 and 16777220. UINT64_MAX rounds up to 2^64.
TEST(FileSizeToFloat, NearestAbove2To24)
{
    EXPECT_EQ(FileSizeToFloat(16777217), 16777216.0f);  // tie, to even
    EXPECT_EQ(FileSizeToFloat(16777218), 16777218.0f);
    EXPECT_EQ(FileSizeToFloat(16777219), 16777220.0f);  // tie, to even
    EXPECT_EQ(FileSizeToFloat(123456789), 123456792.0f);
    EXPECT_EQ(FileSizeToFloat(0xFFFFFFFFull), 4294967296.0f);
    EXPECT_EQ(FileSizeToFloat(0x100000000ull), 4294967296.0f);  // 4 GiB
    EXPECT_EQ(FileSizeToFloat(5000000000ull), 5000000000.0f);   // above 4 GiB
    EXPECT_EQ(FileSizeToFloat(0x1FFFFFF00000000ull), 144115183814443008.0f);
    EXPECT_EQ(FileSizeToFloat(UINT64_MAX), 18446744073709551616.0f);
}

TEST(FileSizeToFloat, MatchesFloatConversion)
{
    // Natively the compiler's conversion rounds once; the two must agree.
    for (std::uint64_t v = 16777000; v < 16800000; v += 7) EXPECT_EQ(FileSizeToFloat(v), static_cast<float>(v)) << v;
    // v runs 1, 4, 13, 40 and so on, covering every magnitude up to 2^62 in few steps; v != 0
    // guards against wrapping.
    for (std::uint64_t v = 1; v != 0 && v < (std::uint64_t(1) << 62); v = v * 3 + 1)
        EXPECT_EQ(FileSizeToFloat(v), static_cast<float>(v)) << v;
}

// The first argument is ticks and the second the tick frequency; a zero frequency gives 0.
TEST(ElapsedSeconds, Basics)
{
    EXPECT_EQ(ElapsedSeconds(0, 0), 0.0f);
    EXPECT_EQ(ElapsedSeconds(123456789, 0), 0.0f);  // never started
    EXPECT_EQ(ElapsedSeconds(0, 10000000), 0.0f);
    EXPECT_EQ(ElapsedSeconds(10000000, 10000000), 1.0f);
    EXPECT_EQ(ElapsedSeconds(5000000, 10000000), 0.5f);
    EXPECT_FLOAT_EQ(ElapsedSeconds(36000000000ull, 10000000), 3600.0f);
    // One third has no exact float, so the result must be the float nearest to it.
    EXPECT_EQ(ElapsedSeconds(1, 3), static_cast<float>(1.0 / 3.0));
}

}  // namespace
