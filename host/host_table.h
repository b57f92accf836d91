// The Host table: what the stand-in game tells scripts of itself.
#pragma once

extern "C" {
#include "lua.h"
}

class LuaHost;

void RegisterHostTable(lua_State* L, LuaHost& host);
