#include "host_tables.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "address_reserve.h"
#include "address_space.h"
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

constexpr double kMegabyte = 1024.0 * 1024.0;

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
// a null pointer, "exception" throws a C++ exception through Lua's frames.
int HostCrash(lua_State* L)
{
    const std::string how = luaL_checkstring(L, 1);
    if (how == "access") *static_cast<volatile int*>(nullptr) = 1;
    if (how == "exception") throw std::runtime_error("Host.Crash");
    return luaL_argerror(L, 1, "\"access\" or \"exception\" expected");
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

// Bytes of memory the process holds for itself (its private commit), or -1.
double PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<double>(counters.PagefileUsage);
}

int HostPrivateBytes(lua_State* L)
{
    const double bytes = PrivateBytes();
    if (bytes < 0) return 0;
    lua_pushnumber(L, bytes);
    return 1;
}

// The Windows threads of this process (a GStreamer thread under Wine is a
// Unix thread only, and is not among them).
int ThreadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) count++;
    CloseHandle(snapshot);
    return count;
}

// The handles this process holds, from the system's handle table: Wine
// answers GetProcessHandleCount with 0. -1 when neither can tell.
int HandleCount()
{
    // SystemHandleInformation (16) and its entries, as ntdll gives them.
    struct HandleEntry {
        ULONG ownerProcessId;
        BYTE objectType, flags;
        USHORT handle;
        void* object;
        ACCESS_MASK access;
    };

    using QueryFn = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
    auto query = ProcAddress<QueryFn>(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation");
    std::vector<char> buffer(1 << 16);
    for (int attempt = 0; query && attempt < 8; attempt++) {
        ULONG needed = 0;
        const LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
            const auto* entry = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
            int count = 0;
            for (ULONG i = 0; i < entries; i++)
                if (entry[i].ownerProcessId == GetCurrentProcessId()) count++;
            return count;
        }
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed));
    }
    DWORD handles = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &handles) && handles ? static_cast<int>(handles) : -1;
}

// Host.ReserveAddressSpace(mb): reserves the free address space but mb
// megabytes, left in one block; gives the megabytes reserved.
int HostReserveAddressSpace(lua_State* L)
{
    const double megabytes = luaL_checknumber(L, 1);
    if (!(megabytes >= 0 && megabytes < 4096)) return luaL_argerror(L, 1, "megabytes must be from 0 to 4095");
    lua_pushnumber(L, ReserveAddressSpace(static_cast<size_t>(megabytes * kMegabyte)) / kMegabyte);
    return 1;
}

// Host.ReleaseAddressSpace(): gives back what Host.ReserveAddressSpace took.
int HostReleaseAddressSpace(lua_State*)
{
    ReleaseAddressSpace();
    return 0;
}

void SetNumber(lua_State* L, const char* field, double value)
{
    lua_pushnumber(L, value);
    lua_setfield(L, -2, field);
}

// Host.ProcessStats(): a table of what the process holds now: threads,
// handles, privateBytes (-1 where the system cannot tell), and its user
// address space walked with VirtualQuery: committed, reserved (reserved and
// not committed), free, and largestFree, the largest free block, and
// virtualSize, all the process has mapped (0 where unknown), in bytes.
int HostProcessStats(lua_State* L)
{
    const AddressSpace space = WalkAddressSpace();
    lua_newtable(L);
    SetNumber(L, "threads", ThreadCount());
    SetNumber(L, "handles", HandleCount());
    SetNumber(L, "privateBytes", PrivateBytes());
    SetNumber(L, "committed", space.committed);
    SetNumber(L, "reserved", space.reserved);
    SetNumber(L, "free", space.free);
    SetNumber(L, "largestFree", space.largestFree);
    SetNumber(L, "virtualSize", static_cast<double>(VirtualSize()));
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
    if (!WritePng(path, texture->pixels.data(), width, height, static_cast<size_t>(texture->width) * kBytesPerPixel,
                  problem))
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
    const luaL_Reg hostFunctions[] = {{"Sleep", Guarded<HostSleep>},
                                      {"Clock", Guarded<HostClock>},
                                      {"Crash", Guarded<HostCrash>},
                                      {"Printed", Guarded<HostPrinted>},
                                      {"Reported", Guarded<HostReported>},
                                      {"Tier0Errors", Guarded<HostTier0Errors>},
                                      {"Graphs", Guarded<HostGraphs>},
                                      {"TypeCode", Guarded<HostMetaTableCode>},
                                      {"PrivateBytes", Guarded<HostPrivateBytes>},
                                      {"SetFileAttributes", Guarded<HostSetFileAttributes>},
                                      {"Volume", Guarded<HostVolume>},
                                      {"Waiting", Guarded<HostWaiting>},
                                      {"WineVersion", Guarded<HostWineVersion>},
                                      {"ProcessStats", Guarded<HostProcessStats>},
                                      {"ReserveAddressSpace", Guarded<HostReserveAddressSpace>},
                                      {"ReleaseAddressSpace", Guarded<HostReleaseAddressSpace>},
                                      {nullptr, nullptr}};
    const luaL_Reg surfaceFunctions[] = {
        {"Draws", Guarded<SurfaceDraws>},       {"DrawCount", Guarded<SurfaceDrawCount>},
        {"Uploads", Guarded<SurfaceUploads>},   {"Pixel", Guarded<SurfacePixel>},
        {"Textures", Guarded<SurfaceTextures>}, {"Invalidate", Guarded<SurfaceInvalidate>},
        {"SavePNG", Guarded<SurfaceSavePng>},   {nullptr, nullptr}};
    luaL_register(L, "Host", hostFunctions);
    luaL_register(L, "Surface", surfaceFunctions);
    lua_pop(L, 2);
}
