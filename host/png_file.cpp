/*
 * Writes an RGBA image as an uncompressed PNG file. WritePng builds the whole file in memory with
 * Bytes: the signature, then IHDR, IDAT and IEND chunks, each framed by Chunk with its length and
 * a CRC-32 over type and body. ImageData turns the rows into scanlines inside a zlib stream of
 * stored deflate blocks, closed by an Adler-32 of the scanlines. The file is opened only once its
 * bytes are complete, and a failed write removes it and fills problem.
 */
#include "png_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The pixels go into deflate's stored blocks: no compression, but any PNG
// reader opens the file, and the host needs no zlib.
constexpr size_t kStoredBlockMax = 65535;
constexpr size_t kChunkTypeBytes = 4;  // such as "IHDR"
constexpr size_t kRgbaBytes = 4;       // a pixel, 8 bits a channel

// A growing byte buffer: big-endian writes serve PNG's length, size and checksum fields,
// little-endian ones the stored blocks' lengths.
class Bytes {
public:
    void Byte(uint8_t value) { data.push_back(value); }

    void Append(const uint8_t* bytes, size_t count) { data.insert(data.end(), bytes, bytes + count); }

    void BigEndian32(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8) Byte(static_cast<uint8_t>(value >> shift));
    }

    void LittleEndian16(uint16_t value)
    {
        Byte(static_cast<uint8_t>(value));
        Byte(static_cast<uint8_t>(value >> 8));
    }

    std::vector<uint8_t> data;
};

uint32_t Crc32(const uint8_t* bytes, size_t count)
{
    // Built once, on the first call, and shared by every later call.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; i++) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Adler-32 over the data in runs short enough that the sums cannot overflow.
uint32_t Adler32(const std::vector<uint8_t>& bytes)
{
    constexpr uint32_t kModulus = 65521;
    constexpr size_t kRun = 5552;
    uint32_t a = 1, b = 0;
    for (size_t start = 0; start < bytes.size(); start += kRun) {
        size_t end = start + kRun < bytes.size() ? start + kRun : bytes.size();
        for (size_t i = start; i < end; i++) {
            a += bytes[i];
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    // Empty input gives 1, since a starts at 1 and b at 0.
    return (b << 16) | a;
}

void Chunk(Bytes& file, const char* type, const std::vector<uint8_t>& body)
{
    file.BigEndian32(static_cast<uint32_t>(body.size()));
    // The CRC covers the type and body but not the length, so it starts after the length's four
    // bytes.
    size_t typeStart = file.data.size();
    file.Append(reinterpret_cast<const uint8_t*>(type), kChunkTypeBytes);
    file.Append(body.data(), body.size());
    file.BigEndian32(Crc32(file.data.data() + typeStart, kChunkTypeBytes + body.size()));
}

// A zlib stream of the scanlines, each led by filter type 0 (none).
std::vector<uint8_t> ImageData(const unsigned char* rgba, int width, int height, size_t stride)
{
    const size_t rowBytes = static_cast<size_t>(width) * kRgbaBytes;
    std::vector<uint8_t> raw;
    // Each row is its pixels plus one filter byte: a width of 10 gives 41 bytes a row.
    raw.reserve((rowBytes + 1) * height);
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        // stride lets source rows be longer than their pixels; only the first width times 4 bytes
        // of each are taken.
        const unsigned char* row = rgba + static_cast<size_t>(y) * stride;
        raw.insert(raw.end(), row, row + rowBytes);
    }

    Bytes stream;
    stream.Byte(0x78);  // deflate, 32 KiB window
    stream.Byte(0x01);  // no preset dictionary; header check: 0x7801 % 31 == 0
    size_t offset = 0;
    // A do-while, so empty scanlines (height 0) still give one final, empty block. 70000 bytes
    // give a block of 65535, not final, then a final one of 4465.
    do {
        size_t length = raw.size() - offset < kStoredBlockMax ? raw.size() - offset : kStoredBlockMax;
        bool last = offset + length == raw.size();
        stream.Byte(last ? 1 : 0);  // BFINAL, BTYPE 00: stored
        stream.LittleEndian16(static_cast<uint16_t>(length));
        // The stored block's length is followed by its ones' complement, as deflate requires.
        stream.LittleEndian16(static_cast<uint16_t>(~length));
        stream.Append(raw.data() + offset, length);
        offset += length;
    } while (offset < raw.size());
    stream.BigEndian32(Adler32(raw));
    return stream.data;
}

}  // namespace

bool WritePng(const std::string& path, const unsigned char* rgba, int width, int height, size_t stride,
              std::string& problem)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes file;
    file.Append(kSignature, sizeof kSignature);

    Bytes header;
    header.BigEndian32(static_cast<uint32_t>(width));
    header.BigEndian32(static_cast<uint32_t>(height));
    header.Byte(8);  // bits per channel
    header.Byte(6);  // colour type: RGBA
    header.Byte(0);  // compression: deflate
    header.Byte(0);  // filter method: adaptive
    header.Byte(0);  // not interlaced
    Chunk(file, "IHDR", header.data);
    Chunk(file, "IDAT", ImageData(rgba, width, height, stride));
    Chunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        problem = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(file.data.data(), 1, file.data.size(), out) == file.data.size();
    // errno is taken before fclose, which may change it.
    int error = errno;
    // A failed close counts only when the write succeeded, so the first error is the one reported.
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        problem = "cannot write " + path + ": " + std::strerror(error);
        // No partial file is left behind.
        std::remove(path.c_str());
    }
    return written;
}
