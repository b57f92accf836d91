/*
 * Times the steps of loading a file with the high-resolution performance counter. Each Mark
 * appends a step's name and its milliseconds since the last mark to one fixed line, then restarts
 * the clock. Print then renders the same path in a DirectShow filter graph of its own, times the
 * render and the teardown, and writes it all as one line on standard error.
 */
#include "load_steps.h"

#ifdef VELMORA_LOAD_STEPS

#include <dshow.h>

#include <algorithm>
#include <cstdio>

#include "graph/graph.h"
#include "platform/sound_devices.h"

namespace {

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency)
{
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

LoadSteps::LoadSteps()
{
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&last_);
}

void LoadSteps::Mark(const char* step)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int written =
        snprintf(line_ + used_, sizeof line_ - used_, " %s %.3f", step, Milliseconds(last_, now, frequency_));
    // snprintf returns what it would have written, so clamping keeps used_ inside the buffer: with
    // 505 used and 12 wanted, used_ becomes 511 and later marks add nothing.
    if (written > 0) used_ = std::min(sizeof line_ - 1, used_ + static_cast<size_t>(written));
    // The counter is read again so formatting time is not charged to the next step.
    QueryPerformanceCounter(&last_);
}

void LoadSteps::Print(const wchar_t* path)
{
    LARGE_INTEGER start, built, released;
    const SoundDeviceHold soundDevice;
    QueryPerformanceCounter(&start);
    ComPtr<IGraphBuilder> graph;
    // Stays -1 when creating the graph or rendering fails.
    double rendered = -1;
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&graph))) &&
        SUCCEEDED(graph->RenderFile(path, nullptr))) {
        QueryPerformanceCounter(&built);
        rendered = Milliseconds(start, built, frequency_);
    }
    static_cast<void>(EmptyGraph(graph.Get()));
    graph.Reset();
    QueryPerformanceCounter(&released);
    // platform_release is the whole span less the render, so it is the cost of emptying and
    // releasing the graph.
    fprintf(stderr, "load:%s platform_alone %.3f platform_release %.3f\n", line_, rendered,
            Milliseconds(start, released, frequency_) - rendered);
    fflush(stderr);
}

#endif
