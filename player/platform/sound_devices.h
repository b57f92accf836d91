// The platform's sound devices, as players that load and let go side by
// side on threads of their own need them.
#pragma once

// Wine's winmm lists its sound devices on first use with no lock, and
// publishes their count before their table is filled: a second thread that
// asks meanwhile (waveOutGetDevCapsW, which the device enumerator calls
// whenever a graph builder looks for a sound renderer) reads an empty slot
// and faults. Players load on threads of their own, side by side, so the
// first listing of the process is made here, alone; later callers wait for
// it. Cheap after the first call.
void ListSoundDevicesOnce();

// Wine's dsound drops its device's last reference, waits for the mixer
// thread, and only then takes the device out of its list of open devices: a
// renderer made meanwhile on another thread (the next player's load while
// the last one's graph is let go of) takes a reference on a device being
// freed, and a release later writes to freed memory. Whatever makes or lets
// go of sound renderers does so inside a hold of the default device: no
// renderer's release is then the last, and the holds open and close the
// device one at a time. Nothing is held between holds, so a device closes
// as before once its last renderer goes: Wine 8 frees only then what its
// renderers leave on it. Under Wine only.
class SoundDeviceHold {
public:
    SoundDeviceHold();
    ~SoundDeviceHold();

    SoundDeviceHold(const SoundDeviceHold&) = delete;
    SoundDeviceHold& operator=(const SoundDeviceHold&) = delete;

private:
    bool counted_;
};
