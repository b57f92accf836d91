// Facts about the Windows implementation the module runs on.
#pragma once

// Whether the module runs under Wine rather than Windows (Wine's ntdll
// exports wine_get_version; Windows' does not). Asked once, then remembered.
bool RunningOnWine();

// The major version of the Wine the module runs on (10 for "10.0"), 0 on
// Windows. Asked once, then remembered.
int WineMajorVersion();
