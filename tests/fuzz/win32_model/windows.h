// A model of the few Win32 calls of common/script_path.cpp, so that its path
// rules (UTF-8 or the ANSI code page, and the lengths) are fuzzed natively:
// the two conversions as Win32 documents them, code page 1252 as the ANSI
// one, and a file system whose answer the fuzz input chooses. Only the
// script_path target builds with it, with -fshort-wchar: wchar_t is 16 bits
// on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(wchar_t) == 2, "the model is built with -fshort-wchar");

using BOOL = int;
using UINT = unsigned;
using DWORD = uint32_t;
using HANDLE = void*;

#define WINAPI
#define MAX_PATH 260
#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x8
#define INVALID_FILE_ATTRIBUTES (DWORD(-1))
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t{-1}))
#define FILE_TYPE_DISK 1
#define FILE_SHARE_READ 1
#define FILE_SHARE_WRITE 2
#define FILE_SHARE_DELETE 4
#define OPEN_EXISTING 3
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

// Both give the characters or bytes written, the terminator included when
// the source length is -1, or 0 on a failure: a character that does not
// convert under MB_ERR_INVALID_CHARS, or a destination too small, which
// they fill before failing, as Win32 does. A destination length of 0 asks
// for the length needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, wchar_t* wide, int characters);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int characters, char* text, int bytes,
                        const char* defaultChar, BOOL* usedDefault);

// The file system: every name exists, or none does (win32_model::pathsExist);
// nothing opens.
DWORD GetFileAttributesW(const wchar_t* path);
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
DWORD GetFileType(HANDLE handle);
BOOL CloseHandle(HANDLE handle);
BOOL FindClose(HANDLE handle);

namespace win32_model {
extern bool pathsExist;
}  // namespace win32_model
