#include "media_file_check.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "media/plugin_release.h"
#include "platform.h"
#include "scoped_handle.h"

namespace {

constexpr int kLastWineWithTheAlphaDecoderFault = 8;

// The GStreamer libav plugin whose video decoder sizes one picture pool from
// two threads: 1.24 and later, as far as any was measured.
constexpr int kFaultyLibavMajor = 1;
constexpr int kFaultyLibavMinor = 24;

// Where Linux systems keep the plugin that Wine's GStreamer loads, 32-bit and
// 64-bit (Wine's newer WoW64 mode decodes in a 64-bit process), as Wine's Z:
// drive shows the Unix tree.
const wchar_t* const kLibavPlugins[] = {
    L"Z:\\usr\\lib\\i386-linux-gnu\\gstreamer-1.0\\libgstlibav.so",
    L"Z:\\usr\\lib\\x86_64-linux-gnu\\gstreamer-1.0\\libgstlibav.so",
    L"Z:\\usr\\lib32\\gstreamer-1.0\\libgstlibav.so",
    L"Z:\\usr\\lib\\gstreamer-1.0\\libgstlibav.so",
    L"Z:\\usr\\lib64\\gstreamer-1.0\\libgstlibav.so",
};
constexpr LONGLONG kMaxPluginBytes = 16 << 20;

enum class FileRead { kMissing, kRead, kFailed };

FileRead ReadWholeFile(const wchar_t* path, std::vector<uint8_t>* bytes)
{
    ScopedKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::kMissing : FileRead::kFailed;
    }
    LARGE_INTEGER size;
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
        size.QuadPart > kMaxPluginBytes)
        return FileRead::kFailed;
    try {
        bytes->resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return FileRead::kFailed;
    }
    DWORD done = 0;
    return ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &done, nullptr) &&
                   done == bytes->size()
               ? FileRead::kRead
               : FileRead::kFailed;
}

// Whether the libav plugins on the system include one with the pool fault:
// any whose release is 1.24 or later, or cannot be read, or none found at
// all (a system laid out otherwise). Read once, a few hundred KiB a file.
bool LibavDecoderFaulty()
{
    static const bool faulty = [] {
        bool found = false;
        for (const wchar_t* path : kLibavPlugins) {
            std::vector<uint8_t> bytes;
            const FileRead read = ReadWholeFile(path, &bytes);
            if (read == FileRead::kMissing) continue;
            found = true;
            const PluginRelease release = read == FileRead::kRead
                                              ? ReleaseBesidePackage(bytes.data(), bytes.size(), "gst-libav")
                                              : PluginRelease{};
            char line[160];
            std::snprintf(line, sizeof line, "velmora: libav plugin %ls: release %d.%d.%d\n", path, release.major,
                          release.minor, release.micro);
            OutputDebugStringA(line);
            if (!release.Known() || release.AtLeast(kFaultyLibavMajor, kFaultyLibavMinor)) return true;
        }
        return !found;
    }();
    return faulty;
}

bool HasAlphaBesidePicture(const VideoStream& stream)
{
    return stream.alpha == StreamAlpha::kBesidePicture;
}

}  // namespace

MediaHeader ReadMediaFileHeader(const wchar_t* path)
{
    ScopedKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)) return {};
    const ByteReader read = [&](uint64_t offset, void* buffer, size_t count) -> size_t {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(count, MAXDWORD));
        return ReadFile(file.get(), buffer, asked, &done, &at) ? done : 0;
    };
    return ReadMediaHeader(read, static_cast<uint64_t>(size.QuadPart));
}

MediaFileRisk RiskOfOpening(const MediaHeader& header)
{
    if (header.cutShort) return MediaFileRisk::kCutShort;
    if (header.zeroFilled) return MediaFileRisk::kZeroFilled;
    if (header.transportStream && RunningOnWine()) return MediaFileRisk::kTransportStream;
    if (RunningOnWine() && WineMajorVersion() <= kLastWineWithTheAlphaDecoderFault &&
        std::any_of(header.videoStreams.begin(), header.videoStreams.end(), HasAlphaBesidePicture))
        return MediaFileRisk::kAlphaDecoderFault;
    if (RunningOnWine() && std::any_of(header.videoStreams.begin(), header.videoStreams.end(), HasPaddedCodedWidth) &&
        LibavDecoderFaulty())
        return MediaFileRisk::kDecoderFault;
    return MediaFileRisk::kNone;
}
