/*
 * Reads the video media types that a pin offers. PictureHeader finds the BITMAPINFOHEADER inside
 * either video format block, checking the block's size first. FourccOf takes the FOURCC out of a
 * subtype GUID, and FindYuvSubtype maps it to one of the four YUV formats in kYuvSubtypes.
 * FirstVideoOffer combines these to find the first video type a pin offers that is YUV or RGB.
 */
#include "video_types.h"

#include <dvdmedia.h>

#include "graph.h"
#include "platform/trace.h"

namespace {

// A FOURCC that appears in no entry makes FindYuvSubtype return null.
const YuvSubtype kYuvSubtypes[] = {{MAKEFOURCC('I', '4', '2', '0'), YuvFormat::kI420},
                                   {MAKEFOURCC('Y', 'V', '1', '2'), YuvFormat::kYv12},
                                   {MAKEFOURCC('N', 'V', '1', '2'), YuvFormat::kNv12},
                                   {MAKEFOURCC('Y', 'U', 'Y', '2'), YuvFormat::kYuy2}};

}  // namespace

const BITMAPINFOHEADER* PictureHeader(const AM_MEDIA_TYPE& type)
{
    // The size check comes before the cast, so bmiHeader is never read past a short format block.
    if (type.formattype == FORMAT_VideoInfo && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    if (type.formattype == FORMAT_VideoInfo2 && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
    return nullptr;
}

DWORD FourccOf(const GUID& subtype)
{
    // Only Data1 is replaced in a copy of a FOURCC-based GUID, so a match means the rest is the
    // FOURCC tail. RGB subtypes do not share that tail and give 0.
    GUID base = MEDIASUBTYPE_YV12;
    base.Data1 = subtype.Data1;
    return IsEqualGUID(base, subtype) ? subtype.Data1 : 0;
}

const YuvSubtype* FindYuvSubtype(const GUID& subtype)
{
    // A subtype that is not FOURCC-based gives 0, which matches no entry.
    for (const YuvSubtype& known : kYuvSubtypes)
        if (FourccOf(subtype) == known.fourcc) return &known;
    return nullptr;
}

bool IsRgbSubtype(const GUID& s)
{
    return s == MEDIASUBTYPE_RGB24 || s == MEDIASUBTYPE_RGB32 || s == MEDIASUBTYPE_ARGB32 || s == MEDIASUBTYPE_RGB565 ||
           s == MEDIASUBTYPE_RGB555 || s == MEDIASUBTYPE_RGB8;
}

VideoOffer FirstVideoOffer(IPin* pin)
{
    ComPtr<IEnumMediaTypes> types;
    if (FAILED(Traced(pin->EnumMediaTypes(&types), "EnumMediaTypes")) || !types) return {};
    AM_MEDIA_TYPE* offered = nullptr;
    while (types->Next(1, &offered, nullptr) == S_OK) {
        // The structure is freed at once and its contents at the end of each pass, so every
        // continue frees the type just skipped.
        ScopedMediaType type(offered);
        if (type.get().majortype != MEDIATYPE_Video) continue;
        const YuvSubtype* yuv = FindYuvSubtype(type.get().subtype);
        if (!yuv && !IsRgbSubtype(type.get().subtype)) continue;
        VideoOffer offer;
        offer.found = true;
        offer.yuv = yuv;
        // A type without a known format block still counts as found, with hasPicture false and a
        // size of 0.
        if (const BITMAPINFOHEADER* picture = PictureHeader(type.get())) {
            offer.hasPicture = true;
            offer.width = picture->biWidth;
            offer.height = picture->biHeight;
        }
        return offer;
    }
    return {};
}
