/*
 * Holds the default DirectSound device open for the object's life, but only when the graph
 * contains a DirectSound renderer. When there is none, or when creating or opening the device
 * fails, device_ stays empty.
 */
#include "graph/sound_device_hold.h"

#include <algorithm>

#include "platform/trace.h"

namespace {

// A filter whose class ID cannot be read is not counted as a renderer.
bool IsDirectSoundRenderer(const ComPtr<IBaseFilter>& filter)
{
    CLSID id = {};
    return SUCCEEDED(filter->GetClassID(&id)) && IsEqualCLSID(id, CLSID_DSoundRender);
}

}  // namespace

SoundDeviceHold::SoundDeviceHold(IGraphBuilder* graph)
{
    const std::vector<ComPtr<IBaseFilter>> filters = GraphFilters(graph);
    // With no such renderer, device_ stays null and nothing is held.
    if (std::none_of(filters.begin(), filters.end(), IsDirectSoundRenderer)) return;
    // The default device, as the renderer opens it.
    if (FAILED(Traced(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound8,
                                       reinterpret_cast<void**>(device_.GetAddressOf())),
                      "creation of DirectSound")) ||
        FAILED(Traced(device_->Initialize(nullptr), "the opening of the sound device")))
        device_.Reset();
}
