#include "process_stats.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "address_reserve.h"
#include "address_space.h"
#include "proc_address.h"
#include "scoped_handle.h"

extern "C" {
#include "lauxlib.h"
}

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// Bytes of memory the process holds for itself (its private commit), or -1.
double PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<double>(counters.PagefileUsage);
}

// The Windows threads of this process (a GStreamer thread under Wine is a
// Unix thread only, and is not among them).
int ThreadCount()
{
    ScopedKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot.valid()) return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) count++;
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

void SetNumber(lua_State* L, const char* field, double value)
{
    lua_pushnumber(L, value);
    lua_setfield(L, -2, field);
}

}  // namespace

int HostPrivateBytes(lua_State* L)
{
    const double bytes = PrivateBytes();
    if (bytes < 0) return 0;
    lua_pushnumber(L, bytes);
    return 1;
}

int HostReserveAddressSpace(lua_State* L)
{
    const double megabytes = luaL_checknumber(L, 1);
    if (!(megabytes >= 0 && megabytes < 4096)) return luaL_argerror(L, 1, "megabytes must be from 0 to 4095");
    lua_pushnumber(L, ReserveAddressSpace(static_cast<size_t>(megabytes * kMegabyte)) / kMegabyte);
    return 1;
}

int HostReleaseAddressSpace(lua_State*)
{
    ReleaseAddressSpace();
    return 0;
}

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
