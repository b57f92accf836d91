// Paths between scripts and Win32. Scripts hold their text as UTF-8; older
// scripts pass the ANSI code page's bytes. Win32 is called with wide
// characters, so no name is limited to the code page.
#pragma once

#include <windows.h>

// Room for the longest path a script may give: 259 UTF-16 characters (a
// character outside the Basic Multilingual Plane, such as an emoji, counts
// two, as Win32 counts it) and the terminator.
constexpr int kScriptPathCharacters = MAX_PATH;

// Room for a name of up to kScriptPathCharacters - 1 characters in UTF-8:
// at most 3 bytes for each UTF-16 character, and the terminator.
constexpr int kScriptTextBytes = 3 * (kScriptPathCharacters - 1) + 1;

// Reads a path a script gave: as UTF-8 when it is valid UTF-8 and names
// something that exists, else in the ANSI code page (pure ASCII reads the
// same either way). False when the text is null, does not convert or is too
// long for path; path is then unspecified.
bool PathFromScript(const char* text, wchar_t (&path)[kScriptPathCharacters]);

// Writes a name for a script, in UTF-8; an empty text when it does not fit.
void TextForScript(const wchar_t* name, char (&text)[kScriptTextBytes]);

// Whether an open handle is a file or folder on a disk, rather than a
// device (a port, a terminal, NUL, the console) or a pipe.
bool IsDiskFile(HANDLE handle);

// Whether the path opens as a device or a pipe. Reading one can wait for
// ever. Opened for no access and overlapped, so that opening never waits;
// false when the path does not open (a missing file is no device).
bool OpensAsDevice(const wchar_t* path);
