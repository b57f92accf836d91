#include "graph_colour.h"

#include <dvdmedia.h>

#include "graph.h"
#include "media/parameter_sets.h"
#include "video_types.h"

namespace {

// VIDEOINFOHEADER2's dwControlFlags, when AMCONTROL_COLORINFO_PRESENT is
// set, carry a DXVA_ExtendedFormat from bit 8 on: the nominal range in
// bits 12-14, the transfer matrix in bits 15-17.
constexpr DWORD kColourInfoPresent = 0x80;
constexpr int kRangeShift = 12, kMatrixShift = 15;
constexpr DWORD kFieldMask = 7;
constexpr DWORD kRange0To255 = 1, kRange16To235 = 2;
constexpr DWORD kMatrixBt709 = 1, kMatrixBt601 = 2;

StreamColour FlagsColour(const AM_MEDIA_TYPE& type)
{
    if (type.formattype != FORMAT_VideoInfo2 || !type.pbFormat || type.cbFormat < sizeof(VIDEOINFOHEADER2)) return {};
    const DWORD flags = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->dwControlFlags;
    if (!(flags & kColourInfoPresent)) return {};
    StreamColour colour;
    const DWORD range = flags >> kRangeShift & kFieldMask, matrix = flags >> kMatrixShift & kFieldMask;
    if (range == kRange0To255 || range == kRange16To235) colour.fullRange = range == kRange0To255;
    if (matrix == kMatrixBt709) colour.matrix = YuvMatrix::kBt709;
    if (matrix == kMatrixBt601) colour.matrix = YuvMatrix::kBt601;
    return colour;
}

// A compressed input type: JPEG is full range, H.264 and HEVC say it in
// the parameter sets of their MPEG2VIDEOINFO sequence header.
StreamColour CodedColour(const AM_MEDIA_TYPE& type)
{
    const DWORD fourcc = FourccOf(type.subtype);
    if (fourcc == MAKEFOURCC('M', 'J', 'P', 'G')) return {YuvMatrix::kBt601, true};
    const bool h264 = fourcc == MAKEFOURCC('H', '2', '6', '4') || fourcc == MAKEFOURCC('h', '2', '6', '4') ||
                      fourcc == MAKEFOURCC('A', 'V', 'C', '1') || fourcc == MAKEFOURCC('a', 'v', 'c', '1');
    const bool hevc = fourcc == MAKEFOURCC('H', 'E', 'V', 'C') || fourcc == MAKEFOURCC('h', 'v', 'c', '1') ||
                      fourcc == MAKEFOURCC('H', 'V', 'C', '1');
    if ((!h264 && !hevc) || type.formattype != FORMAT_MPEG2Video || !type.pbFormat ||
        type.cbFormat < sizeof(MPEG2VIDEOINFO))
        return {};
    const auto* info = reinterpret_cast<const MPEG2VIDEOINFO*>(type.pbFormat);
    const size_t room = type.cbFormat - offsetof(MPEG2VIDEOINFO, dwSequenceHeader);
    const size_t length = info->cbSequenceHeader < room ? info->cbSequenceHeader : room;
    return UsabilityFromParameterSets(hevc, reinterpret_cast<const uint8_t*>(info->dwSequenceHeader), length).colour;
}

}  // namespace

StreamColour GraphColour(const AM_MEDIA_TYPE& connected, IPin* grabberInput)
{
    StreamColour colour = FlagsColour(connected);
    ComPtr<IPin> output;
    if (!grabberInput || FAILED(grabberInput->ConnectedTo(&output))) return colour;
    // Up through the filters of one input (converters, the decoder), by the
    // types their inputs take, to the first that states anything.
    const std::vector<ComPtr<IPin>> outputs = UpstreamOutputs(output.Get());
    for (size_t i = 1; i < outputs.size() && !(colour.matrix && colour.fullRange); i++) {
        ScopedMediaType type;
        if (FAILED(outputs[i]->ConnectionMediaType(type.Receive())) || type.get().majortype != MEDIATYPE_Video) break;
        colour = colour.Or(FlagsColour(type.get()).Or(CodedColour(type.get())));
    }
    return colour;
}
