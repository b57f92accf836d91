#include "plugin_release.h"

#include <cstring>

namespace {

// How far either side of the package's name the release is looked for.
constexpr size_t kNearby = 64;

// "major.minor.micro", each part of one to three digits; the part's value
// when it is one, else -1.
int Part(const uint8_t*& at, const uint8_t* end)
{
    int value = 0, digits = 0;
    for (; at < end && *at >= '0' && *at <= '9' && digits < 4; at++, digits++) value = value * 10 + (*at - '0');
    return digits >= 1 && digits <= 3 ? value : -1;
}

bool ReadRelease(const uint8_t* begin, const uint8_t* end, PluginRelease* release)
{
    const uint8_t* at = begin;
    int parts[3];
    for (int i = 0; i < 3; i++) {
        parts[i] = Part(at, end);
        if (parts[i] < 0) return false;
        if (i < 2 && (at == end || *at++ != '.')) return false;
    }
    if (at != end || parts[0] == 0) return false;
    *release = {parts[0], parts[1], parts[2]};
    return true;
}

bool Same(const PluginRelease& a, const PluginRelease& b)
{
    return a.major == b.major && a.minor == b.minor && a.micro == b.micro;
}

}  // namespace

PluginRelease ReleaseBesidePackage(const uint8_t* bytes, size_t size, const char* package)
{
    const size_t length = std::strlen(package);
    PluginRelease found;
    if (bytes == nullptr || length == 0 || size < length + 2) return {};
    for (size_t at = 1; at + length < size; at++) {
        // The name as a whole string: a NUL before it and after it.
        if (bytes[at - 1] != 0 || bytes[at + length] != 0 || std::memcmp(bytes + at, package, length) != 0) continue;
        const size_t from = at > kNearby ? at - kNearby : 0;
        const size_t to = at + length + kNearby < size ? at + length + kNearby : size;
        // The whole strings inside the window: each between two NULs.
        size_t start = from;
        while (start < to && bytes[start] != 0) start++;
        for (size_t end = start + 1; end < to; end++) {
            if (bytes[end] != 0) continue;
            PluginRelease release;
            if (end > start + 1 && ReadRelease(bytes + start + 1, bytes + end, &release)) {
                if (found.Known() && !Same(found, release)) return {};
                found = release;
            }
            start = end;
        }
    }
    return found;
}
