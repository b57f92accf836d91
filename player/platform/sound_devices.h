// The platform's sound devices, listed once before any graph looks for a
// sound renderer.
#pragma once

// Wine's winmm lists its sound devices on first use with no lock, and
// publishes their count before their table is filled: a second thread that
// asks meanwhile (waveOutGetDevCapsW, which the device enumerator calls
// whenever a graph builder looks for a sound renderer) reads an empty slot
// and faults. Players load on threads of their own, side by side, so the
// first listing of the process is made here, alone; later callers wait for
// it. Cheap after the first call.
void ListSoundDevicesOnce();
