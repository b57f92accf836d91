// Results the player goes on after on purpose, made visible to a developer:
// each failure is written with OutputDebugStringA, which a debugger shows on
// Windows and Wine prints on its +debugstr channel. Scripts see nothing.
#pragma once

#include <windows.h>

// "velmora: <what> failed (0x<result>)", when result is a failure.
HRESULT Traced(HRESULT result, const char* what);
