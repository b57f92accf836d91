/*
 * FreeBlocks records the free regions as they are at the call, and Reserve reserves each one,
 * trimmed to allocation-granularity bounds. Each reservation's base goes into g_reservations,
 * which ReleaseAddressSpace empties. Calls add to what earlier calls reserved.
 */
#include "address_reserve.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "address_space.h"

namespace {

// VirtualFree with MEM_RELEASE needs the base VirtualAlloc gave, with a size of 0.
std::vector<void*> g_reservations;

struct Block {
    char* base;
    size_t size;
};

std::vector<Block> FreeBlocks()
{
    std::vector<Block> blocks;
    ForEachRegion([&](const MEMORY_BASIC_INFORMATION& region) {
        if (region.State == MEM_FREE) blocks.push_back({static_cast<char*>(region.BaseAddress), region.RegionSize});
    });
    return blocks;
}

// Reserves what of [base, base + size) the allocation granularity allows.
size_t Reserve(char* base, size_t size)
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const uintptr_t granularity = system.dwAllocationGranularity;
    // With granularity 0x10000, base 0x12345000 and size 0x30000: start is 0x12350000, end is
    // 0x12375000, and length is 0x20000.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(base) + granularity - 1) / granularity * granularity;
    const uintptr_t end = reinterpret_cast<uintptr_t>(base) + size;
    // A block holding no whole granule after rounding reserves nothing.
    if (end <= start || end - start < granularity) return 0;
    const size_t length = (end - start) / granularity * granularity;
    void* reserved = VirtualAlloc(reinterpret_cast<void*>(start), length, MEM_RESERVE, PAGE_NOACCESS);
    if (!reserved) return 0;
    g_reservations.push_back(reserved);
    return length;
}

}  // namespace

size_t ReserveAddressSpace(size_t left)
{
    std::vector<Block> blocks = FreeBlocks();
    if (blocks.empty()) return 0;
    size_t largest = 0;
    // The strict comparison makes the first of equal-sized blocks the largest.
    for (size_t i = 1; i < blocks.size(); i++)
        if (blocks[i].size > blocks[largest].size) largest = i;
    size_t taken = 0;
    for (size_t i = 0; i < blocks.size(); i++) {
        if (i != largest)
            taken += Reserve(blocks[i].base, blocks[i].size);
        else if (blocks[i].size > left)
            taken += Reserve(blocks[i].base + left, blocks[i].size - left);
    }
    return taken;
}

void ReleaseAddressSpace()
{
    for (void* reserved : g_reservations) VirtualFree(reserved, 0, MEM_RELEASE);
    g_reservations.clear();
}
