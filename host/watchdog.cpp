#include "watchdog.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "lock.h"
#include "scoped_handle.h"

namespace {

// Everything below is shared by the scripting thread and the watchdog's
// thread, and read or written only under g_lock.
CLock g_lock;
HANDLE g_changed = nullptr;   // set when a deadline changes; null until the thread runs
ULONGLONG g_runDeadline = 0;  // GetTickCount64 times; 0 for none
ULONGLONG g_waitDeadline = 0;
std::string g_phase = "the host to start";
ULONGLONG g_phaseSince = GetTickCount64();
std::string g_waiting;  // empty when the script names no wait
ULONGLONG g_waitingSince = 0;

ULONGLONG EarliestDeadline()
{
    if (!g_runDeadline) return g_waitDeadline;
    if (!g_waitDeadline) return g_runDeadline;
    return g_runDeadline < g_waitDeadline ? g_runDeadline : g_waitDeadline;
}

// Writes through Win32 rather than the C runtime, whose stream locks the
// blocked thread may hold, and ends the process at once.
[[noreturn]] void Expire(ULONGLONG now)
{
    const bool named = !g_waiting.empty();
    const ULONGLONG since = named ? g_waitingSince : g_phaseSince;
    char message[600];
    int length = std::snprintf(message, sizeof message, "watchdog: still waiting for %s after %.1f s\n",
                               (named ? g_waiting : g_phase).c_str(), static_cast<double>(now - since) / 1000.0);
    if (length > static_cast<int>(sizeof message) - 1) length = sizeof message - 1;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(length), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), kWatchdogStatus);
    for (;;) Sleep(INFINITE);
}

DWORD WINAPI Watch(void*)
{
    for (;;) {
        DWORD timeout;
        {
            CLockGuard locked(&g_lock);
            const ULONGLONG deadline = EarliestDeadline();
            const ULONGLONG now = GetTickCount64();
            if (deadline && now >= deadline) Expire(now);
            timeout = deadline ? static_cast<DWORD>(deadline - now) : INFINITE;
        }
        WaitForSingleObject(g_changed, timeout);
    }
}

// Starts the thread on the first deadline; then tells it the deadlines changed.
// Called under g_lock.
void DeadlinesChanged()
{
    if (!g_changed) {
        g_changed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        // The thread runs for the rest of the process; its handle is not needed.
        const ScopedKernelHandle thread(g_changed ? CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr) : nullptr);
        if (!thread.valid()) {
            std::fprintf(stderr, "watchdog: cannot start its thread (error %lu)\n", GetLastError());
            return;
        }
    }
    SetEvent(g_changed);
}

ULONGLONG After(double seconds)
{
    return GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
}

}  // namespace

void StartWatchdog(double seconds)
{
    CLockGuard locked(&g_lock);
    g_runDeadline = After(seconds);
    DeadlinesChanged();
}

void WatchdogWaiting(const char* what, double seconds)
{
    CLockGuard locked(&g_lock);
    g_waiting = what ? what : "";
    g_waitingSince = GetTickCount64();
    const ULONGLONG before = g_waitDeadline;
    g_waitDeadline = what && seconds > 0 ? After(seconds) : 0;
    if (g_waitDeadline || before) DeadlinesChanged();
}

void WatchdogPhase(const char* phase)
{
    CLockGuard locked(&g_lock);
    g_phase = phase;
    g_phaseSince = GetTickCount64();
}
