// The Surface table: what the stand-in drawing surface recorded, for tests.
#pragma once

extern "C" {
#include "lua.h"
}

void RegisterSurfaceTable(lua_State* L);
