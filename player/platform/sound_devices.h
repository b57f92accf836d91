// The platform's sound devices, made ready once, before any graph looks for
// a sound renderer, and kept open while the module is open.
#pragma once

// Players load, and let their graphs go, on threads of their own, side by
// side; two faults of Wine's sound code strike then:
//  - winmm lists its sound devices on first use with no lock, and publishes
//    their count before their table is filled: a second thread that asks
//    meanwhile (waveOutGetDevCapsW, which the device enumerator calls
//    whenever a graph builder looks for a sound renderer) reads an empty
//    slot and faults. The first listing of the process is made here, alone;
//    later callers wait for it.
//  - dsound frees its device when the last reference goes, but takes it out
//    of its list of open devices only after waiting for the mixer thread: a
//    renderer made meanwhile on another thread (the next player's load while
//    the last one's graph is let go of) takes a reference on a device being
//    freed, and one of the two releases later writes to freed memory. Under
//    Wine the module holds a reference on the default device of its own, so
//    that no renderer's release is ever the last.
// Cheap after the first call.
void OpenSoundDevicesOnce();

// Lets go of the device held open. The module's close, once no player's
// thread runs.
void CloseSoundDevices();
