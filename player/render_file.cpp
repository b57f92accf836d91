// RenderFile: builds the file's playback graph and routes its video through
// the player's Sample Grabber into the Null Renderer.
#include "module_entry.h"
#include "velmora.h"

#include <dvdmedia.h>

namespace {

const wchar_t kVideoRendererName[] = L"Video Renderer";
const wchar_t kGrabberName[] = L"Grabber";
const wchar_t kNullRendererName[] = L"NULL Renderer";
const char kRenderFailed[] = "Unable to render the specified file.  This may be due to a missing codec.\n";

// MAX_PATH wide characters, terminator included.
constexpr int PATH_CHARACTERS = 260;

// The first pin of the filter with that direction, holding a reference; or null.
IPin* FindFirstPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    if (!filter) return nullptr;
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins) return nullptr;
    IPin* found = nullptr;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION pinDirection = PINDIR_INPUT;
        if (SUCCEEDED(pin->QueryDirection(&pinDirection)) && pinDirection == direction) {
            found = pin;
            break;
        }
        pin->Release();
        pin = nullptr;
    }
    pins->Release();
    return found;
}

// Frees what the media type owns; the structure itself stays.
void FreeMediaTypeContents(AM_MEDIA_TYPE& type)
{
    if (type.cbFormat != 0) {
        CoTaskMemFree(type.pbFormat);
        type.cbFormat = 0;
        type.pbFormat = nullptr;
    }
    if (type.pUnk) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

// Takes the renderer out of the graph; yields the pin that fed it, or null.
IPin* CutOutRenderer(IGraphBuilder* graph, IBaseFilter* renderer)
{
    IPin* upstream = nullptr;
    if (IPin* input = FindFirstPin(renderer, PINDIR_INPUT)) {
        input->ConnectedTo(&upstream);
        input->Disconnect();
        if (upstream) upstream->Disconnect();
        input->Release();
    }
    graph->RemoveFilter(renderer);
    return upstream;
}

// Connects output to the input pin of that direction on the filter; the
// graph manager may put converters between them.
void ConnectTo(IGraphBuilder* graph, IPin* output, IBaseFilter* filter)
{
    if (!output) return;
    if (IPin* input = FindFirstPin(filter, PINDIR_INPUT)) {
        graph->Connect(output, input);
        input->Release();
    }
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
    return s == MEDIASUBTYPE_RGB24 || s == MEDIASUBTYPE_RGB32 || s == MEDIASUBTYPE_ARGB32 ||
           s == MEDIASUBTYPE_RGB565 || s == MEDIASUBTYPE_RGB555 || s == MEDIASUBTYPE_RGB8;
}

// The YUV subtype to ask the upstream pin for: the first video type it
// offers, if that is one the player converts. A pin whose first offer is
// RGB (a raw RGB file) keeps RGB24, which comes through unconverted and so
// exactly; so does one offering no YUV the player knows.
const YuvSubtype* ChooseYuvSubtype(IPin* upstream)
{
    IEnumMediaTypes* types = nullptr;
    if (FAILED(upstream->EnumMediaTypes(&types)) || !types) return nullptr;
    const YuvSubtype* chosen = nullptr;
    AM_MEDIA_TYPE* type = nullptr;
    while (types->Next(1, &type, nullptr) == S_OK) {
        const bool video = type->majortype == MEDIATYPE_Video;
        const YuvSubtype* yuv = video ? FindYuvSubtype(type->subtype) : nullptr;
        const bool decided = yuv || (video && IsRgbSubtype(type->subtype));
        FreeMediaTypeContents(*type);
        CoTaskMemFree(type);
        if (decided) {
            chosen = yuv;
            break;
        }
    }
    types->Release();
    return chosen;
}

void SetGrabberSubtype(ISampleGrabber* grabber, const GUID& subtype, const GUID& formatType)
{
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = formatType;
    grabber->SetMediaType(&type);
}

// Connects the upstream pin to the grabber in a YUV format it offers, which
// the player converts and scales itself in one pass, else in RGB24 (the
// grabber's type from New), which the graph converts to.
void ConnectGrabber(Velmora* record, IPin* upstream)
{
    if (!upstream) return;
    if (const YuvSubtype* yuv = ChooseYuvSubtype(upstream)) {
        GUID subtype = MEDIASUBTYPE_YV12;
        subtype.Data1 = yuv->fourcc;
        // Any format block: RecordGeometry reads VIDEOINFOHEADER and VIDEOINFOHEADER2.
        SetGrabberSubtype(record->sampleGrabber, subtype, GUID_NULL);
        if (IPin* input = FindFirstPin(record->grabberFilter, PINDIR_INPUT)) {
            const HRESULT connected = record->graphBuilder->ConnectDirect(upstream, input, nullptr);
            input->Release();
            if (SUCCEEDED(connected)) return;
        }
    }
    SetGrabberSubtype(record->sampleGrabber, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo);
    ConnectTo(record->graphBuilder, upstream, record->grabberFilter);
}

// The geometry and pixel format of the format the grabber accepted, under
// the frame lock.
void RecordGeometry(Velmora* record)
{
    AM_MEDIA_TYPE type = {};
    if (FAILED(record->sampleGrabber->GetConnectedMediaType(&type))) return;
    const BITMAPINFOHEADER* info = nullptr;
    if (type.formattype == FORMAT_VideoInfo && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER))
        info = &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    if (type.formattype == FORMAT_VideoInfo2 && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        info = &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
    if (info) {
        const BITMAPINFOHEADER& header = *info;
        const YuvSubtype* yuv = FindYuvSubtype(type.subtype);
        CLockGuard lock(&record->frameLock);
        record->videoYuv = yuv != nullptr;
        if (yuv) {
            record->yuvFormat = yuv->format;
            // The media types here carry no colour information; the picture
            // is then the one the platform's converter makes (see DefaultYuvColour).
            record->yuvColour = DefaultYuvColour(header.biHeight < 0 ? -header.biHeight : header.biHeight);
        }
        record->videoWidth = header.biWidth;
        // A negative height is a top-down DIB; the lowest LONG has no
        // positive height and leaves the frame undrawn.
        record->videoTopDown = header.biHeight < 0;
        record->videoHeight = header.biHeight == LONG_MIN ? 0
                              : header.biHeight < 0 ? -header.biHeight : header.biHeight;
        record->bytesPerPixel = header.biBitCount / 8;
    }
    FreeMediaTypeContents(type);
}

}  // namespace

int VelmoraRenderFile(LuaState state)
{
    Velmora* record = CheckedRecord(state, {HOST_TYPE_STRING});
    if (!record) return 0;

    // A path that does not fit, or does not convert, renders nothing rather
    // than a truncated or unterminated name.
    wchar_t path[PATH_CHARACTERS];
    const char* text = HostOf(state)->ArgString(2);
    const bool converted = text && MultiByteToWideChar(CP_ACP, 0, text, -1, path, PATH_CHARACTERS) > 0;

    if (FAILED(record->mediaControl->Stop()))
        HostOf(state)->PrintMessage("Velmora: Failed to stop rendering the graph.\n");
    EmptyGraph(record->graphBuilder);

    if (!converted || FAILED(record->graphBuilder->RenderFile(path, nullptr)))
        HostOf(state)->ReportError(kRenderFailed);

    record->hasVideo = false;
    IBaseFilter* renderer = nullptr;
    record->graphBuilder->FindFilterByName(kVideoRendererName, &renderer);
    if (!renderer) return 0;
    record->hasVideo = true;

    IPin* upstream = CutOutRenderer(record->graphBuilder, renderer);
    renderer->Release();

    record->graphBuilder->AddFilter(record->grabberFilter, kGrabberName);
    record->graphBuilder->AddFilter(record->nullRenderer, kNullRendererName);
    ConnectGrabber(record, upstream);
    if (upstream) upstream->Release();
    if (IPin* grabberOutput = FindFirstPin(record->grabberFilter, PINDIR_OUTPUT)) {
        ConnectTo(record->graphBuilder, grabberOutput, record->nullRenderer);
        grabberOutput->Release();
    }

    RecordGeometry(record);
    record->textureWidth = TEXTURE_SIDE;
    record->textureHeight = TEXTURE_SIDE;
    return 0;
}
