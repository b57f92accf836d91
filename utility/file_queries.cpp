// Folder listing, drives, file size, path test and the host executable.
//
// Paths come in as UTF-8 or in the ANSI code page (PathFromScript); names go
// back in UTF-8. Each handler finishes its Win32 work, handles closed, before
// its first host call: a host call can raise a Lua error, which jumps past
// this code's destructors.
#include <windows.h>
#include <shlwapi.h>

#include <cstdint>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "folder_listing.h"
#include "module_entry.h"
#include "number_convert.h"
#include "scoped_handle.h"
#include "script_args.h"
#include "script_path.h"
#include "tarnic_functions.h"

namespace {

// One drive as FindDrives reports it, wide until it is handed over.
struct DriveFacts {
    char letter;
    UINT type;
    wchar_t name[MAX_PATH];
    wchar_t fileSystem[MAX_PATH];
};

constexpr int kDriveLetters = 26;

// Fills drives with the machine's drives; gives how many.
int GatherDrives(DriveFacts (&drives)[kDriveLetters])
{
    int count = 0;
    const DWORD mask = GetLogicalDrives();
    for (int letterIndex = 0; letterIndex < kDriveLetters; ++letterIndex) {
        if ((mask & (1u << letterIndex)) == 0) continue;
        DriveFacts& drive = drives[count++];
        drive.letter = static_cast<char>('A' + letterIndex);
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + letterIndex), L':', L'\\', L'\0'};
        drive.type = GetDriveTypeW(root);
        // Left empty when the volume cannot be read, e.g. no medium. Wine
        // fails on Z:'s label yet fills its file system: what it fills stays.
        GetVolumeInformationW(root, drive.name, MAX_PATH, nullptr, nullptr, nullptr, drive.fileSystem, MAX_PATH);
    }
    return count;
}

// The size of a file on disk; false for anything else: a missing path, a
// folder, a device or a pipe (which Win32 would report as 0 bytes).
bool FileSize(const char* text, std::uint64_t& size)
{
    wchar_t path[kScriptPathCharacters];
    if (!PathFromScript(text, path)) return false;
    // Overlapped, so that opening a device never waits.
    ScopedKernelHandle file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!file.valid() || !IsDiskFile(file.get())) return false;

    // The high part too, so files of 4 GiB and more report their size.
    // A low part of all ones is also a valid size; only the error tells.
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(file.get(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    size = (static_cast<std::uint64_t>(high) << 32) | low;
    return true;
}

bool Exists(const char* text)
{
    wchar_t path[kScriptPathCharacters];
    return PathFromScript(text, path) && PathFileExistsW(path) != FALSE;
}

}  // namespace

int FindMedia(LuaState state)
{
    Listing listing;
    wchar_t folder[kScriptPathCharacters];
    try {
        if (!PathFromScript(TextArg::Get(state, 1), folder) || !ListFolder(folder, listing)) return 0;
    } catch (const std::bad_alloc&) {
        return 0;  // a listing cut short would leave out files silently
    }

    ILuaHostObject* folders = HostOf(state)->CreateTable();
    ILuaHostObject* media = HostOf(state)->CreateTable();
    if (folders == nullptr || media == nullptr) return 0;
    for (size_t i = 0; i < listing.folders.size(); ++i)
        folders->SetIndexText(static_cast<float>(i + 1), listing.folders[i].c_str());
    for (size_t i = 0; i < listing.media.size(); ++i)
        media->SetIndexText(static_cast<float>(i + 1), listing.media[i].c_str());
    folders->PushObject();
    media->PushObject();
    return 2;
}

int FindDrives(LuaState state)
{
    DriveFacts facts[kDriveLetters] = {};
    const int count = GatherDrives(facts);

    ILuaHostObject* drives = HostOf(state)->CreateTable();
    if (drives == nullptr) return 0;

    int driveCount = 0;
    char text[kScriptTextBytes];
    for (int i = 0; i < count; ++i) {
        ILuaHostObject* drive = HostOf(state)->CreateTable();
        if (drive == nullptr) continue;  // left out; keys stay consecutive

        const char letter[] = {facts[i].letter, '\0'};
        drive->SetFieldText("letter", letter);
        drive->SetFieldNumber("type", static_cast<float>(facts[i].type));
        TextForScript(facts[i].fileSystem, text);
        drive->SetFieldText("filesystem", text);
        TextForScript(facts[i].name, text);
        drive->SetFieldText("name", text);

        ++driveCount;
        drives->SetIndexObject(static_cast<float>(driveCount), drive);
    }

    drives->PushObject();
    return 1;
}

int GetMediaSize(LuaState state)
{
    std::uint64_t size = 0;
    if (!FileSize(TextArg::Get(state, 1), size)) return 0;
    HostOf(state)->PushFloat(FileSizeToFloat(size));
    return 1;
}

int PathExists(LuaState state)
{
    HostOf(state)->PushBoolean(Exists(TextArg::Get(state, 1)));
    return 1;
}

int GetGameExe(LuaState state)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0)
        path[0] = L'\0';
    else if (length >= MAX_PATH)
        path[MAX_PATH - 1] = L'\0';  // XP leaves a cut path unterminated
    char text[kScriptTextBytes];
    TextForScript(path, text);
    HostOf(state)->PushText(text);
    return 1;
}
