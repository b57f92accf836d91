#include "path_rules.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

bool IsSlash(char c)
{
    return c == '\\' || c == '/';
}

bool SameLetters(const std::string& a, const char* b)
{
    if (a.size() != strlen(b)) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

bool InDeviceNamespace(const char* path)
{
    if (strnlen(path, 4) < 4 || !IsSlash(path[0]) || !IsSlash(path[3])) return false;
    const char second = path[1], third = path[2];
    if (IsSlash(second) && third == '.') return true;  // \\.\name
    if (second == '?' && third == '?') return true;    // \??\name
    if (!IsSlash(second) || third != '?') return false;
    // \\?\ leaves names alone: only C:\... and UNC\... are files.
    const char* rest = path + 4;
    if (isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') return false;
    return !(SameLetters(std::string(rest, strnlen(rest, 3)), "UNC") && IsSlash(rest[3]));
}

}  // namespace

bool IsDevicePath(const char* path)
{
    if (!path) return false;
    if (InDeviceNamespace(path)) return true;

    // "COM1:" names the device too: a trailing colon is no separator here.
    std::string text(path);
    while (!text.empty() && text.back() == ':') text.pop_back();
    // The last part, after any folder or drive (a later colon names a stream).
    size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos && text.size() > 1 && text[1] == ':') cut = 1;
    const char* name = text.c_str() + (cut == std::string::npos ? 0 : cut + 1);
    // The base name ends at the first dot or colon; Win32 drops trailing spaces.
    std::string base(name, strcspn(name, ".:"));
    while (!base.empty() && base.back() == ' ') base.pop_back();

    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* reserved : kNames)
        if (SameLetters(base, reserved)) return true;
    return base.size() == 4 && (SameLetters(base.substr(0, 3), "COM") || SameLetters(base.substr(0, 3), "LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}
