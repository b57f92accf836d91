/*
 * Looks up Wine's wine_get_version in ntdll and caches, in function statics, whether it exists and
 * the leading number of its version string.
 */
#include "platform.h"

#include <windows.h>

#include <cstdlib>

#include "proc_address.h"

namespace {

using WineGetVersionFn = const char*(CDECL*)();

WineGetVersionFn WineGetVersion()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll ? ProcAddress<WineGetVersionFn>(ntdll, "wine_get_version") : nullptr;
}

}  // namespace

bool RunningOnWine()
{
    static const bool onWine = WineGetVersion() != nullptr;
    return onWine;
}

int WineMajorVersion()
{
    static const int major = [] {
        const WineGetVersionFn version = WineGetVersion();
        const char* text = version ? version() : nullptr;
        // atoi stops at the first dot, so "10.0" gives 10; no export or no text gives 0.
        return text ? std::atoi(text) : 0;
    }();
    return major;
}
