#include "folder_listing.h"

#include <windows.h>

#include <cwchar>
#include <memory>

#include "media_types.h"
#include "scoped_handle.h"
#include "script_path.h"

namespace {

// Names Win32 reads as a device in any folder, with any extension.
bool IsDeviceName(const wchar_t* name)
{
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    size_t length = std::wcscspn(name, L".:");
    while (length > 0 && name[length - 1] == L' ') --length;
    for (const wchar_t* device : kDevices)
        if (length == std::wcslen(device) && _wcsnicmp(name, device, length) == 0) return true;
    // COM1 to COM9 and LPT1 to LPT9.
    return length == 4 && (_wcsnicmp(name, L"COM", 3) == 0 || _wcsnicmp(name, L"LPT", 3) == 0) && name[3] >= L'1' &&
           name[3] <= L'9';
}

// Whether a path ending in name may lead elsewhere than to the entry. A
// Windows file system holds no such name, but under Wine a Linux one can:
// Win32 strips a last dot or space from a path's parts, reads a backslash as
// a separator and a device name as the device, and refuses * ? " < > | and
// control characters; bytes that are not UTF-8 come as U+FFFD, the same for
// every such byte.
bool MayNotLeadBack(const wchar_t* name)
{
    const size_t length = std::wcslen(name);
    if (length == 0 || name[length - 1] == L'.' || name[length - 1] == L' ') return true;
    for (const wchar_t* c = name; *c != L'\0'; ++c)
        if (*c < L' ' || *c == 0xFFFD || std::wcschr(L"\\/:*?\"<>|", *c) != nullptr) return true;
    return IsDeviceName(name);
}

// Whether folder (ending in a separator) and name open the entry whose file
// id is id.
bool LeadsTo(const wchar_t* folder, const wchar_t* name, const LARGE_INTEGER& id)
{
    wchar_t path[kScriptPathCharacters];
    const size_t folderLength = std::wcslen(folder), nameLength = std::wcslen(name);
    if (nameLength == 0 || folderLength + nameLength >= kScriptPathCharacters) return false;
    std::wmemcpy(path, folder, folderLength);
    std::wmemcpy(path + folderLength, name, nameLength + 1);
    // Overlapped, so that opening a device never waits.
    ScopedKernelHandle opened(CreateFileW(path, FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    return opened.valid() && IsDiskFile(opened.get()) && GetFileInformationByHandle(opened.get(), &info) != FALSE &&
           info.nFileIndexHigh == static_cast<DWORD>(id.HighPart) && info.nFileIndexLow == id.LowPart;
}

// The name a script can hand back for the entry: its own, else its short
// name (under Wine, made from a hash of the long one); null when neither
// leads to it.
const wchar_t* NameLeadingBack(const wchar_t* folder, const wchar_t* name, const wchar_t* shortName,
                               const LARGE_INTEGER& id)
{
    if (!MayNotLeadBack(name) || LeadsTo(folder, name, id)) return name;
    if (LeadsTo(folder, shortName, id)) return shortName;
    return nullptr;
}

constexpr DWORD kListingBufferBytes = 64 * 1024;

}  // namespace

bool ListFolder(const wchar_t* given, Listing& listing)
{
    // The folder as a search pattern without its "*": the path and a
    // separator, which must leave room for the "*" ("" is then the current
    // drive's root, and "C:" the root of C:).
    const size_t length = std::wcslen(given);
    if (length + 2 >= kScriptPathCharacters) return false;
    wchar_t folder[kScriptPathCharacters];
    std::wmemcpy(folder, given, length);
    folder[length] = L'\\';
    folder[length + 1] = L'\0';
    ScopedKernelHandle directory(
        CreateFileW(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!directory.valid() || !IsDiskFile(directory.get())) return false;

    // Aligned for the entries' 64-bit fields.
    std::unique_ptr<LONGLONG[]> buffer(new LONGLONG[kListingBufferBytes / sizeof(LONGLONG)]);
    FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
    wchar_t name[MAX_PATH], shortName[13];
    char text[kScriptTextBytes];
    while (GetFileInformationByHandleEx(directory.get(), query, buffer.get(), kListingBufferBytes) != FALSE) {
        query = FileIdBothDirectoryInfo;
        const auto* bytes = reinterpret_cast<const BYTE*>(buffer.get());
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
            const size_t length = entry->FileNameLength / sizeof(wchar_t);
            const size_t shortLength = static_cast<size_t>(entry->ShortNameLength) / sizeof(wchar_t);
            const bool skipped = length == 0 || length >= MAX_PATH || shortLength > 12 || entry->FileName[0] == L'.' ||
                                 (entry->FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
            if (!skipped) {
                std::wmemcpy(name, entry->FileName, length);
                name[length] = L'\0';
                std::wmemcpy(shortName, entry->ShortName, shortLength);
                shortName[shortLength] = L'\0';
                if (const wchar_t* handed = NameLeadingBack(folder, name, shortName, entry->FileId)) {
                    TextForScript(handed, text);
                    if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                        listing.folders.push_back(text);
                    } else {
                        // The file's own name tells its kind, whatever name it goes by.
                        char own[kScriptTextBytes];
                        TextForScript(name, own);
                        if (HasMediaExtension(own)) listing.media.push_back(text);
                    }
                }
            }
            if (entry->NextEntryOffset == 0) break;
            bytes += entry->NextEntryOffset;
        }
    }
    // The end of the entries; anything else is a search that failed (a file
    // named as a folder), or a listing cut short, which would leave out
    // entries silently.
    return GetLastError() == ERROR_NO_MORE_FILES;
}
