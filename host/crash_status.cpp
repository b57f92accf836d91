#include "crash_status.h"

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <exception>

namespace {

// Writes through Win32 rather than the C runtime, whose stream locks the
// crashed thread may hold, and ends the process at once.
[[noreturn]] void Crashed(const char* what)
{
    char message[200];
    int length = std::snprintf(message, sizeof message, "velmora_host: crashed: %s\n", what);
    if (length > static_cast<int>(sizeof message) - 1) length = sizeof message - 1;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(length), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), kCrashStatus);
    for (;;) Sleep(INFINITE);
}

LONG WINAPI UnhandledException(EXCEPTION_POINTERS* exception)
{
    char what[100];
    std::snprintf(what, sizeof what, "exception 0x%08lx at %p", exception->ExceptionRecord->ExceptionCode,
                  exception->ExceptionRecord->ExceptionAddress);
    Crashed(what);
}

}  // namespace

void EndCrashesWithTheirStatus()
{
    SetUnhandledExceptionFilter(UnhandledException);
    std::set_terminate([] { Crashed("a C++ exception that nothing caught"); });
    // The C runtime's abort() would end the process with 3, the watchdog's status.
    std::signal(SIGABRT, [](int) { Crashed("abort"); });
}
