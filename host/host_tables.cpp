#include "host_tables.h"

#include <windows.h>
#include <psapi.h>

#include <cmath>
#include <string>

#include "class_watch.h"
#include "lua_host.h"
#include "png_file.h"
#include "proc_address.h"
#include "surface.h"
#include "surface_control.h"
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

// What the stand-in surface recorded; null when no surface module is loaded.
SurfaceRecord* Record()
{
    HMODULE surface = GetModuleHandleA(SURFACE_MODULE_NAME);
    if (!surface) return nullptr;
    auto record = ProcAddress<SurfaceRecordFn>(surface, "StandInSurfaceRecord");
    return record ? record() : nullptr;
}

const SurfaceTexture* TextureArg(lua_State* L)
{
    SurfaceRecord* record = Record();
    int id = luaL_checkint(L, 1);
    if (!record || id < 1 || id > static_cast<int>(record->textures.size())) return nullptr;
    return &record->textures[id - 1];
}

// The longest sleep: INFINITE is one more.
constexpr double kLongestSleepMs = INFINITE - 1.0;

int HostSleep(lua_State* L)
{
    const double ms = luaL_checknumber(L, 1);
    // NaN fails both tests.
    if (!(ms >= 0 && ms <= kLongestSleepMs))
        return luaL_argerror(L, 1, "milliseconds must be from 0 to 4294967294");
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
    if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, fileSystem,
                               sizeof fileSystem))
        label[0] = fileSystem[0] = '\0';
    lua_pushstring(L, fileSystem);
    lua_pushstring(L, label);
    return 3;
}

int HostPrinted(lua_State* L) { return PushTexts(L, g_tablesHost->printed); }
int HostReported(lua_State* L) { return PushTexts(L, g_tablesHost->reported); }

// Bytes of memory the process holds for itself (its private commit).
int HostPrivateBytes(lua_State* L)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    lua_pushnumber(L, static_cast<double>(counters.PagefileUsage));
    return 1;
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

int HostTier0Errors(lua_State* L)
{
    HMODULE tier0 = GetModuleHandleA("tier0.dll");
    auto control = tier0 ? ProcAddress<Tier0ControlFn>(tier0, "StandInTier0Control") : nullptr;
    return PushTexts(L, control ? control()->errors : std::vector<std::string>());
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

int SurfaceDraws(lua_State* L)
{
    SurfaceRecord* record = Record();
    lua_newtable(L);
    if (!record) return 1;
    int index = 1;
    for (const SurfaceDraw& draw : record->draws) {
        lua_newtable(L);
        lua_pushinteger(L, draw.texture);
        lua_setfield(L, -2, "texture");
        const char* names[2] = {"color", "rect"};
        const int* values[2] = {draw.color, draw.rect};
        for (int part = 0; part < 2; part++) {
            lua_createtable(L, 4, 0);
            for (int i = 0; i < 4; i++) {
                lua_pushinteger(L, values[part][i]);
                lua_rawseti(L, -2, i + 1);
            }
            lua_setfield(L, -2, names[part]);
        }
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int SurfaceDrawCount(lua_State* L)
{
    SurfaceRecord* record = Record();
    lua_pushnumber(L, record ? static_cast<double>(record->drawCount) : 0);
    return 1;
}

int SurfaceUploads(lua_State* L)
{
    const SurfaceTexture* texture = TextureArg(L);
    lua_pushinteger(L, texture ? texture->uploads : 0);
    return 1;
}

int SurfacePixel(lua_State* L)
{
    const SurfaceTexture* texture = TextureArg(L);
    int x = luaL_checkint(L, 2), y = luaL_checkint(L, 3);
    if (!texture || x < 0 || y < 0 || x >= texture->width || y >= texture->height) return 0;
    const unsigned char* pixel = &texture->pixels[(static_cast<size_t>(y) * texture->width + x) * kBytesPerPixel];
    for (int i = 0; i < kBytesPerPixel; i++) lua_pushinteger(L, pixel[i]);
    return kBytesPerPixel;
}

int SurfaceInvalidate(lua_State* L)
{
    SurfaceRecord* record = Record();
    int id = luaL_checkint(L, 1);
    if (record && id >= 1 && id <= static_cast<int>(record->textures.size())) record->textures[id - 1].invalid = true;
    return 0;
}

int Failure(lua_State* L, const std::string& problem)
{
    lua_pushnil(L);
    lua_pushlstring(L, problem.data(), problem.size());
    return 2;
}

// Surface.SavePNG(id, path [, width, height]): the texture, or its top-left
// width x height pixels, as a PNG file. True, or nil and the reason.
int SurfaceSavePng(lua_State* L)
{
    const SurfaceTexture* texture = TextureArg(L);
    const char* path = luaL_checkstring(L, 2);
    const std::string id = std::to_string(lua_tointeger(L, 1));
    if (!texture) return Failure(L, "no texture " + id);
    if (texture->pixels.empty()) return Failure(L, "texture " + id + " has no pixels");
    int width = luaL_optint(L, 3, texture->width);
    int height = luaL_optint(L, 4, texture->height);
    if (width < 1 || height < 1 || width > texture->width || height > texture->height) {
        return Failure(L, "cannot save " + std::to_string(width) + "x" + std::to_string(height) + " pixels of a " +
                              std::to_string(texture->width) + "x" + std::to_string(texture->height) + " texture");
    }
    std::string problem;
    if (!WritePng(path, texture->pixels.data(), width, height, static_cast<size_t>(texture->width) * kBytesPerPixel, problem))
        return Failure(L, problem);
    lua_pushboolean(L, 1);
    return 1;
}

int SurfaceTextures(lua_State* L)
{
    SurfaceRecord* record = Record();
    lua_pushinteger(L, record ? static_cast<int>(record->textures.size()) : 0);
    return 1;
}

}  // namespace

void RegisterHostTables(lua_State* L, LuaHost& host)
{
    g_tablesHost = &host;
    const luaL_Reg hostFunctions[] = {
        {"Sleep", HostSleep}, {"Clock", HostClock}, {"Printed", HostPrinted},
        {"Reported", HostReported}, {"Tier0Errors", HostTier0Errors}, {"Graphs", HostGraphs},
        {"TypeCode", HostMetaTableCode}, {"PrivateBytes", HostPrivateBytes},
        {"SetFileAttributes", HostSetFileAttributes}, {"Volume", HostVolume}, {"Waiting", HostWaiting},
        {"WineVersion", HostWineVersion}, {nullptr, nullptr}};
    const luaL_Reg surfaceFunctions[] = {
        {"Draws", SurfaceDraws}, {"DrawCount", SurfaceDrawCount}, {"Uploads", SurfaceUploads}, {"Pixel", SurfacePixel},
        {"Textures", SurfaceTextures}, {"Invalidate", SurfaceInvalidate}, {"SavePNG", SurfaceSavePng},
        {nullptr, nullptr}};
    luaL_register(L, "Host", hostFunctions);
    luaL_register(L, "Surface", surfaceFunctions);
    lua_pop(L, 2);
}
