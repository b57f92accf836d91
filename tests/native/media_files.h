// What the tests of the container readers share: clips that ffmpeg (or
// GStreamer) makes in a temporary folder, read as RenderFile reads a file,
// and the tests that each reader's tables of files go through.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_buffers.h"
#include "media/media_header.h"

// The folder the clips are made in, removed when the test program ends.
std::string Folder();

// A clip of a few frames of ffmpeg's test picture, made with the options;
// false where ffmpeg cannot make it (the test is then skipped).
bool Make(const std::string& name, const std::string& size, const std::string& options, int frames = 2);

// Runs a command that makes a file in the folder; false when it fails.
bool Succeeds(const std::string& command);

Bytes Load(const std::string& name);

// The header of a file of these bytes, read as RenderFile reads a file.
MediaHeader Read(const Bytes& bytes);

// Where text first stands in bytes, from `from` on; a failure when nowhere.
size_t Find(const Bytes& bytes, const std::string& text, size_t from = 0);

// A test's name from its file's name.
template <typename Case>
std::string FileTestName(const testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// A file as its muxer wrote it: its one video stream's codec and size, and
// whether the decoder may work on a wider picture. ProbeFile's tests.
struct FileCase {
    const char* name;
    const char* size;
    const char* options;
    VideoCodec codec;
    bool padded;
};

class ProbeFile : public testing::TestWithParam<FileCase> {};

// What a file's container and codec tell of the picture's colour, as the
// muxer wrote them. ColourFile's test.
struct ColourCase {
    const char* name;
    const char* options;
    std::optional<YuvMatrix> matrix;
    std::optional<bool> fullRange;
    bool rgb;
};

class ColourFile : public testing::TestWithParam<ColourCase> {};

// The pixels' aspect and the turn a file states. ShapeFile's test.
struct ShapeCase {
    const char* name;
    // Makes the file; {} is the file's path (a remux reads {}.mp4 first).
    const char* command;
    uint32_t width, height, aspectX, aspectY;
    Turn turn;
};

class ShapeFile : public testing::TestWithParam<ShapeCase> {};

// Where a file's stream keeps its alpha.
struct AlphaCase {
    const char* name;
    const char* options;
    StreamAlpha alpha;
};

void ExpectAlpha(const std::vector<AlphaCase>& cases);

// A file changed as the width tests change it, and what the header then
// says of its one stream.
struct WidthCase {
    const char* what;
    Bytes bytes;
    VideoCodec codec;
    bool padded;
};

void ExpectWidths(const std::vector<WidthCase>& cases);

// Files as muxers write them: each stream's parameter set confirms its width.
void ExpectWidthsConfirmed(const std::vector<const char*>& names);
