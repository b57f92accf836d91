/*
 * Writes failed HRESULTs to the debug output and hands every result back unchanged.
 */
#include "trace.h"

#include <cstdio>

HRESULT Traced(HRESULT result, const char* what)
{
    if (FAILED(result)) {
        char line[160];
        snprintf(line, sizeof line, "velmora: %s failed (0x%08lx)\n", what, static_cast<unsigned long>(result));
        OutputDebugStringA(line);
    }
    return result;
}
