#include "crash_status.h"

#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "address_name.h"

namespace {

// Room for what a crash report says: up to 16 places of a module or file.
constexpr size_t kReportSize = 16 * (MAX_PATH + 20) + 40;

// Writes through Win32 rather than the C runtime, whose stream locks the
// crashed thread may hold, and ends the process at once.
[[noreturn]] void Crashed(const char* what)
{
    char message[kReportSize + 40];
    int length = std::snprintf(message, sizeof message, "velmora_host: crashed: %s\n", what);
    if (length > static_cast<int>(sizeof message) - 1) length = sizeof message - 1;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(length), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), kCrashStatus);
    for (;;) Sleep(INFINITE);
}

// Whether ADDRESS could be a return address: in executable memory of a loaded
// module, just after a call instruction (E8 rel32, or FF /2 of 2, 3 or 6 bytes).
bool LooksReturnedTo(const uint8_t* address)
{
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(address, &region, sizeof region) || region.State != MEM_COMMIT || region.Type != MEM_IMAGE ||
        !(region.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) ||
        address - 6 < static_cast<const uint8_t*>(region.BaseAddress))
        return false;
    return address[-5] == 0xE8 || address[-2] == 0xFF || address[-3] == 0xFF || address[-6] == 0xFF;
}

// The words on this thread's stack above FRAME that look like return
// addresses: the callers of the function at FRAME, nearest first, with now
// and then a stale one among them. Each as "NAME+0xOFFSET".
void DescribeCallers(const void* frame, char* text, size_t size)
{
    text[0] = '\0';
    // The stack is committed from its top down to below here in one region.
    MEMORY_BASIC_INFORMATION stack;
    if (!VirtualQuery(frame, &stack, sizeof stack)) return;
    auto word = static_cast<const uintptr_t*>(frame);
    const auto top = reinterpret_cast<const uintptr_t*>(static_cast<const char*>(stack.BaseAddress) + stack.RegionSize);
    size_t used = 0;
    for (int found = 0; word < top && found < 16 && used + MAX_PATH + 20 < size; word++) {
        const auto* address = reinterpret_cast<const uint8_t*>(*word);
        if (!LooksReturnedTo(address)) continue;
        char where[MAX_PATH + 20];
        DescribeAddress(address, where, sizeof where);
        used += std::snprintf(text + used, size - used, "%s%s", found++ ? " < " : "", where);
    }
}

LONG WINAPI UnhandledException(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    char where[MAX_PATH + 20];
    DescribeAddress(record->ExceptionAddress, where, sizeof where);
    char what[kReportSize];
    int length = std::snprintf(what, sizeof what, "exception 0x%08lx at %p (%s) on thread %lu", record->ExceptionCode,
                               record->ExceptionAddress, where, GetCurrentThreadId());
    // An access violation says whether it read (0), wrote (1) or ran (8), and where.
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2 && length > 0 &&
        length < static_cast<int>(sizeof what))
        std::snprintf(what + length, sizeof what - length, ", %s %p",
                      record->ExceptionInformation[0] == 1   ? "writing"
                      : record->ExceptionInformation[0] == 8 ? "running"
                                                             : "reading",
                      reinterpret_cast<void*>(record->ExceptionInformation[1]));
    // Who called the faulting code, from the faulting thread's stack.
    length = static_cast<int>(std::strlen(what));
    if (length + 16 < static_cast<int>(sizeof what)) {
        length += std::snprintf(what + length, sizeof what - length, ", called from ");
        DescribeCallers(reinterpret_cast<const void*>(exception->ContextRecord->Esp), what + length,
                        sizeof what - length);
    }
    Crashed(what);
}

}  // namespace

void EndCrashesWithTheirStatus()
{
    SetUnhandledExceptionFilter(UnhandledException);
    std::set_terminate([] { Crashed("a C++ exception that nothing caught"); });
    // The C runtime's abort() would end the process with 3, the watchdog's status.
    std::signal(SIGABRT, [](int) {
        char what[kReportSize];
        int length = std::snprintf(what, sizeof what, "abort, called from ");
        DescribeCallers(__builtin_frame_address(0), what + length, sizeof what - length);
        Crashed(what);
    });
}
