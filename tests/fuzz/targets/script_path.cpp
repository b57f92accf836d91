// The path rules of scripts' text (common/script_path): a path read as UTF-8
// when it is valid and names something, else in the ANSI code page, within
// MAX_PATH characters; a name written back as UTF-8 within its buffer. Win32
// is the model of tests/fuzz/win32_model. The first byte says whether names
// exist; then a name as Win32 would give one (a count of UTF-16 units up to
// one past MAX_PATH, then the units); the rest is a script's text, up to
// its first zero byte.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "script_path.h"

namespace {

bool IsValidUtf8(const char* text)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0) > 0;
}

bool IsAscii(const char* text)
{
    for (; *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Fields fields(data, size);
    win32_model::pathsExist = fields.Take<uint8_t>() & 1;

    // A name Win32 gave, terminated in an array of its own length.
    const size_t units = fields.Take<uint16_t>() % (kScriptPathCharacters + 2);
    std::vector<wchar_t> name(units + 1);
    for (size_t i = 0; i < units; i++) {
        const uint16_t unit = fields.Take<uint16_t>();
        name[i] = wchar_t(unit ? unit : 'a');
    }
    char written[kScriptTextBytes];
    TextForScript(name.data(), written);
    // A name that fits a path fits its text.
    if (units < size_t(kScriptPathCharacters) && units > 0 && written[0] == '\0') std::abort();

    // A script's text, terminated in an array of its own length.
    std::vector<char> text(fields.rest(), fields.rest() + fields.restSize());
    text.push_back('\0');
    wchar_t path[kScriptPathCharacters];
    if (!PathFromScript(text.data(), path)) return 0;
    if (std::find(path, path + kScriptPathCharacters, L'\0') == path + kScriptPathCharacters) std::abort();
    char back[kScriptTextBytes];
    TextForScript(path, back);
    // Every path comes back as text; UTF-8 that names something, and ASCII,
    // come back as they were.
    if (path[0] != 0 && back[0] == '\0') std::abort();
    const bool asUtf8 = IsAscii(text.data()) || (win32_model::pathsExist && IsValidUtf8(text.data()));
    if (asUtf8 && std::strcmp(back, text.data()) != 0) std::abort();
    return 0;
}
