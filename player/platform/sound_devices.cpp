#include "sound_devices.h"

#include <windows.h>
#include <dsound.h>

#include <initializer_list>

#include "platform.h"
#include "trace.h"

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

using CreateSound = HRESULT(WINAPI*)(const GUID*, IDirectSound8**, IUnknown*);

// The holds' count and the device they hold change together, so that one
// hold's opening never meets another's closing.
SRWLOCK g_holdLock = SRWLOCK_INIT;
unsigned g_holds = 0;
IDirectSound8* g_heldDevice = nullptr;

IDirectSound8* OpenDefaultDevice()
{
    // Found once, at run time like winmm; never freed, as the renderers load
    // dsound anyway and the held device lives in it.
    static const CreateSound create = [] {
        const HMODULE dsound = LoadLibraryW(L"dsound.dll");
        return dsound ? reinterpret_cast<CreateSound>(
                            reinterpret_cast<void*>(GetProcAddress(dsound, "DirectSoundCreate8")))
                      : nullptr;
    }();
    IDirectSound8* device = nullptr;
    // With no sound device there is nothing to hold, and no renderer either.
    if (create) Traced(create(nullptr, &device, nullptr), "DirectSoundCreate8 for the held device");
    return device;
}

}  // namespace

void ListSoundDevicesOnce()
{
    InitOnceExecuteOnce(&g_listed, ListSoundDevices, nullptr, nullptr);
}

SoundDeviceHold::SoundDeviceHold() : counted_(RunningOnWine())
{
    if (!counted_) return;
    AcquireSRWLockExclusive(&g_holdLock);
    if (g_holds++ == 0) g_heldDevice = OpenDefaultDevice();
    ReleaseSRWLockExclusive(&g_holdLock);
}

SoundDeviceHold::~SoundDeviceHold()
{
    if (!counted_) return;
    AcquireSRWLockExclusive(&g_holdLock);
    if (--g_holds == 0 && g_heldDevice) {
        g_heldDevice->Release();
        g_heldDevice = nullptr;
    }
    ReleaseSRWLockExclusive(&g_holdLock);
}
