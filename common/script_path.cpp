#include "script_path.h"

#include "scoped_handle.h"

namespace {

bool IsAscii(const char* text)
{
    for (; *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    return true;
}

bool Converts(UINT codePage, DWORD flags, const char* text, wchar_t (&path)[kScriptPathCharacters])
{
    return MultiByteToWideChar(codePage, flags, text, -1, path, kScriptPathCharacters) > 0;
}

}  // namespace

bool PathFromScript(const char* text, wchar_t (&path)[kScriptPathCharacters])
{
    if (text == nullptr) return false;
    if (IsAscii(text)) return Converts(CP_ACP, 0, text, path);
    // Bytes that happen to be valid UTF-8 can also be a name in the code
    // page (1252's "Ã©" is UTF-8's "é"): the name that exists decides.
    if (Converts(CP_UTF8, MB_ERR_INVALID_CHARS, text, path) && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
        return true;
    return Converts(CP_ACP, 0, text, path);
}

void TextForScript(const wchar_t* name, char (&text)[kScriptTextBytes])
{
    if (WideCharToMultiByte(CP_UTF8, 0, name, -1, text, kScriptTextBytes, nullptr, nullptr) <= 0) text[0] = '\0';
}

bool IsDiskFile(HANDLE handle)
{
    return GetFileType(handle) == FILE_TYPE_DISK;
}

bool OpensAsDevice(const wchar_t* path)
{
    // Folders open only with backup semantics; they are no device either.
    ScopedKernelHandle opened(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return opened.valid() && !IsDiskFile(opened.get());
}
