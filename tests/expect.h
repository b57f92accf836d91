// The checks of the Windows test programs: each failure printed with the line
// of its case, and a last line that counts them all.
#pragma once

#include <cstdarg>
#include <cstdio>

inline int g_passed = 0;
inline int g_failed = 0;

// Counts the check; when it failed, prints the line and the formatted text.
inline bool Expect(bool ok, int line, const char* format, ...)
{
    if (ok) {
        g_passed++;
        return true;
    }
    g_failed++;
    std::printf("line %d: ", line);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    return false;
}

// Prints "N passed, N failed" and gives the program's exit status.
inline int ExpectSummary()
{
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed ? 1 : 0;
}
