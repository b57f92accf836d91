#include "sound_devices.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "platform.h"
#include "trace.h"

namespace {

INIT_ONCE g_opened = INIT_ONCE_STATIC_INIT;

// Not released at the module's unload: only CloseSoundDevices lets it go,
// while dsound is surely loaded.
IDirectSound8* g_heldDevice = nullptr;

BOOL CALLBACK OpenSoundDevices(INIT_ONCE*, void*, void**)
{
    // Each lists its kind of device for the process: wave output and input
    // together, then MIDI output.
    waveOutGetNumDevs();
    midiOutGetNumDevs();
    if (RunningOnWine()) Traced(DirectSoundCreate8(nullptr, &g_heldDevice, nullptr), "DirectSoundCreate8");
    return TRUE;
}

}  // namespace

void OpenSoundDevicesOnce()
{
    InitOnceExecuteOnce(&g_opened, OpenSoundDevices, nullptr, nullptr);
}

void CloseSoundDevices()
{
    if (g_heldDevice) g_heldDevice->Release();
    g_heldDevice = nullptr;
    // A module opened again makes them ready again.
    InitOnceInitialize(&g_opened);
}
