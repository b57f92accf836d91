#include "media_file_check.h"

#include <windows.h>

#include <algorithm>

#include "platform.h"
#include "scoped_handle.h"

namespace {

constexpr int kFirstWineWithTheDecoderFault = 9;
constexpr int kLastWineWithTheAlphaDecoderFault = 8;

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
    if (WineMajorVersion() >= kFirstWineWithTheDecoderFault &&
        std::any_of(header.videoStreams.begin(), header.videoStreams.end(), HasPaddedCodedWidth))
        return MediaFileRisk::kDecoderFault;
    return MediaFileRisk::kNone;
}
