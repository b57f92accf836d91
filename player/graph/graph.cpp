/*
 * Helpers for a DirectShow graph that copy the filters and pins of the graph's enumerators into
 * vectors of ComPtr, so callers work on a snapshot rather than on a live enumeration. EmptyGraph
 * and the Wine-only stop in StopGraphSplittersFirst both start from such a snapshot
 * (GraphFilters), and the stop orders it with RenderersThenSplitters, which judges each filter by
 * FilterPins and HasConnectedPin. UpstreamOutputs climbs from an output pin through filters that
 * have one connected input, and StreamIndex reads that chain to find which output of the first
 * branching filter carries the stream.
 */
#include "graph.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/trace.h"

// Zeroing type_ afterwards means a second call, as the destructor makes after Receive, frees
// nothing twice.
void ScopedMediaType::Clear()
{
    if (type_.cbFormat != 0) CoTaskMemFree(type_.pbFormat);
    if (type_.pUnk) type_.pUnk->Release();
    type_ = {};
}

std::vector<ComPtr<IBaseFilter>> GraphFilters(IGraphBuilder* graph)
{
    std::vector<ComPtr<IBaseFilter>> filters;
    ComPtr<IEnumFilters> enumerator;
    // A failed enumeration gives an empty vector, not an error.
    if (FAILED(Traced(graph->EnumFilters(&enumerator), "EnumFilters")) || !enumerator) return filters;
    ComPtr<IBaseFilter> filter;
    // S_FALSE means the end: only S_OK delivers a filter.
    while (enumerator->Next(1, filter.ReleaseAndGetAddressOf(), nullptr) == S_OK) filters.push_back(filter);
    return filters;
}

std::vector<ComPtr<IBaseFilter>> EmptyGraph(IGraphBuilder* graph)
{
    // Taken whole first: removing a filter invalidates an enumeration.
    std::vector<ComPtr<IBaseFilter>> filters = GraphFilters(graph);
    // A refused removal is only traced; that filter is still in the returned vector.
    for (const ComPtr<IBaseFilter>& filter : filters) Traced(graph->RemoveFilter(filter.Get()), "RemoveFilter");
    return filters;
}

namespace {

// The renderers (no output connected), then the filters that read the file's
// bytes (an input connected as a byte stream): its splitters, whose threads
// push every stream.
std::vector<ComPtr<IBaseFilter>> RenderersThenSplitters(IGraphBuilder* graph)
{
    // A filter counts as a renderer when none of its outputs is connected, even if it reads bytes;
    // it counts as a splitter only with a connected output and an input connected as
    // MEDIATYPE_Stream.
    std::vector<ComPtr<IBaseFilter>> renderers, splitters;
    for (const ComPtr<IBaseFilter>& filter : GraphFilters(graph)) {
        bool readsBytes = false;
        for (const ComPtr<IPin>& input : FilterPins(filter.Get(), PINDIR_INPUT)) {
            ScopedMediaType type;
            // Once one input is found reading bytes, the short-circuit asks no further pin for its
            // type.
            readsBytes = readsBytes || (SUCCEEDED(input->ConnectionMediaType(type.Receive())) &&
                                        IsEqualGUID(type.get().majortype, MEDIATYPE_Stream));
        }
        if (!HasConnectedPin(filter.Get(), PINDIR_OUTPUT))
            renderers.push_back(filter);
        else if (readsBytes)
            splitters.push_back(filter);
    }
    // Renderers come first in the result, so they are stopped before the splitters.
    renderers.insert(renderers.end(), splitters.begin(), splitters.end());
    return renderers;
}

}  // namespace

HRESULT StopGraphSplittersFirst(IGraphBuilder* graph, IMediaControl* control)
{
    OAFilterState state = State_Stopped;
    // Only under Wine, and only when the state can be read and is not already stopped; otherwise
    // just the graph's own Stop runs.
    if (RunningOnWine() && SUCCEEDED(control->GetState(0, &state)) && state != State_Stopped) {
        // The graph stops a running graph by pausing every filter first,
        // which would start the stopped ones streaming again.
        if (state == State_Running) Traced(control->Pause(), "Pause before the stop");
        for (const ComPtr<IBaseFilter>& filter : RenderersThenSplitters(graph))
            Traced(filter->Stop(), "a renderer's or splitter's own Stop");
    }
    // The result is that of the graph's Stop alone; the filters' own Stops are only traced.
    return control->Stop();
}

std::vector<ComPtr<IBaseFilter>> DirectSoundRenderers(std::vector<ComPtr<IBaseFilter>> filters)
{
    const auto isOther = [](const ComPtr<IBaseFilter>& filter) {
        CLSID id = {};
        return FAILED(filter->GetClassID(&id)) || !IsEqualCLSID(id, CLSID_DSoundRender);
    };
    // A filter whose class ID cannot be read is dropped as well; dropped filters are released as
    // they are erased.
    filters.erase(std::remove_if(filters.begin(), filters.end(), isOther), filters.end());
    return filters;
}

std::vector<ComPtr<IPin>> FilterPins(IBaseFilter* filter, PIN_DIRECTION direction)
{
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> enumerator;
    // A null filter gives an empty vector, so PinFilter's null result can be passed straight in.
    if (!filter || FAILED(Traced(filter->EnumPins(&enumerator), "EnumPins")) || !enumerator) return pins;
    ComPtr<IPin> pin;
    while (enumerator->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        PIN_DIRECTION pinDirection = PINDIR_INPUT;
        // A pin whose direction cannot be read is skipped.
        if (SUCCEEDED(pin->QueryDirection(&pinDirection)) && pinDirection == direction) pins.push_back(pin);
    }
    return pins;
}

ComPtr<IPin> FindFirstPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    std::vector<ComPtr<IPin>> pins = FilterPins(filter, direction);
    return pins.empty() ? nullptr : pins.front();
}

bool HasConnectedPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    for (const ComPtr<IPin>& pin : FilterPins(filter, direction)) {
        ComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) return true;
    }
    return false;
}

ComPtr<IBaseFilter> PinFilter(IPin* pin)
{
    PIN_INFO info = {};
    // pFilter arrives with a reference that QueryPinInfo added, and Adopt hands that reference to
    // the result.
    return SUCCEEDED(pin->QueryPinInfo(&info)) ? Adopt(info.pFilter) : nullptr;
}

std::vector<ComPtr<IPin>> UpstreamOutputs(IPin* output)
{
    // Deeper than any playback graph.
    constexpr size_t kMaxFiltersUp = 32;
    std::vector<ComPtr<IPin>> outputs;
    ComPtr<IPin> pin = output;
    // Example: grabber input ← converter ← decoder ← splitter ← source gives the outputs of the
    // converter, decoder, splitter and source; the source has no input, so the climb stops.
    while (pin && outputs.size() < kMaxFiltersUp) {
        outputs.push_back(pin);
        const std::vector<ComPtr<IPin>> inputs = FilterPins(PinFilter(pin.Get()).Get(), PINDIR_INPUT);
        ComPtr<IPin> feeding;
        // If the input is not connected, feeding stays null and the climb ends.
        if (inputs.size() == 1) inputs.front()->ConnectedTo(&feeding);
        pin = feeding;
    }
    return outputs;
}

size_t StreamIndex(IPin* pin)
{
    for (const ComPtr<IPin>& output : UpstreamOutputs(pin)) {
        const ComPtr<IBaseFilter> filter = PinFilter(output.Get());
        const std::vector<ComPtr<IPin>> outputs = FilterPins(filter.Get(), PINDIR_OUTPUT);
        // Filters with one input and one output, such as converters and decoders, are passed over.
        // Example: [decoder output, splitter output] skips the decoder; if the splitter's outputs
        // are [audio, video], the result is 1.
        if (outputs.size() == 1 && FilterPins(filter.Get(), PINDIR_INPUT).size() == 1) continue;
        const auto found = std::find_if(outputs.begin(), outputs.end(),
                                        [&](const ComPtr<IPin>& each) { return each.Get() == output.Get(); });
        return static_cast<size_t>(found - outputs.begin());
    }
    // Reached when the chain is empty, or when every filter on it is one-in, one-out.
    return 0;
}
