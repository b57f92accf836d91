/*
 * Gives Lua scripts figures about the running process: thread counts and start addresses from a
 * Toolhelp snapshot, handles from the system's handle table, private commit from psapi, and the
 * address space from WalkAddressSpace and VirtualSize. Helpers in the anonymous namespace gather
 * each figure, and the Host* functions push their results onto the Lua stack, returning how many
 * values they pushed. The ntdll queries are looked up through ProcAddress; when a lookup or query
 * fails, the helpers fall back to "?", false or -1. HostReleaseAddressSpace gives back what
 * HostReserveAddressSpace took.
 */
#include "process_stats.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "address_name.h"
#include "address_reserve.h"
#include "address_space.h"
#include "proc_address.h"
#include "scoped_handle.h"

extern "C" {
#include "lauxlib.h"
}

namespace {

// Converts between bytes and the megabytes the Lua side uses; for example, 1.5 megabytes is
// 1572864 bytes.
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
    // The snapshot holds the threads of every process whatever the second argument is, so the loop
    // counts only those owned by this process.
    ScopedKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot.valid()) return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    // Thread32First requires dwSize to be set. The loop ends when First or Next returns FALSE, so
    // a snapshot with no threads of ours gives 0.
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) count++;
    return count;
}

// Where each Windows thread of the process began, as "NAME+0xOFFSET".
std::vector<std::string> ThreadStarts()
{
    std::vector<std::string> starts;
    ScopedKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot.valid()) return starts;
    // ThreadQuerySetWin32StartAddress (9).
    using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    // When ntdll has no such export, query is null and every thread is listed as "?".
    const auto query = ProcAddress<QueryFn>(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread");
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
        ScopedKernelHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
        void* start = nullptr;
        // Starts as "?" so that a thread that cannot be opened or queried still gets its entry,
        // keeping one string per thread.
        char where[MAX_PATH + 20] = "?";
        // A status of 0 means success; start then holds the thread's start address, and
        // DescribeAddress writes its name-and-offset form into where, bounded by its size.
        if (thread.valid() && query && query(thread.get(), 9, &start, sizeof start, nullptr) == 0)
            DescribeAddress(start, where, sizeof where);
        starts.emplace_back(where);
    }
    return starts;
}

// The values of the handles this process holds, from the system's handle
// table (Wine answers GetProcessHandleCount with 0); false when it cannot
// tell.
bool OwnHandles(std::vector<HANDLE>* handles)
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
    // Every failing status, not only a buffer that is too small, leads to another try. A null
    // query skips the loop entirely and gives false.
    for (int attempt = 0; query && attempt < 8; attempt++) {
        ULONG needed = 0;
        const LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            // The answer begins with the entry count, and the entries follow at a pointer-sized
            // offset from the start of the buffer.
            const ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
            const auto* entry = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
            for (ULONG i = 0; i < entries; i++)
                if (entry[i].ownerProcessId == GetCurrentProcessId())
                    handles->push_back(reinterpret_cast<HANDLE>(uintptr_t{entry[i].handle}));
            return true;
        }
        // Each failed try grows the buffer to twice its size or to what needed reports, whichever
        // is larger. While needed stays small, the eight tries use 64 KiB, 128 KiB and so on up to
        // 8 MiB.
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed));
    }
    return false;
}

// How many handles the process holds, or -1 when neither the handle table
// nor the system's count can tell.
int HandleCount()
{
    std::vector<HANDLE> handles;
    // The handle table's count is preferred. In the fallback, a zero from GetProcessHandleCount is
    // treated as unknown and also gives -1.
    if (OwnHandles(&handles)) return static_cast<int>(handles.size());
    DWORD count = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &count) && count ? static_cast<int>(count) : -1;
}

// The kind of kernel object behind a handle ("Event", "File", "Thread"...),
// or "?".
std::string HandleType(HANDLE handle)
{
    // ObjectTypeInformation (2) starts with the type's name.
    using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    // Static, so the lookup happens once even though HandleTypes calls this for every handle.
    static const auto query = ProcAddress<QueryFn>(GetModuleHandleA("ntdll.dll"), "NtQueryObject");
    // Aligned so that the UNICODE_STRING read from the start of the buffer has its pointer member
    // suitably aligned.
    alignas(8) char buffer[1024];
    if (!query || query(handle, 2, buffer, sizeof buffer, nullptr) != 0) return "?";
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
    std::string text;
    // Length is in bytes, so dividing by sizeof(WCHAR) gives the character count. Each character
    // is narrowed to char, which leaves ASCII type names such as "Event" intact.
    for (USHORT i = 0; i < name->Length / sizeof(WCHAR); i++) text += static_cast<char>(name->Buffer[i]);
    return text.empty() ? "?" : text;
}

// Needs the target table at the top of the stack. lua_setfield pops only the value, so the table
// stays on top for the next call.
void SetNumber(lua_State* L, const char* field, double value)
{
    lua_pushnumber(L, value);
    lua_setfield(L, -2, field);
}

}  // namespace

int HostPrivateBytes(lua_State* L)
{
    const double bytes = PrivateBytes();
    // Returns no value rather than -1, so the script sees nil when the figure is unknown.
    if (bytes < 0) return 0;
    lua_pushnumber(L, bytes);
    return 1;
}

int HostReserveAddressSpace(lua_State* L)
{
    const double megabytes = luaL_checknumber(L, 1);
    // The negated comparison also rejects NaN, which fails every comparison; luaL_argerror raises
    // a Lua error.
    if (!(megabytes >= 0 && megabytes < 4096)) return luaL_argerror(L, 1, "megabytes must be from 0 to 4095");
    // The bytes reserved are converted back to megabytes for the script.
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
    // Each SetNumber adds a field to this table. The counts arrive as -1 when their helpers cannot
    // tell.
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

int HostThreadStarts(lua_State* L)
{
    const std::vector<std::string> starts = ThreadStarts();
    // Sizes the array part for one string per thread, stored at keys 1 to n as Lua arrays expect.
    lua_createtable(L, static_cast<int>(starts.size()), 0);
    for (size_t i = 0; i < starts.size(); i++) {
        lua_pushstring(L, starts[i].c_str());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int HostHandleTypes(lua_State* L)
{
    std::vector<HANDLE> handles;
    // When the handle table cannot be read the list stays empty, and so does the returned table.
    OwnHandles(&handles);
    std::map<std::string, int> counts;
    // Groups handles by type name; for example, three Event handles and one File handle give
    // {Event=3, File=1}. Handles whose type cannot be read are counted under "?".
    for (HANDLE handle : handles) counts[HandleType(handle)]++;
    lua_newtable(L);
    for (const auto& [type, count] : counts) SetNumber(L, type.c_str(), count);
    return 1;
}
