// A module whose factory hands out one interface, a text that names it.
#include <cstring>

#include "probe_factory.h"

namespace {
const char kInterface[] = PROBE_INTERFACE_VERSION;
}

extern "C" __declspec(dllexport) void* CreateInterface(const char* name, int* returnCode)
{
    bool known = std::strcmp(name, PROBE_INTERFACE_VERSION) == 0;
    if (returnCode) *returnCode = known ? 0 : 1;
    return known ? const_cast<char*>(kInterface) : nullptr;
}
