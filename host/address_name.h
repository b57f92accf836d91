// Names a place in the process by its module, for reports that must mean
// the same in every run.
#pragma once

#include <windows.h>

#include <cstddef>

// "NAME+0xOFFSET" for an address inside a loaded module (under Wine, also a
// Unix library of the process), else "?": Wine's own DLLs load at addresses
// that differ from run to run. Safe in a crash handler: no allocation, no C
// runtime stream.
void DescribeAddress(const void* address, char* text, size_t size);
