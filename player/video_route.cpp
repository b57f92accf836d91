#include "video_route.h"

#include <dshow.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "filter_classes.h"
#include "graph/video_types.h"
#include "file_facts.h"
#include "platform/trace.h"

namespace {

const wchar_t kGrabberName[] = L"Grabber";
const wchar_t kNullRendererName[] = L"NULL Renderer";

// A video renderer that the default graph built, and what fed it.
struct VideoBranch {
    ComPtr<IBaseFilter> renderer;
    ComPtr<IPin> upstream;
    // Pixels in the stream's picture, 0 when its format does not say.
    int64_t area = 0;
    // Where the branch's stream starts: the output pin of the splitter (or
    // source) upstream, by its place among that filter's outputs.
    size_t streamIndex = 0;
};

// Every filter that ends a video stream: no outputs, and an input connected
// with video. Whatever its name, each would open a window of its own.
std::vector<VideoBranch> FindVideoRenderers(IGraphBuilder* graph)
{
    std::vector<VideoBranch> branches;
    ForEachStreamEnd(graph, MEDIATYPE_Video,
                     [&](const ComPtr<IBaseFilter>& filter, const ComPtr<IPin>&, const ComPtr<IPin>& upstream,
                         const AM_MEDIA_TYPE& type) {
                         const BITMAPINFOHEADER* header = PictureHeader(type);
                         const int64_t area =
                             header ? std::abs(int64_t{header->biWidth}) * std::abs(int64_t{header->biHeight}) : 0;
                         branches.push_back({filter, upstream, area, StreamIndex(upstream.Get())});
                     });
    // The stream to draw first: the largest picture (the film, not a
    // thumbnail or cover beside it), then the splitter's order. The order
    // alone cannot decide: Wine's GStreamer splitter numbers its streams as
    // their decoders become ready, which differs from run to run.
    std::stable_sort(branches.begin(), branches.end(), [](const VideoBranch& a, const VideoBranch& b) {
        return a.area != b.area ? a.area > b.area : a.streamIndex < b.streamIndex;
    });
    return branches;
}

// Takes the renderer out of the graph, leaving its upstream pin free.
void CutOut(IGraphBuilder* graph, const VideoBranch& branch)
{
    if (ComPtr<IPin> input = FindFirstPin(branch.renderer.Get(), PINDIR_INPUT))
        Traced(input->Disconnect(), "Disconnect of the renderer's input");
    Traced(branch.upstream->Disconnect(), "Disconnect of the renderer's upstream pin");
    Traced(graph->RemoveFilter(branch.renderer.Get()), "RemoveFilter of a video renderer");
}

// Connects output to the filter's first input; the graph manager may put
// converters between them.
void ConnectTo(IGraphBuilder* graph, IPin* output, IBaseFilter* filter, const char* what)
{
    if (ComPtr<IPin> input = FindFirstPin(filter, PINDIR_INPUT)) Traced(graph->Connect(output, input.Get()), what);
}

// A further video stream ends in a null renderer of its own, so that the
// graph still runs without drawing it.
void Discard(IGraphBuilder* graph, IPin* upstream)
{
    ComPtr<IBaseFilter> sink;
    if (FAILED(Traced(CoCreateInstance(kNullRendererClass, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&sink)),
                      "creation of a null renderer for a further video stream")))
        return;
    if (SUCCEEDED(Traced(graph->AddFilter(sink.Get(), kNullRendererName), "AddFilter of a further null renderer")))
        ConnectTo(graph, upstream, sink.Get(), "Connect of a further video stream");
}

// Decoded YUV is taken only at widths that are a multiple of this; other
// widths come as RGB24. The rule dates from Wine 10's decoder fault, which
// turned out to strike whatever the format (see media_file_check.h); the RGB24
// way at such widths is the one proven on both Wines, so it stays.
constexpr LONG kYuvWidthAlignment = 16;

// What the player asks the upstream pin for, by the first video type it
// offers and the file's facts of that stream.
struct GrabberFormat {
    // The YUV subtype, when that first type is one the player converts, at
    // a width it takes. A pin whose first offer is RGB (a raw RGB file), or
    // whose stream the header says is coded as RGB (which Wine's splitter
    // offers as I420 first), keeps RGB24, which comes through unconverted
    // and so exactly; so does one offering no YUV the player knows, or a
    // picture of another width or of no stated size.
    const YuvSubtype* yuv = nullptr;
    // The header gives the stream an alpha channel: asked for as ARGB32
    // first, which the platform's converter fills from the decoder's alpha
    // where the decoder gives one (and with 255 where it does not).
    bool alpha = false;
};

GrabberFormat ChooseGrabberFormat(const VideoOffer& offer, const FileFacts& facts)
{
    if (!offer.found) return {};
    const bool aligned = offer.hasPicture && offer.width > 0 && offer.width % kYuvWidthAlignment == 0;
    const bool rgb = facts.videoKnown && facts.video.rgb;
    return {aligned && !rgb ? offer.yuv : nullptr, facts.videoKnown && facts.video.alpha != StreamAlpha::kNone};
}

void SetGrabberSubtype(ISampleGrabber* grabber, const GUID& subtype, const GUID& formatType)
{
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = formatType;
    Traced(grabber->SetMediaType(&type), "SetMediaType");
}

// Connects the upstream pin straight to the grabber in the subtype last set.
bool ConnectDirectToGrabber(Velmora* record, IPin* upstream, const char* what)
{
    ComPtr<IPin> input = FindFirstPin(record->grabberFilter.Get(), PINDIR_INPUT);
    return input && SUCCEEDED(Traced(record->graphBuilder->ConnectDirect(upstream, input.Get(), nullptr), what));
}

// Connects the upstream pin to the grabber: a stream with alpha in ARGB32
// where the pin offers it, else in a YUV format it offers, which the player
// converts and scales itself in one pass, else in RGB24, which the graph
// converts to.
void ConnectGrabber(Velmora* record, IPin* upstream, const VideoOffer& offer)
{
    const GrabberFormat format = ChooseGrabberFormat(offer, record->facts);
    if (format.alpha) {
        SetGrabberSubtype(record->sampleGrabber.Get(), MEDIASUBTYPE_ARGB32, FORMAT_VideoInfo);
        if (ConnectDirectToGrabber(record, upstream, "ConnectDirect to the grabber in ARGB32")) return;
    }
    if (format.yuv) {
        GUID subtype = MEDIASUBTYPE_YV12;
        subtype.Data1 = format.yuv->fourcc;
        // Any format block: RecordGeometry reads VIDEOINFOHEADER and VIDEOINFOHEADER2.
        SetGrabberSubtype(record->sampleGrabber.Get(), subtype, GUID_NULL);
        if (ConnectDirectToGrabber(record, upstream, "ConnectDirect to the grabber in YUV")) return;
    }
    SetGrabberSubtype(record->sampleGrabber.Get(), MEDIASUBTYPE_RGB24, FORMAT_VideoInfo);
    ConnectTo(record->graphBuilder.Get(), upstream, record->grabberFilter.Get(), "Connect to the grabber");
}

// The grabber into the null renderer, fed from upstream.
void AddGrabberBranch(Velmora* record, IPin* upstream, const VideoOffer& offer)
{
    IGraphBuilder* graph = record->graphBuilder.Get();
    Traced(graph->AddFilter(record->grabberFilter.Get(), kGrabberName), "AddFilter of the grabber");
    Traced(graph->AddFilter(record->nullRenderer.Get(), kNullRendererName), "AddFilter of the null renderer");
    ConnectGrabber(record, upstream, offer);
    if (ComPtr<IPin> grabberOutput = FindFirstPin(record->grabberFilter.Get(), PINDIR_OUTPUT))
        ConnectTo(graph, grabberOutput.Get(), record->nullRenderer.Get(),
                  "Connect of the grabber to the null renderer");
}

}  // namespace

ComPtr<IPin> FindLooseVideoPin(IGraphBuilder* graph)
{
    for (const ComPtr<IBaseFilter>& filter : GraphFilters(graph)) {
        for (const ComPtr<IPin>& output : FilterPins(filter.Get(), PINDIR_OUTPUT)) {
            ComPtr<IPin> peer;
            // VFW_E_NOT_CONNECTED is what a free pin answers.
            if (SUCCEEDED(output->ConnectedTo(&peer))) continue;
            ComPtr<IEnumMediaTypes> types;
            AM_MEDIA_TYPE* offered = nullptr;
            if (FAILED(output->EnumMediaTypes(&types)) || !types || types->Next(1, &offered, nullptr) != S_OK) continue;
            ScopedMediaType type(offered);
            if (type.get().majortype == MEDIATYPE_Video) return output;
        }
    }
    return nullptr;
}

// Wine 10's AVI splitter offers MPEG-4 part 2 video only as I420, which none
// of its filters turns into RGB, so the default graph plays the sound alone
// and leaves that pin free; the player converts I420 itself.
MainVideo FreeMainVideo(IGraphBuilder* graph)
{
    MainVideo main;
    const std::vector<VideoBranch> branches = FindVideoRenderers(graph);
    if (branches.empty()) {
        main.upstream = FindLooseVideoPin(graph);
        main.loose = main.upstream != nullptr;
    } else {
        for (const VideoBranch& branch : branches) CutOut(graph, branch);
        main.upstream = branches.front().upstream;
        for (size_t i = 1; i < branches.size(); i++) main.further.push_back(branches[i].upstream);
    }
    // Read once the pin is free, as the grabber will find it.
    if (main.upstream) main.offer = FirstVideoOffer(main.upstream.Get());
    return main;
}

bool RouteVideoToGrabber(Velmora* record, const MainVideo& main)
{
    IGraphBuilder* graph = record->graphBuilder.Get();
    if (!main.upstream) return false;
    AddGrabberBranch(record, main.upstream.Get(), main.offer);
    if (main.loose && !HasConnectedPin(record->grabberFilter.Get(), PINDIR_INPUT)) {
        Traced(graph->RemoveFilter(record->grabberFilter.Get()), "RemoveFilter of an unconnected grabber");
        Traced(graph->RemoveFilter(record->nullRenderer.Get()), "RemoveFilter of an unconnected null renderer");
        return false;
    }
    for (const ComPtr<IPin>& further : main.further) Discard(graph, further.Get());
    return true;
}
