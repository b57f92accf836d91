// Owns a Win32 handle for a block and closes it, with the function its kind
// needs, whichever way the block is left.
#pragma once

#include <windows.h>

template <BOOL(WINAPI* Close)(HANDLE)>
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}

    ~ScopedHandle()
    {
        if (valid()) Close(handle_);
    }

    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    // Win32 calls that fail give INVALID_HANDLE_VALUE or null, by kind.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

    HANDLE get() const { return handle_; }

    // Closes the handle held and takes this one.
    void reset(HANDLE handle)
    {
        if (valid()) Close(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

// A file, event, thread or other kernel object.
using ScopedKernelHandle = ScopedHandle<CloseHandle>;
