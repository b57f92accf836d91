// Rules on the paths scripts give RenderFile. Pure computation, also built
// natively for tests.
#pragma once

// Whether the path names a device rather than a file: a reserved DOS device
// name as its last part (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9,
// CONIN$, CONOUT$, in any case, with any extension, in any folder), or a
// path in the device namespace (\\.\ and \??\, or \\?\ other than before a
// drive or UNC\). Opening one can wait for the device forever.
bool IsDevicePath(const char* path);
