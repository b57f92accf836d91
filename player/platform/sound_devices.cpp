#include "sound_devices.h"

#include <windows.h>

#include <initializer_list>

namespace {

INIT_ONCE g_listed = INIT_ONCE_STATIC_INIT;

using GetNumDevs = UINT(WINAPI*)();

BOOL CALLBACK ListSoundDevices(INIT_ONCE*, void*, void**)
{
    // Found at run time, as the module imports no more than it must. Never
    // freed: the device list lives in winmm, which the graph's filters load
    // anyway, and must outlive this call.
    const HMODULE winmm = LoadLibraryW(L"winmm.dll");
    if (!winmm) return TRUE;
    // Each lists its kind of device for the process: wave output and input
    // together, then MIDI output.
    for (const char* name : {"waveOutGetNumDevs", "midiOutGetNumDevs"})
        if (const auto count = reinterpret_cast<GetNumDevs>(reinterpret_cast<void*>(GetProcAddress(winmm, name))))
            count();
    return TRUE;
}

}  // namespace

void ListSoundDevicesOnce()
{
    InitOnceExecuteOnce(&g_listed, ListSoundDevices, nullptr, nullptr);
}
