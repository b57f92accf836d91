#include "host_table.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "class_watch.h"
#include "grabber_call.h"
#include "lua_host.h"
#include "process_stats.h"
#include "proc_address.h"
#include "tier0_control.h"
#include "watchdog.h"

extern "C" {
#include "lauxlib.h"
}

namespace {

LuaHost* g_tablesHost = nullptr;

int PushTexts(lua_State* L, const std::vector<std::string>& texts)
{
    lua_createtable(L, static_cast<int>(texts.size()), 0);
    for (size_t i = 0; i < texts.size(); i++) {
        lua_pushlstring(L, texts[i].data(), texts[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// The longest sleep: INFINITE is one more.
constexpr double kLongestSleepMs = INFINITE - 1.0;

int HostSleep(lua_State* L)
{
    const double ms = luaL_checknumber(L, 1);
    // NaN fails both tests.
    if (!(ms >= 0 && ms <= kLongestSleepMs)) return luaL_argerror(L, 1, "milliseconds must be from 0 to 4294967294");
    Sleep(static_cast<DWORD>(ms));
    return 0;
}

// Host.Waiting(what [, seconds]) names what the script waits for now, for the
// watchdog's message; with seconds, that wait must end within them.
// Host.Waiting(nil) names nothing again.
int HostWaiting(lua_State* L)
{
    const char* what = lua_isnil(L, 1) ? nullptr : luaL_checkstring(L, 1);
    const double seconds = luaL_optnumber(L, 2, 0);
    if (!(seconds >= 0 && std::isfinite(seconds)))
        return luaL_argerror(L, 2, "seconds must be a finite number, 0 or more");
    WatchdogWaiting(what, seconds);
    return 0;
}

// Crashes the host, for the test of its crash status: "access" writes through
// a null pointer, "exception" throws a C++ exception through Lua's frames,
// "abort" calls the C runtime's abort().
int HostCrash(lua_State* L)
{
    const std::string how = luaL_checkstring(L, 1);
    if (how == "access") *static_cast<volatile int*>(nullptr) = 1;
    if (how == "exception") throw std::runtime_error("Host.Crash");
    if (how == "abort") std::abort();
    return luaL_argerror(L, 1, "\"access\", \"exception\" or \"abort\" expected");
}

int HostClock(lua_State* L)
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    lua_pushnumber(L, static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart));
    return 1;
}

// Sets a path's attributes through Win32 and gives back those that Win32 then
// reads, or nothing when either call fails: a test can tell what was kept.
int HostSetFileAttributes(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    if (!SetFileAttributesA(path, static_cast<DWORD>(luaL_checknumber(L, 2)))) return 0;
    DWORD kept = GetFileAttributesA(path);
    if (kept == INVALID_FILE_ATTRIBUTES) return 0;
    lua_pushnumber(L, kept);
    return 1;
}

// What Win32 says of a drive root such as "C:\": its type code, file system
// and label, both empty when the volume cannot be read.
int HostVolume(lua_State* L)
{
    const char* root = luaL_checkstring(L, 1);
    char label[MAX_PATH + 1] = "", fileSystem[MAX_PATH + 1] = "";
    lua_pushnumber(L, GetDriveTypeA(root));
    if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, fileSystem, sizeof fileSystem))
        label[0] = fileSystem[0] = '\0';
    lua_pushstring(L, fileSystem);
    lua_pushstring(L, label);
    return 3;
}

int HostPrinted(lua_State* L)
{
    return PushTexts(L, g_tablesHost->printed);
}

int HostReported(lua_State* L)
{
    return PushTexts(L, g_tablesHost->reported);
}

// The version of Wine the host runs on ("10.0"), from ntdll's own export;
// nothing on Windows. Tests use it to name what a Wine version lacks.
int HostWineVersion(lua_State* L)
{
    using WineGetVersionFn = const char* (*)();
    auto version = ProcAddress<WineGetVersionFn>(GetModuleHandleA("ntdll.dll"), "wine_get_version");
    if (!version) return 0;
    lua_pushstring(L, version());
    return 1;
}

// The type code under which the module registered the metatable of that
// name, or nothing.
int HostMetaTableCode(lua_State* L)
{
    int code = g_tablesHost->TypeCodeOf(luaL_checkstring(L, 1));
    if (!code) return 0;
    lua_pushinteger(L, code);
    return 1;
}

// The Error reports the stand-in tier0 took, formatted, in order.
int HostTier0Errors(lua_State* L)
{
    HMODULE tier0 = GetModuleHandleA("tier0.dll");
    auto control = tier0 ? ProcAddress<Tier0ControlFn>(tier0, "StandInTier0Control") : nullptr;
    return PushTexts(L, control ? control()->errors : std::vector<std::string>());
}

// How many objects of the watched classes are alive, of every class.
int HostWatchedObjects(lua_State* L)
{
    lua_pushinteger(L, WatchedObjects());
    return 1;
}

// Host.FailStops(fail): while true, the watched graphs' Stop fails and stops
// nothing.
int HostFailStops(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TBOOLEAN);
    FailStops(lua_toboolean(L, 1));
    return 0;
}

// Host.HoldGrabberCall() holds a call into the newest graph's Sample Grabber
// on its way to the callback, Host.EndGrabberCall() lets it go on and end.
int HostHoldGrabberCall(lua_State* L)
{
    if (const char* problem = HoldGrabberCall()) return luaL_error(L, "%s", problem);
    return 0;
}

int HostEndGrabberCall(lua_State*)
{
    EndGrabberCall();
    return 0;
}

// The filter names of every live graph, when the host watches them.
int HostGraphs(lua_State* L)
{
    std::vector<std::vector<std::string>> graphs = WatchedGraphs();
    lua_createtable(L, static_cast<int>(graphs.size()), 0);
    for (size_t i = 0; i < graphs.size(); i++) {
        PushTexts(L, graphs[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

}  // namespace

void RegisterHostTable(lua_State* L, LuaHost& host)
{
    g_tablesHost = &host;
    const luaL_Reg functions[] = {{"Sleep", Guarded<HostSleep>},
                                  {"Clock", Guarded<HostClock>},
                                  {"Crash", Guarded<HostCrash>},
                                  {"Printed", Guarded<HostPrinted>},
                                  {"Reported", Guarded<HostReported>},
                                  {"Tier0Errors", Guarded<HostTier0Errors>},
                                  {"Graphs", Guarded<HostGraphs>},
                                  {"WatchedObjects", Guarded<HostWatchedObjects>},
                                  {"FailStops", Guarded<HostFailStops>},
                                  {"HoldGrabberCall", Guarded<HostHoldGrabberCall>},
                                  {"EndGrabberCall", Guarded<HostEndGrabberCall>},
                                  {"TypeCode", Guarded<HostMetaTableCode>},
                                  {"SetFileAttributes", Guarded<HostSetFileAttributes>},
                                  {"Volume", Guarded<HostVolume>},
                                  {"Waiting", Guarded<HostWaiting>},
                                  {"WineVersion", Guarded<HostWineVersion>},
                                  {"PrivateBytes", Guarded<HostPrivateBytes>},
                                  {"ProcessStats", Guarded<HostProcessStats>},
                                  {"ThreadStarts", Guarded<HostThreadStarts>},
                                  {"HandleTypes", Guarded<HostHandleTypes>},
                                  {"ReserveAddressSpace", Guarded<HostReserveAddressSpace>},
                                  {"ReleaseAddressSpace", Guarded<HostReleaseAddressSpace>},
                                  {nullptr, nullptr}};
    luaL_register(L, "Host", functions);
    lua_pop(L, 1);
}
