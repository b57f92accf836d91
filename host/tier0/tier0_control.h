// Controls of the stand-in tier0, for the host and the loader's tests.
#pragma once

#include <string>
#include <vector>

#include "tier0.h"

struct Tier0Control {
    std::string commandLine;     // parameters separated by blanks
    bool threadedLoad = false;   // GetThreadedLoadLibraryFunc gives a callback
    unsigned callbackCalls = 0;  // how often that callback ran
    // A new thread starts its work only after the callback has run once more,
    // as a slow load would: whoever waits for it must call the callback.
    bool holdThreads = false;
    unsigned threadsCreated = 0;      // by CreateSimpleThread
    unsigned threadsReleased = 0;     // by ReleaseThreadHandle
    std::vector<std::string> errors;  // every Error report, formatted
};

typedef Tier0Control* (*Tier0ControlFn)();
