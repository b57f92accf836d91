// Takes the process's free address space away, so that a script can bring a
// module to the end of the address space without first filling it.
#pragma once

#include <cstddef>

// Reserves every free block of the address space but the largest, and all of
// the largest but its first `left` bytes. Gives the bytes reserved.
size_t ReserveAddressSpace(size_t left);

// Gives back everything ReserveAddressSpace took.
void ReleaseAddressSpace();
