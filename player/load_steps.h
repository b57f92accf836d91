// How long each step of RenderFile takes, for scripts/bench-load: built with
// VELMORA_LOAD_STEPS, RenderFile prints one line on the standard error:
// "load: STEP MS ...", then the same file rendered by the platform alone
// into a graph of its own. Otherwise every call is empty.
#pragma once

#include <windows.h>

#ifdef VELMORA_LOAD_STEPS

class LoadSteps {
public:
    LoadSteps();
    // The time since the last mark (or since the start) is step's.
    void Mark(const char* step);
    // Prints the steps, then renders path alone and prints how long that took.
    void Print(const wchar_t* path);

private:
    LARGE_INTEGER frequency_ = {};
    LARGE_INTEGER last_ = {};
    char line_[512] = {};
    size_t used_ = 0;
};

#else

class LoadSteps {
public:
    void Mark(const char*) {}

    void Print(const wchar_t*) {}
};

#endif
