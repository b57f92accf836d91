// RenderFile: builds the file's playback graph and routes its main video
// stream through the player's Sample Grabber into the Null Renderer.
#include <windows.h>
#include <dshow.h>
#include <dvdmedia.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "filter_classes.h"
#include "graph/graph.h"
#include "graph/graph_colour.h"
#include "load_steps.h"
#include "media/media_header.h"
#include "module_entry.h"
#include "platform/address_margin.h"
#include "platform/media_file_check.h"
#include "platform/trace.h"
#include "script_path.h"
#include "velmora.h"

namespace {

const wchar_t kGrabberName[] = L"Grabber";
const wchar_t kNullRendererName[] = L"NULL Renderer";
const char kRenderFailed[] = "Unable to render the specified file.  This may be due to a missing codec.\n";
const char kDecoderFault[] =
    "Velmora: This Wine's video decoder can crash the game on H.264 or HEVC video of this width; the file is not "
    "rendered.\n";
const char kVideoLost[] = "Velmora: The file's video cannot be decoded; only its sound plays.\n";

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

// The picture's header in a video format block, or null.
const BITMAPINFOHEADER* PictureHeader(const AM_MEDIA_TYPE& type)
{
    if (type.formattype == FORMAT_VideoInfo && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    if (type.formattype == FORMAT_VideoInfo2 && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
    return nullptr;
}

// The place of the stream that pin carries among its splitter's outputs,
// found by climbing through filters with one input and one output.
size_t StreamIndex(IPin* pin)
{
    for (const ComPtr<IPin>& output : UpstreamOutputs(pin)) {
        const ComPtr<IBaseFilter> filter = PinFilter(output.Get());
        const std::vector<ComPtr<IPin>> outputs = FilterPins(filter.Get(), PINDIR_OUTPUT);
        if (outputs.size() == 1 && FilterPins(filter.Get(), PINDIR_INPUT).size() == 1) continue;
        const auto found = std::find_if(outputs.begin(), outputs.end(),
                                        [&](const ComPtr<IPin>& each) { return each.Get() == output.Get(); });
        return static_cast<size_t>(found - outputs.begin());
    }
    return 0;
}

// Every filter that ends a video stream: no outputs, and an input connected
// with video. Whatever its name, each would open a window of its own.
std::vector<VideoBranch> FindVideoRenderers(IGraphBuilder* graph)
{
    std::vector<VideoBranch> branches;
    for (const ComPtr<IBaseFilter>& filter : GraphFilters(graph)) {
        if (!FilterPins(filter.Get(), PINDIR_OUTPUT).empty()) continue;
        for (const ComPtr<IPin>& input : FilterPins(filter.Get(), PINDIR_INPUT)) {
            ScopedMediaType type;
            ComPtr<IPin> upstream;
            // VFW_E_NOT_CONNECTED: an input left unconnected carries nothing.
            if (FAILED(input->ConnectionMediaType(type.Receive())) || type.get().majortype != MEDIATYPE_Video ||
                FAILED(input->ConnectedTo(&upstream)))
                continue;
            const BITMAPINFOHEADER* header = PictureHeader(type.get());
            const int64_t area = header ? std::abs(int64_t{header->biWidth}) * std::abs(int64_t{header->biHeight}) : 0;
            branches.push_back({filter, upstream, area, StreamIndex(upstream.Get())});
            break;
        }
    }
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

// The YUV formats the player converts itself, by their FOURCC subtypes.
struct YuvSubtype {
    DWORD fourcc;
    YuvFormat format;
};

const YuvSubtype kYuvSubtypes[] = {{MAKEFOURCC('I', '4', '2', '0'), YuvFormat::kI420},
                                   {MAKEFOURCC('Y', 'V', '1', '2'), YuvFormat::kYv12},
                                   {MAKEFOURCC('N', 'V', '1', '2'), YuvFormat::kNv12},
                                   {MAKEFOURCC('Y', 'U', 'Y', '2'), YuvFormat::kYuy2}};

// The FOURCC of a subtype GUID ({fourcc-0000-0010-8000-00AA00389B71}), or 0.
DWORD FourccOf(const GUID& subtype)
{
    GUID base = MEDIASUBTYPE_YV12;
    base.Data1 = subtype.Data1;
    return IsEqualGUID(base, subtype) ? subtype.Data1 : 0;
}

const YuvSubtype* FindYuvSubtype(const GUID& subtype)
{
    for (const YuvSubtype& known : kYuvSubtypes)
        if (FourccOf(subtype) == known.fourcc) return &known;
    return nullptr;
}

bool IsRgbSubtype(const GUID& s)
{
    return s == MEDIASUBTYPE_RGB24 || s == MEDIASUBTYPE_RGB32 || s == MEDIASUBTYPE_ARGB32 || s == MEDIASUBTYPE_RGB565 ||
           s == MEDIASUBTYPE_RGB555 || s == MEDIASUBTYPE_RGB8;
}

// Decoded YUV is taken only at widths that are a multiple of this; other
// widths come as RGB24. The rule dates from Wine 10's decoder fault, which
// turned out to strike whatever the format (see media_file_check.h); the RGB24
// way at such widths is the one proven on both Wines, so it stays.
constexpr LONG kYuvWidthAlignment = 16;

// The stream of the file's header with the picture's size: the first, when
// several have it; null when none has.
const VideoStream* StreamOfSize(const MediaHeader& header, LONG width, LONG height)
{
    for (const VideoStream& stream : header.videoStreams)
        if (LONG(stream.width) == width && LONG(stream.height) == std::abs(height)) return &stream;
    return nullptr;
}

// The YUV subtype to ask the upstream pin for: the first video type it
// offers, if that is one the player converts, at a width it takes. A pin
// whose first offer is RGB (a raw RGB file), or whose stream the header
// says is coded as RGB (which Wine's splitter offers as I420 first), keeps
// RGB24, which comes through unconverted and so exactly; so does one
// offering no YUV the player knows, or a picture of another width or of no
// stated size.
const YuvSubtype* ChooseYuvSubtype(IPin* upstream, const MediaHeader& header)
{
    ComPtr<IEnumMediaTypes> types;
    if (FAILED(Traced(upstream->EnumMediaTypes(&types), "EnumMediaTypes")) || !types) return nullptr;
    AM_MEDIA_TYPE* offered = nullptr;
    while (types->Next(1, &offered, nullptr) == S_OK) {
        ScopedMediaType type(offered);
        const bool video = type.get().majortype == MEDIATYPE_Video;
        const YuvSubtype* yuv = video ? FindYuvSubtype(type.get().subtype) : nullptr;
        if (!yuv && !(video && IsRgbSubtype(type.get().subtype))) continue;
        const BITMAPINFOHEADER* picture = PictureHeader(type.get());
        const bool aligned = picture && picture->biWidth > 0 && picture->biWidth % kYuvWidthAlignment == 0;
        const VideoStream* stream = picture ? StreamOfSize(header, picture->biWidth, picture->biHeight) : nullptr;
        return aligned && !(stream && stream->rgb) ? yuv : nullptr;
    }
    return nullptr;
}

void SetGrabberSubtype(ISampleGrabber* grabber, const GUID& subtype, const GUID& formatType)
{
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = formatType;
    Traced(grabber->SetMediaType(&type), "SetMediaType");
}

// Connects the upstream pin to the grabber in a YUV format it offers, which
// the player converts and scales itself in one pass, else in RGB24, which
// the graph converts to.
void ConnectGrabber(Velmora* record, IPin* upstream, const MediaHeader& header)
{
    if (const YuvSubtype* yuv = ChooseYuvSubtype(upstream, header)) {
        GUID subtype = MEDIASUBTYPE_YV12;
        subtype.Data1 = yuv->fourcc;
        // Any format block: RecordGeometry reads VIDEOINFOHEADER and VIDEOINFOHEADER2.
        SetGrabberSubtype(record->sampleGrabber.Get(), subtype, GUID_NULL);
        if (ComPtr<IPin> input = FindFirstPin(record->grabberFilter.Get(), PINDIR_INPUT))
            if (SUCCEEDED(Traced(record->graphBuilder->ConnectDirect(upstream, input.Get(), nullptr),
                                 "ConnectDirect to the grabber in YUV")))
                return;
    }
    SetGrabberSubtype(record->sampleGrabber.Get(), MEDIASUBTYPE_RGB24, FORMAT_VideoInfo);
    ConnectTo(record->graphBuilder.Get(), upstream, record->grabberFilter.Get(), "Connect to the grabber");
}

// An output pin left unconnected whose first offer is video: a stream the
// graph builder found no way to draw. Null when there is none.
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

bool IsConnected(IBaseFilter* filter, PIN_DIRECTION direction)
{
    ComPtr<IPin> pin = FindFirstPin(filter, direction);
    ComPtr<IPin> peer;
    return pin && SUCCEEDED(pin->ConnectedTo(&peer));
}

// The grabber into the null renderer, fed from upstream.
void AddGrabberBranch(Velmora* record, IPin* upstream, const MediaHeader& header)
{
    IGraphBuilder* graph = record->graphBuilder.Get();
    Traced(graph->AddFilter(record->grabberFilter.Get(), kGrabberName), "AddFilter of the grabber");
    Traced(graph->AddFilter(record->nullRenderer.Get(), kNullRendererName), "AddFilter of the null renderer");
    ConnectGrabber(record, upstream, header);
    if (ComPtr<IPin> grabberOutput = FindFirstPin(record->grabberFilter.Get(), PINDIR_OUTPUT))
        ConnectTo(graph, grabberOutput.Get(), record->nullRenderer.Get(),
                  "Connect of the grabber to the null renderer");
}

// Replaces every video renderer: the main stream goes through the grabber
// into the null renderer, the others into null renderers of their own.
// Without a renderer, a video stream the graph could not draw goes to the
// grabber as it is: Wine 10's AVI splitter offers MPEG-4 part 2 video only
// as I420, which none of its filters turns into RGB, so the default graph
// plays the sound alone; the player converts I420 itself. False when the
// graph has no video the grabber takes.
bool RouteVideoToGrabber(Velmora* record, const MediaHeader& header)
{
    IGraphBuilder* graph = record->graphBuilder.Get();
    const std::vector<VideoBranch> branches = FindVideoRenderers(graph);
    if (branches.empty()) {
        ComPtr<IPin> loose = FindLooseVideoPin(graph);
        if (!loose) return false;
        AddGrabberBranch(record, loose.Get(), header);
        if (IsConnected(record->grabberFilter.Get(), PINDIR_INPUT)) return true;
        Traced(graph->RemoveFilter(record->grabberFilter.Get()), "RemoveFilter of an unconnected grabber");
        Traced(graph->RemoveFilter(record->nullRenderer.Get()), "RemoveFilter of an unconnected null renderer");
        return false;
    }
    for (const VideoBranch& branch : branches) CutOut(graph, branch);
    AddGrabberBranch(record, branches.front().upstream.Get(), header);
    for (size_t i = 1; i < branches.size(); i++) Discard(graph, branches[i].upstream.Get());
    return true;
}

// The picture aspect (the shown width to the shown height) that a
// VIDEOINFOHEADER2 gives on the way from the splitter to the grabber,
// nearest the grabber first; 0 and 0 when none does (Wine's filters give
// VIDEOINFOHEADER only).
void GraphPictureAspect(Velmora* record, DWORD* aspectX, DWORD* aspectY)
{
    *aspectX = *aspectY = 0;
    ComPtr<IPin> input = FindFirstPin(record->grabberFilter.Get(), PINDIR_INPUT), output;
    if (!input || FAILED(input->ConnectedTo(&output))) return;
    for (const ComPtr<IPin>& pin : UpstreamOutputs(output.Get())) {
        ScopedMediaType type;
        if (FAILED(pin->ConnectionMediaType(type.Receive()))) return;
        const AM_MEDIA_TYPE& format = type.get();
        if (format.formattype == FORMAT_VideoInfo2 && format.pbFormat && format.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
            const VIDEOINFOHEADER2& info = *reinterpret_cast<const VIDEOINFOHEADER2*>(format.pbFormat);
            if (info.dwPictAspectRatioX && info.dwPictAspectRatioY) {
                *aspectX = info.dwPictAspectRatioX;
                *aspectY = info.dwPictAspectRatioY;
                return;
            }
        }
    }
}

// The shape the frame is shown in: the picture aspect the graph gives
// (pictureX:pictureY), else the pixel aspect of the file's first video
// stream of the frame's size, and that stream's turn; media types have no
// turn.
void RecordShape(Velmora* record, const MediaHeader& header, DWORD pictureX, DWORD pictureY)
{
    const int32_t width = record->frame->videoWidth, height = record->frame->videoHeight;
    const VideoStream* stream = StreamOfSize(header, width, height);
    uint64_t aspectX = 0, aspectY = 0;
    if (pictureX && pictureY) {
        aspectX = uint64_t{pictureX} * uint32_t(height);
        aspectY = uint64_t{pictureY} * uint32_t(width);
    } else if (stream) {
        aspectX = stream->aspectX;
        aspectY = stream->aspectY;
    }
    const Aspect aspect = ReducedAspect(aspectX, aspectY);
    record->frame->videoShown = ShownSizeOf(width, height, aspect.x, aspect.y);
    record->frame->videoTurn = stream ? stream->turn : Turn::kNone;
}

// The geometry and pixel format of the format the grabber accepted, under
// the frame lock. VFW_E_NOT_CONNECTED when the grabber found no connection:
// the geometry stays as it was.
void RecordGeometry(Velmora* record, const MediaHeader& fileHeader)
{
    ScopedMediaType type;
    const AM_MEDIA_TYPE& format = type.get();
    const BITMAPINFOHEADER* info = nullptr;
    if (SUCCEEDED(Traced(record->sampleGrabber->GetConnectedMediaType(type.Receive()), "GetConnectedMediaType")))
        info = PictureHeader(format);
    // What the graph states of the colour, else the file's own header; Wine's
    // graph states nothing.
    StreamColour stated;
    if (info) {
        stated = GraphColour(format, FindFirstPin(record->grabberFilter.Get(), PINDIR_INPUT).Get());
        if (const VideoStream* stream = StreamOfSize(fileHeader, info->biWidth, info->biHeight))
            stated = stated.Or(stream->colour);
    }
    DWORD pictureX, pictureY;
    GraphPictureAspect(record, &pictureX, &pictureY);
    CLockGuard lock(&record->frame->frameLock);
    if (info) {
        const BITMAPINFOHEADER& header = *info;
        const YuvSubtype* yuv = FindYuvSubtype(format.subtype);
        record->frame->videoYuv = yuv != nullptr;
        if (yuv) {
            record->frame->yuvFormat = yuv->format;
            record->frame->yuvColour = ChosenColour(stated, header.biHeight < 0 ? -header.biHeight : header.biHeight);
        }
        record->frame->videoWidth = header.biWidth;
        // A negative height is a top-down DIB; the lowest LONG has no
        // positive height and leaves the frame undrawn.
        record->frame->videoTopDown = header.biHeight < 0;
        record->frame->videoHeight = header.biHeight == LONG_MIN ? 0
                                     : header.biHeight < 0       ? -header.biHeight
                                                                 : header.biHeight;
        record->frame->bytesPerPixel = header.biBitCount / 8;
        RecordShape(record, fileHeader, pictureX, pictureY);
    }
    record->videoSeen = true;
}

}  // namespace

int VelmoraRenderFile(LuaState state)
{
    Velmora* record = CheckedRecord<TextArg>(state);
    if (!record) return 0;
    LoadSteps steps;

    // A path that does not fit, or does not convert, renders nothing rather
    // than a truncated or unterminated name. A device or pipe (a serial
    // port, a terminal, a FIFO) is never read: a read can wait for ever.
    wchar_t path[kScriptPathCharacters];
    const bool usable = PathFromScript(TextArg::Get(state, 2), path) && !OpensAsDevice(path);
    steps.Mark("path");

    if (FAILED(record->mediaControl->Stop()))
        HostOf(state)->PrintMessage("Velmora: Failed to stop rendering the graph.\n");
    steps.Mark("stop_old");
    EmptyGraph(record->graphBuilder.Get());
    steps.Mark("empty_old");

    // Checked once the old graph has given back its threads: Wine hangs for
    // good in RenderFile when the new graph cannot make them.
    const bool room = RoomForAGraph();
    if (!room) HostOf(state)->PrintMessage("Velmora: Not enough address space left to render the file.\n");
    const MediaHeader header = usable && room ? ReadMediaFileHeader(path) : MediaHeader{};
    const MediaFileRisk risk = RiskOfOpening(header);
    steps.Mark("room_header");
    const bool rendered =
        usable && room && risk == MediaFileRisk::kNone && SUCCEEDED(record->graphBuilder->RenderFile(path, nullptr));
    steps.Mark("RenderFile");

    record->hasVideo = RouteVideoToGrabber(record, header);
    steps.Mark("grabber");
    if (record->hasVideo) RecordGeometry(record, header);
    // A video stream with no decoder: Wine 8's splitter drops it, so only the
    // header tells; Wine 10's may leave its pin free.
    const bool videoLost = rendered && !record->hasVideo &&
                           (!header.videoStreams.empty() || FindLooseVideoPin(record->graphBuilder.Get()));

    // The grabber and the null renderer come back from the last file without
    // a clock, and Wine's graph keeps its old clock when the last file had no
    // sound, so they would hand every frame on at once: give the whole graph
    // the clock of its new filters.
    Traced(record->graphBuilder->SetDefaultSyncSource(), "SetDefaultSyncSource");
    steps.Mark("geometry_clock");
    // The graph remembers the last file's position across files: start the
    // new one at its beginning.
    Traced(SetGraphPosition(record, 0), "the seek to the start of a new file");
    steps.Mark("seek_0");
    TakeFileTiming(record, &header);
    // The script's levels hold for every file; a file without sound refuses them.
    Traced(record->basicAudio->put_Volume(record->volume), "put_Volume of a new file");
    Traced(record->basicAudio->put_Balance(record->balance), "put_Balance of a new file");
    steps.Mark("timing_levels");
    if (rendered) steps.Print(path);
    // Last: the reports can raise a Lua error, which would skip what follows them.
    if (risk == MediaFileRisk::kDecoderFault) HostOf(state)->PrintMessage(kDecoderFault);
    if (videoLost) HostOf(state)->PrintMessage(kVideoLost);
    if (!rendered) HostOf(state)->ReportError(kRenderFailed);
    return 0;
}
