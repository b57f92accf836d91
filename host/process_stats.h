// The Host table's view of the process itself: what it holds, and the
// address space a test may take from it.
#pragma once

extern "C" {
#include "lua.h"
}

// Host.PrivateBytes(): bytes the process holds for itself, or nothing.
int HostPrivateBytes(lua_State* L);

// Host.ProcessStats(): a table of what the process holds now: threads,
// handles, privateBytes (-1 where the system cannot tell), and its user
// address space walked with VirtualQuery: committed, reserved (reserved and
// not committed), free, and largestFree, the largest free block, and
// virtualSize, all the process has mapped (0 where unknown), in bytes.
int HostProcessStats(lua_State* L);

// Host.ThreadStarts(): where each Windows thread of the process began, as
// "NAME+0xOFFSET", one string a thread.
int HostThreadStarts(lua_State* L);

// Host.HandleTypes(): how many handles the process holds of each kind of
// kernel object, by the kind's name ("Event", "File", "Thread"...).
int HostHandleTypes(lua_State* L);

// Host.ReserveAddressSpace(mb): reserves the free address space but mb
// megabytes, left in one block; gives the megabytes reserved.
int HostReserveAddressSpace(lua_State* L);

// Host.ReleaseAddressSpace(): gives back what Host.ReserveAddressSpace took.
int HostReleaseAddressSpace(lua_State* L);
