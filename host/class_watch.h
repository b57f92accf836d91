// Stands between the module and DirectShow's own objects, for tests: class
// objects registered in this process make the real filter graph manager,
// Sample Grabber and Null Renderer (asked of their DLLs) inside an outer
// object that forwards to them. That lets a test refuse a class or one
// interface of it, and list the filters of every graph still alive.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <wrl/client.h>

#include <string>
#include <vector>

struct WatchSettings {
    std::string refusedClass;      // "", "FilterGraph", "SampleGrabber" or "NullRenderer"
    std::string refusedInterface;  // "", or an interface name such as "IMediaSeeking"
};

// Needs COM entered on the calling thread. False when a name is unknown or
// a real class cannot be reached.
bool StartWatching(const WatchSettings& settings, std::string& problem);
void StopWatching();

// How many watched objects of every class are alive now.
int WatchedObjects();

// While set, the watched graphs' IMediaControl::Stop fails and stops
// nothing. Set on the scripting thread; the stops may come from any.
void FailStops(bool fail);

// A filter graph manager still alive, and its filters. Busy when a call
// that may add or remove filters (a load may never return) held the graph
// all through a short wait; then no filters are listed.
struct LiveGraph {
    std::vector<Microsoft::WRL::ComPtr<IBaseFilter>> filters;
    bool busy = false;
};

// Each filter graph manager still alive, oldest first; one that failed to
// be made has no filters.
std::vector<LiveGraph> LiveGraphs();

// The filter names of each filter graph manager still alive, oldest first;
// a busy graph has one name, in parentheses.
std::vector<std::vector<std::string>> WatchedGraphs();
