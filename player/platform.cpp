/*
 * Detects Wine by ntdll's wine_get_version export, checked once into a static.
 */
#include "platform.h"

#include <windows.h>

bool RunningOnWine()
{
    static const bool onWine = [] {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return onWine;
}
