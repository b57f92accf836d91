/*
 * DescribeAddress asks Windows for the module holding the address and writes its file name,
 * without folders, with the offset from the module's base. When no module holds it,
 * DescribeUnixAddress reads the process's Unix memory map through the Z: drive and names the
 * mapped file, with the offset within that file. The map is read in chunks into one static buffer
 * that every call shares.
 */
#include "address_name.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scoped_handle.h"

namespace {

// Under Wine, the process's own Unix libraries (GStreamer's among them) share
// its address space: "PATH+0xOFFSET" from the Unix process's map, read
// through Wine's Z: drive. "?" where that says nothing (on Windows).
void DescribeUnixAddress(const void* address, char* text, size_t size)
{
    // Written first, so that each early return leaves "?".
    std::snprintf(text, size, "?");
    ScopedKernelHandle maps(
        CreateFileA("Z:\\proc\\self\\maps", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!maps.valid()) return;
    const unsigned long long wanted = reinterpret_cast<uintptr_t>(address);
    static char buffer[1 << 16];
    size_t held = 0;
    for (;;) {
        DWORD got = 0;
        // One byte is kept free for the terminator. A line that fills the whole buffer leaves room
        // for no more bytes, so the scan ends with "?".
        if (!ReadFile(maps.get(), buffer + held, static_cast<DWORD>(sizeof buffer - 1 - held), &got, nullptr) ||
            got == 0)
            break;
        held += got;
        buffer[held] = '\0';
        char* line = buffer;
        for (char* end; (end = std::strchr(line, '\n')) != nullptr; line = end + 1) {
            *end = '\0';
            unsigned long long start = 0, stop = 0, offset = 0;
            int pathAt = 0;
            // Fields are start-end, permissions, file offset, device and inode, and %n marks where
            // the path begins. A line with no path, such as an anonymous mapping, is skipped. For
            // example, address 0x7f001234 in "7f000000-7f100000 r-xp 00002000 ...
            // /usr/lib/libx.so" gives "/usr/lib/libx.so+0x3234".
            if (std::sscanf(line, "%llx-%llx %*s %llx %*s %*s %n", &start, &stop, &offset, &pathAt) >= 3 &&
                pathAt > 0 && wanted >= start && wanted < stop && line[pathAt]) {
                std::snprintf(text, size, "%s+0x%llx", line + pathAt, wanted - start + offset);
                return;
            }
        }
        // The unfinished last line moves to the front, to be completed by the next read.
        held = std::strlen(line);
        std::memmove(buffer, line, held);
    }
}

}  // namespace

void DescribeAddress(const void* address, char* text, size_t size)
{
    HMODULE module = nullptr;
    char path[MAX_PATH] = "";
    // With an unchanged reference count, no reference is taken and none is freed.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const char*>(address), &module) ||
        !GetModuleFileNameA(module, path, sizeof path)) {
        DescribeUnixAddress(address, text, size);
        return;
    }
    const char* name = path;
    // Both slash kinds split the path.
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') name = p + 1;
    std::snprintf(
        text, size, "%s+0x%lx", name,
        static_cast<unsigned long>(static_cast<const char*>(address) - reinterpret_cast<const char*>(module)));
}
