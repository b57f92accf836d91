// The process's user address space, walked region by region with VirtualQuery.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>

#include "proc_address.h"

// Calls visit(region) for each region of the user address space, lowest first.
template <typename Visit>
void ForEachRegion(Visit visit)
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    auto* address = static_cast<char*>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region = {};
    while (address < system.lpMaximumApplicationAddress && VirtualQuery(address, &region, sizeof region)) {
        visit(region);
        address = static_cast<char*>(region.BaseAddress) + region.RegionSize;
    }
}

struct AddressSpace {
    size_t committed = 0;
    size_t reserved = 0;  // reserved and not committed
    size_t free = 0;
    size_t largestFree = 0;  // the largest free block
};

inline AddressSpace WalkAddressSpace()
{
    AddressSpace space;
    ForEachRegion([&](const MEMORY_BASIC_INFORMATION& region) {
        if (region.State == MEM_COMMIT)
            space.committed += region.RegionSize;
        else if (region.State == MEM_RESERVE)
            space.reserved += region.RegionSize;
        else if (region.State == MEM_FREE) {
            space.free += region.RegionSize;
            if (region.RegionSize > space.largestFree) space.largestFree = region.RegionSize;
        }
    });
    return space;
}

// The bytes the process has mapped in all, or 0 when the system does not
// say. Under Wine this counts the Unix side too (GStreamer's memory and
// thread stacks), which VirtualQuery reports only as reserved.
inline uint64_t VirtualSize()
{
    using QueryFn = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    auto query = ProcAddress<QueryFn>(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess");
    VM_COUNTERS counters = {};
    if (!query || query(GetCurrentProcess(), ProcessVmCounters, &counters, sizeof counters, nullptr) < 0) return 0;
    return counters.VirtualSize;
}

// What a 32-bit process can address at most (a 64-bit system's limit for
// it): under Wine, what of it is not mapped is all the Unix side has left.
constexpr uint64_t kProcessAddressRange = uint64_t{1} << 32;
