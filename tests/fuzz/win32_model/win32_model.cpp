/*
 * Gives the Win32 text conversions and file calls that the script path rules use, computed in
 * memory. MultiByteToWideChar decodes UTF-8, or for any other code page maps each byte through the
 * table below, into UTF-16 units; WideCharToMultiByte encodes UTF-16 back to UTF-8 only. Both
 * collect their output in a vector and pass it to Deliver, which sets the Win32 rules for length
 * queries and short buffers. The file calls answer from pathsExist alone.
 */
#include <windows.h>

#include <vector>

namespace win32_model {
// The fuzz target sets this before each input; GetFileAttributesW reads it, so every path exists
// or none does.
bool pathsExist = false;
}  // namespace win32_model

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Code page 1252's characters for bytes 0x80 to 0x9F; the rest are their
// own code points (the five unassigned ones too, as Windows maps them).
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A point at or above 0x10000 becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
// 0xD800 + 0x3D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
void PutCodePoint(uint32_t point, std::vector<char16_t>* out)
{
    if (point < 0x10000) {
        out->push_back(char16_t(point));
        return;
    }
    point -= 0x10000;
    out->push_back(char16_t(0xD800 + (point >> 10)));
    out->push_back(char16_t(0xDC00 + (point & 0x3FF)));
}

// One UTF-8 sequence at text: its code point and length, false for an
// invalid one (a stray or missing continuation, an overlong form, a
// surrogate, beyond U+10FFFF).
bool DecodeUtf8(const uint8_t* text, size_t left, uint32_t* point, size_t* length)
{
    const uint8_t lead = text[0];
    size_t count;
    uint32_t value, least;
    if (lead < 0x80) {
        *point = lead;
        *length = 1;
        return true;
    }
    // Lead bytes C0, C1 and F5 and above fall to the final else and are refused; least catches the
    // other overlong forms, e.g. E0 80 80 decodes to 0, below 0x800.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return false;
    }
    // A sequence cut short by the end of the source fails instead of reading past it.
    if (count > left) return false;
    for (size_t i = 1; i < count; i++) {
        if ((text[i] & 0xC0) != 0x80) return false;
        value = value << 6 | (text[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *point = value;
    *length = count;
    return true;
}

// Writes what fits, then gives the count, or 0 when not all of it fit.
template <typename Unit, typename Out>
int Deliver(const std::vector<Unit>& units, Out* out, int room)
{
    // A room of 0 is the length query: nothing is written and the full count comes back.
    if (room == 0) return int(units.size());
    for (size_t i = 0; i < units.size() && i < size_t(room); i++) out[i] = Out(units[i]);
    // A destination too small keeps the units that fit, yet the call returns 0.
    return units.size() <= size_t(room) ? int(units.size()) : 0;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, wchar_t* wide, int characters)
{
    if (text == nullptr || characters < 0 || (characters > 0 && wide == nullptr)) return 0;
    const auto* source = reinterpret_cast<const uint8_t*>(text);
    size_t size = 0;
    if (bytes < 0) {
        while (source[size] != 0) size++;
        // The terminator is converted as well, so it is counted, and an empty string gives 1.
        size++;  // the terminator
    } else {
        size = size_t(bytes);
    }
    std::vector<char16_t> units;
    for (size_t at = 0; at < size;) {
        if (codePage != CP_UTF8) {
            const uint8_t byte = source[at++];
            units.push_back(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte));
            continue;
        }
        uint32_t point;
        size_t length;
        if (DecodeUtf8(source + at, size - at, &point, &length)) {
            PutCodePoint(point, &units);
            at += length;
        } else if (flags & MB_ERR_INVALID_CHARS) {
            return 0;
        } else {
            // Without MB_ERR_INVALID_CHARS a bad byte costs one unit and decoding resumes at the
            // next byte.
            units.push_back(kReplacement);
            at++;
        }
    }
    // A zero-length source yields 0, the same as a failure.
    if (units.empty()) return 0;
    return Deliver(units, wide, characters);
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* wide, int characters, char* text, int bytes, const char*,
                        BOOL*)
{
    if (codePage != CP_UTF8 || wide == nullptr || bytes < 0 || (bytes > 0 && text == nullptr)) return 0;
    size_t size = 0;
    if (characters < 0) {
        while (wide[size] != 0) size++;
        size++;
    } else {
        size = size_t(characters);
    }
    std::vector<uint8_t> out;
    for (size_t at = 0; at < size; at++) {
        uint32_t point = char16_t(wide[at]);
        if (point >= 0xD800 && point <= 0xDBFF && at + 1 < size && char16_t(wide[at + 1]) >= 0xDC00 &&
            char16_t(wide[at + 1]) <= 0xDFFF) {
            // A valid pair combines: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // encoded in four bytes below.
            point = 0x10000 + ((point - 0xD800) << 10) + (char16_t(wide[++at]) - 0xDC00);
        } else if (point >= 0xD800 && point <= 0xDFFF) {
            point = kReplacement;  // a lone surrogate
        }
        if (point < 0x80) {
            out.push_back(uint8_t(point));
        } else if (point < 0x800) {
            out.insert(out.end(), {uint8_t(0xC0 | point >> 6), uint8_t(0x80 | (point & 0x3F))});
        } else if (point < 0x10000) {
            out.insert(out.end(), {uint8_t(0xE0 | point >> 12), uint8_t(0x80 | (point >> 6 & 0x3F)),
                                   uint8_t(0x80 | (point & 0x3F))});
        } else {
            out.insert(out.end(), {uint8_t(0xF0 | point >> 18), uint8_t(0x80 | (point >> 12 & 0x3F)),
                                   uint8_t(0x80 | (point >> 6 & 0x3F)), uint8_t(0x80 | (point & 0x3F))});
        }
    }
    if (out.empty()) return 0;
    return Deliver(out, text, bytes);
}

DWORD GetFileAttributesW(const wchar_t*)
{
    return win32_model::pathsExist ? 0 : INVALID_FILE_ATTRIBUTES;
}

HANDLE CreateFileW(const wchar_t*, DWORD, DWORD, void*, DWORD, DWORD, HANDLE)
{
    // No file ever opens, so callers always take their failed-open path.
    return INVALID_HANDLE_VALUE;
}

DWORD GetFileType(HANDLE)
{
    return 0;
}

BOOL CloseHandle(HANDLE)
{
    return 1;
}

BOOL FindClose(HANDLE)
{
    return 1;
}
