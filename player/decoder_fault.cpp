/*
 * Predicts whether opening a file would hit the decoder fault described in the header. Below Wine
 * 9 the answer is always false. Otherwise the file is opened for shared reading and its video
 * streams are probed through a read callback; the answer is true if any stream satisfies
 * HasPaddedCodedWidth.
 */
#include "decoder_fault.h"

#include <windows.h>

#include <algorithm>

#include "platform.h"
#include "scoped_handle.h"
#include "stream_probe.h"

namespace {

constexpr int kFirstWineWithTheFault = 9;

}  // namespace

bool DecoderFaultsOn(const wchar_t* path)
{
    if (WineMajorVersion() < kFirstWineWithTheFault) return false;
    ScopedKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    // Only a file on a disk is read; anything else is left to the graph.
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)) return false;
    // Each read carries its offset in an OVERLAPPED, so no seek is needed first. Counts above
    // MAXDWORD are clipped, and a failed read yields 0 bytes.
    const ByteReader read = [&](uint64_t offset, void* buffer, size_t count) -> size_t {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(count, MAXDWORD));
        return ReadFile(file.get(), buffer, asked, &done, &at) ? done : 0;
    };
    const std::vector<VideoStream> streams = ProbeVideoStreams(read, static_cast<uint64_t>(size.QuadPart));
    return std::any_of(streams.begin(), streams.end(), HasPaddedCodedWidth);
}
