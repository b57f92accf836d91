/*
 * Reads ISO boxes within their parent's bounds, spending the walker's budget on each, and turns
 * header times into 100 ns units without overflow. FindBox steps through sibling boxes with
 * ReadBox, and ReadHeaderTimes reads 32- or 64-bit fields by the box's version.
 */
#include "iso_boxes.h"

namespace media {

bool ReadBox(Walker& walker, uint64_t offset, uint64_t limit, Box* box)
{
    uint8_t header[16];
    if (!walker.Spend() || offset > limit || limit - offset < 8 || !walker.ReadExactly(offset, header, 8)) return false;
    uint64_t size = BigEndian(header, 4);
    box->type = BigEndian(header + 4, 4);
    box->payload = offset + 8;
    if (size == 1) {
        if (limit - offset < 16 || !walker.ReadExactly(offset + 8, header + 8, 8)) return false;
        size = uint64_t(BigEndian(header + 8, 4)) << 32 | BigEndian(header + 12, 4);
        box->payload = offset + 16;
    } else if (size == 0) {
        size = limit - offset;
    }
    // The size must cover its own 8- or 16-byte header and fit before limit: a size of 4 is
    // rejected.
    if (size < box->payload - offset || size > limit - offset) return false;
    box->end = offset + size;
    return true;
}

bool FindBox(Walker& walker, uint64_t begin, uint64_t end, uint32_t type, Box* found)
{
    for (uint64_t at = begin; ReadBox(walker, at, end, found); at = found->end)
        if (found->type == type) return true;
    return false;
}

int64_t ReferenceTime(int64_t ticks, uint32_t scale)
{
    constexpr int64_t kPerSecond = 10000000;
    if (scale == 0) return 0;
    const int64_t seconds = ticks / scale;
    // Clamped so that seconds times 10^7 cannot overflow.
    if (seconds > INT64_MAX / kPerSecond) return INT64_MAX;
    if (seconds < -(INT64_MAX / kPerSecond)) return -INT64_MAX;
    // Ticks 90001 at scale 90000: one second gives 10,000,000, and the remaining tick gives 111,
    // so 10,000,111.
    return seconds * kPerSecond + (ticks % scale) * kPerSecond / scale;
}

int64_t SaturatedAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

uint64_t Field(const uint8_t* bytes, bool wide)
{
    return wide ? uint64_t(BigEndian(bytes, 4)) << 32 | BigEndian(bytes + 4, 4) : BigEndian(bytes, 4);
}

HeaderTimes ReadHeaderTimes(Walker& walker, const Box& header)
{
    uint8_t bytes[32];
    if (header.end - header.payload < 24 || !walker.ReadExactly(header.payload, bytes, 24)) return {};
    const bool wide = bytes[0] == 1;
    if (wide && (header.end - header.payload < 32 || !walker.ReadExactly(header.payload + 24, bytes + 24, 8)))
        return {};
    // Version 0 has the scale at 12 and a 32-bit duration at 16; version 1, after two 64-bit
    // times, at 20 and 24.
    return {BigEndian(bytes + (wide ? 20 : 12), 4), Field(bytes + (wide ? 24 : 16), wide)};
}

}  // namespace media
