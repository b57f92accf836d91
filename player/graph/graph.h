// DirectShow graph helpers shared by the player's methods. COM references
// live in ComPtr, so that no early return leaks one.
#pragma once

#include <windows.h>
#include <dshow.h>

#include <vector>

#include "com_ptr.h"

// Owns what a filled AM_MEDIA_TYPE points to (its format block and pUnk).
class ScopedMediaType {
public:
    ScopedMediaType() = default;

    // Takes over a media type the platform allocated whole, as enumerations
    // give them: its contents for the owner's life, the structure at once.
    explicit ScopedMediaType(AM_MEDIA_TYPE* allocated) : type_(*allocated) { CoTaskMemFree(allocated); }

    ~ScopedMediaType() { Clear(); }

    ScopedMediaType(const ScopedMediaType&) = delete;
    ScopedMediaType& operator=(const ScopedMediaType&) = delete;

    // For a call that fills a media type: what it held before is freed.
    AM_MEDIA_TYPE* Receive()
    {
        Clear();
        return &type_;
    }

    const AM_MEDIA_TYPE& get() const { return type_; }

private:
    void Clear();
    AM_MEDIA_TYPE type_ = {};
};

// The filters of the graph, in the graph's order; empty when it gives none.
std::vector<ComPtr<IBaseFilter>> GraphFilters(IGraphBuilder* graph);

// Removes every filter from the graph and gives them back, so that the caller
// chooses when they are let go of. A filter the graph refuses to remove is
// traced and left, so that this always ends.
[[nodiscard]] std::vector<ComPtr<IBaseFilter>> EmptyGraph(IGraphBuilder* graph);

// Stops the graph through control. Under Wine its renderers are stopped
// first, so that nothing downstream holds a stream's thread, then its
// splitters, whose stop ends their streams' threads; the graph's own stop,
// which goes from downstream up, then stops the decoders with nothing left
// inside them. Wine's decoders (its MPEG audio decoder among them) free their
// sample queue as they stop, while the splitter's thread may still be inside
// their Receive, which takes no lock. Only renderers and splitters are
// stopped twice: Wine's filters clean up again on every Stop, which its
// decoders cannot survive, but these can.
HRESULT StopGraphSplittersFirst(IGraphBuilder* graph, IMediaControl* control);

// The DirectSound renderers among filters; the others are let go of.
std::vector<ComPtr<IBaseFilter>> DirectSoundRenderers(std::vector<ComPtr<IBaseFilter>> filters);

// The pins of a filter with that direction, in the filter's order.
std::vector<ComPtr<IPin>> FilterPins(IBaseFilter* filter, PIN_DIRECTION direction);

// The first pin of the filter with that direction, or null.
ComPtr<IPin> FindFirstPin(IBaseFilter* filter, PIN_DIRECTION direction);

// Whether any pin of the filter with that direction is connected.
bool HasConnectedPin(IBaseFilter* filter, PIN_DIRECTION direction);

// The filter a pin belongs to, or null.
ComPtr<IBaseFilter> PinFilter(IPin* pin);

// The output pins met going upstream from output: output itself, then the
// output that feeds its filter's one input, and so on while a filter has
// exactly one input, connected. Bounded, against a graph that loops.
std::vector<ComPtr<IPin>> UpstreamOutputs(IPin* output);

// The place of the stream that pin carries among its splitter's outputs,
// found by climbing through filters with one input and one output. Under
// Wine the splitter offers streams of one kind in an order that changes from
// run to run (GStreamer sorts them by stream ids it makes at random).
size_t StreamIndex(IPin* pin);

// Calls end(filter, input, upstream, type) for every filter that ends a
// stream of majorType in the graph: a filter without outputs whose first
// input connected with that type carries it, with the pin feeding it.
template <typename End>
void ForEachStreamEnd(IGraphBuilder* graph, const GUID& majorType, End end)
{
    for (const ComPtr<IBaseFilter>& filter : GraphFilters(graph)) {
        if (!FilterPins(filter.Get(), PINDIR_OUTPUT).empty()) continue;
        for (const ComPtr<IPin>& input : FilterPins(filter.Get(), PINDIR_INPUT)) {
            ScopedMediaType type;
            ComPtr<IPin> upstream;
            // VFW_E_NOT_CONNECTED: an input left unconnected carries nothing.
            if (FAILED(input->ConnectionMediaType(type.Receive())) || type.get().majortype != majorType ||
                FAILED(input->ConnectedTo(&upstream)))
                continue;
            end(filter, input, upstream, type.get());
            break;
        }
    }
}
