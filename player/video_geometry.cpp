#include "video_geometry.h"

#include <dshow.h>
#include <dvdmedia.h>

#include "convert/yuv_convert.h"
#include "graph/graph.h"
#include "graph/graph_colour.h"
#include "graph/video_types.h"
#include "platform/trace.h"

namespace {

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
// (pictureX:pictureY), else the pixel aspect the file's header gives the
// stream, and that stream's turn; media types have no turn.
void RecordShape(Velmora* record, DWORD pictureX, DWORD pictureY)
{
    const FileFacts& facts = record->facts;
    const Aspect pixels = facts.videoKnown ? Aspect{facts.video.aspectX, facts.video.aspectY} : Aspect{0, 0};
    record->frame->videoShown =
        ShownSizeBy(record->frame->videoWidth, record->frame->videoHeight, {pictureX, pictureY}, pixels);
    record->frame->videoTurn = facts.videoKnown ? facts.video.turn : Turn::kNone;
}

}  // namespace

// The geometry and pixel format of the format the grabber accepted, under
// the frame lock. VFW_E_NOT_CONNECTED when the grabber found no connection:
// the geometry stays as it was.
void RecordGeometry(Velmora* record)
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
        if (record->facts.videoKnown) stated = stated.Or(record->facts.video.colour);
    }
    DWORD pictureX, pictureY;
    GraphPictureAspect(record, &pictureX, &pictureY);
    CLockGuard lock(&record->frame->frameLock);
    if (info) {
        const BITMAPINFOHEADER& header = *info;
        const DibRows rows = RowsOfDibHeight(header.biHeight);
        const YuvSubtype* yuv = FindYuvSubtype(format.subtype);
        record->frame->videoYuv = yuv != nullptr;
        record->frame->videoAlpha = format.subtype == MEDIASUBTYPE_ARGB32;
        if (yuv) {
            record->frame->yuvFormat = yuv->format;
            record->frame->yuvColour = ChosenColour(stated, rows.height);
        }
        record->frame->videoWidth = header.biWidth;
        record->frame->videoTopDown = rows.topDown;
        record->frame->videoHeight = rows.height;
        record->frame->bytesPerPixel = header.biBitCount / 8;
        RecordShape(record, pictureX, pictureY);
    }
    record->videoSeen = true;
}
