/*
 * Decides whether an ISO media file was cut short by walking its top-level boxes straight from
 * disk until it reaches "moov", then reading that box whole into memory and checking each "trak"
 * inside it. Big32 and Big64 decode the big-endian box fields, FindChild and FindPath walk nested
 * boxes within the in-memory index, and FirstSampleEnd works out where a track's first sample ends
 * from its handler, sample-size and chunk-offset tables. The file counts as cut when a top-level
 * box (moov included) runs past the file's end, when the walk runs out of boxes after the first
 * without finding moov, or when a video or sound track's first sample ends beyond the file.
 */
#include "cut_media.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "scoped_handle.h"

namespace {

// Larger indexes (hours of video have a few MiB) are not read: not judged.
constexpr uint64_t kLargestIndexBytes = uint64_t{64} << 20;

// Every ISO box field is big-endian: bytes 00 00 01 00 give 256.
uint32_t Big32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

uint64_t Big64(const uint8_t* bytes)
{
    return uint64_t{Big32(bytes)} << 32 | Big32(bytes + 4);
}

bool IsType(const uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// A short read counts as failure, so a header cut off by the end of the file reads as unreadable
// rather than as partial data.
bool ReadAt(HANDLE file, uint64_t offset, void* data, DWORD bytes)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ReadFile(file, data, bytes, &read, nullptr) &&
           read == bytes;
}

// One box inside a parent held in memory: [begin, end) is its payload.
struct Box {
    const uint8_t* type;
    const uint8_t* begin;
    const uint8_t* end;
};

// The first child box of that type in [begin, end), if any is whole.
bool FindChild(const uint8_t* begin, const uint8_t* end, const char* type, Box& found)
{
    // Each pass needs at least the 8-byte size-and-type header.
    while (end - begin >= 8) {
        uint64_t size = Big32(begin);
        size_t header = 8;
        // Size 1 means a 64-bit size follows the type, for a 16-byte header. If fewer than 16
        // bytes remain, size stays 1 and the check below rejects it, since 1 is less than 8. Size
        // 0 means the box runs to the parent's end.
        if (size == 1 && end - begin >= 16) {
            size = Big64(begin + 8);
            header = 16;
        } else if (size == 0) {
            size = static_cast<uint64_t>(end - begin);
        }
        // A box smaller than its own header, or one reaching outside the parent, ends the search
        // with no result rather than being skipped.
        if (size < header || size > static_cast<uint64_t>(end - begin)) return false;
        if (IsType(begin + 4, type)) {
            found = {begin + 4, begin + header, begin + size};
            return true;
        }
        // size is at least the header here, so the walk always moves forward.
        begin += size;
    }
    return false;
}

// Each search is confined to the payload of the box found one level up. FindChild writes box only
// on success, so on failure found is left untouched.
bool FindPath(Box box, std::initializer_list<const char*> path, Box& found)
{
    for (const char* type : path)
        if (!FindChild(box.begin, box.end, type, box)) return false;
    found = box;
    return true;
}

// Where the track's first sample ends in the file, or 0 when the track has
// no sample or its tables cannot be read.
uint64_t FirstSampleEnd(const Box& track)
{
    Box handler, sizes, chunks;
    // The hdlr payload holds version and flags, 4 reserved bytes, then the handler type at offset
    // 8, hence the 12-byte minimum.
    if (!FindPath(track, {"mdia", "hdlr"}, handler) || handler.end - handler.begin < 12) return 0;
    // Tracks of other kinds (text, timecodes) are not decoded into a stream.
    if (!IsType(handler.begin + 8, "vide") && !IsType(handler.begin + 8, "soun")) return 0;
    if (!FindPath(track, {"mdia", "minf", "stbl", "stsz"}, sizes) || sizes.end - sizes.begin < 12) return 0;
    // After version and flags come a size shared by all samples and the sample count. A shared
    // size of 0 means each sample's size is listed, the first at offset 12.
    const uint32_t commonSize = Big32(sizes.begin + 4);
    const uint32_t samples = Big32(sizes.begin + 8);
    if (samples == 0) return 0;
    uint64_t firstSize = commonSize;
    if (commonSize == 0) {
        if (sizes.end - sizes.begin < 16) return 0;
        firstSize = Big32(sizes.begin + 12);
    }
    uint64_t firstChunk = 0;
    // The first entry of the 32-bit stco table, or failing that the 64-bit co64 table, is where
    // the first chunk and so the first sample begins. A track with neither table, or with an empty
    // one, gives 0, which never counts as cut.
    if (FindPath(track, {"mdia", "minf", "stbl", "stco"}, chunks) && chunks.end - chunks.begin >= 12 &&
        Big32(chunks.begin + 4) > 0)
        firstChunk = Big32(chunks.begin + 8);
    else if (FindPath(track, {"mdia", "minf", "stbl", "co64"}, chunks) && chunks.end - chunks.begin >= 16 &&
             Big32(chunks.begin + 4) > 0)
        firstChunk = Big64(chunks.begin + 8);
    else
        return 0;
    // For example, a first chunk at 48 holding a 1000-byte first sample gives 1048, so a file of
    // 1047 bytes is cut short.
    return firstChunk + firstSize;
}

bool IndexCutShort(const std::vector<uint8_t>& index, uint64_t fileBytes)
{
    const Box moov = {nullptr, index.data(), index.data() + index.size()};
    for (const uint8_t* at = moov.begin;;) {
        Box track;
        // Each trak is sought from where the previous one ended. Running out of boxes, or a
        // malformed box, ends the check with false.
        if (!FindChild(at, moov.end, "trak", track)) return false;
        if (FirstSampleEnd(track) > fileBytes) return true;
        at = track.end;
    }
}

}  // namespace

bool IsCutShortIsoFile(const wchar_t* path)
{
    // Sharing write and delete lets a file that is still being written or downloaded be opened.
    ScopedKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER fileSize;
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &fileSize))
        return false;
    const uint64_t fileBytes = static_cast<uint64_t>(fileSize.QuadPart);

    // The top-level boxes, up to the index.
    for (uint64_t offset = 0;;) {
        uint8_t header[16];
        // offset never passes fileBytes, because it only advances past whole boxes, so this
        // subtraction cannot wrap. If the walk ends after at least one box with no moov, the file
        // was cut before its index. An empty or unreadable start is not judged.
        if (fileBytes - offset < 8 || !ReadAt(file.get(), offset, header, 8)) return offset > 0;  // no index
        const uint8_t* type = header + 4;
        // Only a file that starts with an ftyp box is treated as an ISO file.
        if (offset == 0 && !IsType(type, "ftyp")) return false;
        uint64_t size = Big32(header);
        uint64_t headerBytes = 8;
        if (size == 1) {
            if (fileBytes - offset < 16 || !ReadAt(file.get(), offset + 8, header + 8, 8)) return true;
            size = Big64(header + 8);
            headerBytes = 16;
        } else if (size == 0) {
            size = fileBytes - offset;
        }
        if (size < headerBytes) return false;  // not an ISO file after all
        const bool whole = size <= fileBytes - offset;
        if (IsType(type, "moov")) {
            if (!whole) return true;
            // An index above 64 MiB is not read and counts as not cut.
            if (size - headerBytes > kLargestIndexBytes) return false;
            std::vector<uint8_t> index;
            try {
                index.resize(static_cast<size_t>(size - headerBytes));
            } catch (const std::bad_alloc&) {
                // A failed allocation also counts as not cut.
                return false;
            }
            // The 64 MiB cap keeps the size within a DWORD.
            if (!ReadAt(file.get(), offset + headerBytes, index.data(), static_cast<DWORD>(index.size()))) return false;
            return IndexCutShort(index, fileBytes);
        }
        if (!whole) return true;  // cut before its index
        offset += size;
    }
}
