#include "sound_devices.h"

#include <windows.h>
#include <mmsystem.h>

namespace {

INIT_ONCE g_listed = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK ListSoundDevices(INIT_ONCE*, void*, void**)
{
    // Each lists its kind of device for the process: wave output and input
    // together, then MIDI output.
    waveOutGetNumDevs();
    midiOutGetNumDevs();
    return TRUE;
}

}  // namespace

void ListSoundDevicesOnce()
{
    InitOnceExecuteOnce(&g_listed, ListSoundDevices, nullptr, nullptr);
}
