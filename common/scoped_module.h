// Owns one reference to a loaded module (what LoadLibrary counted) and frees
// it whichever way its owner is left, unless handed on with release().
#pragma once

#include <windows.h>

class ScopedModule {
public:
    ScopedModule() = default;

    explicit ScopedModule(HMODULE module) : module_(module) {}

    ~ScopedModule() { reset(); }

    ScopedModule(const ScopedModule&) = delete;
    ScopedModule& operator=(const ScopedModule&) = delete;

    HMODULE get() const { return module_; }

    explicit operator bool() const { return module_ != nullptr; }

    // Frees the module held and takes this one.
    void reset(HMODULE module = nullptr)
    {
        if (module_) FreeLibrary(module_);
        module_ = module;
    }

    // Hands the reference on, to be freed by its new owner.
    HMODULE release()
    {
        HMODULE module = module_;
        module_ = nullptr;
        return module;
    }

private:
    HMODULE module_ = nullptr;
};
