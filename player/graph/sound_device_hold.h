// The process's sound device, kept open while a graph's sound renderer is
// replaced by the next one's.
#pragma once

#include <dsound.h>

#include "graph/graph.h"

// Wine closes its DirectSound device when the last renderer on it goes (its
// mixer thread and sound stream: 2-12 ms) and opens it again for the next
// renderer. Made before a graph with a DirectSound renderer is emptied and
// kept until the next file is rendered, this holds the device, so the old
// renderer's release and the new one's creation both find it open. It holds
// nothing when the graph has no such renderer or there is no sound device.
class SoundDeviceHold {
public:
    explicit SoundDeviceHold(IGraphBuilder* graph);

    SoundDeviceHold(const SoundDeviceHold&) = delete;
    SoundDeviceHold& operator=(const SoundDeviceHold&) = delete;

private:
    ComPtr<IDirectSound8> device_;
};
