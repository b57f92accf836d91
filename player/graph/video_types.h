// The video media types the player takes: the picture header of a video
// format block, and the subtypes it converts itself or takes as RGB.
#pragma once

#include <windows.h>
#include <dshow.h>

#include "convert/formats.h"

// The picture's header in a video format block (VIDEOINFOHEADER or
// VIDEOINFOHEADER2), or null.
const BITMAPINFOHEADER* PictureHeader(const AM_MEDIA_TYPE& type);

// The FOURCC of a subtype GUID ({fourcc-0000-0010-8000-00AA00389B71}), or 0.
DWORD FourccOf(const GUID& subtype);

// The YUV formats the player converts itself, by their FOURCC subtypes.
struct YuvSubtype {
    DWORD fourcc;
    YuvFormat format;
};

// The YUV format of a subtype, or null when the player does not convert it.
const YuvSubtype* FindYuvSubtype(const GUID& subtype);

bool IsRgbSubtype(const GUID& subtype);

// The first video type a pin offers that the player takes: a YUV subtype it
// converts, or RGB. found is false when the pin offers none.
struct VideoOffer {
    bool found = false;
    // Null for RGB.
    const YuvSubtype* yuv = nullptr;
    // The offer's picture header, when its format block has one: the width,
    // and the height as stated (negative for rows top first).
    bool hasPicture = false;
    LONG width = 0;
    LONG height = 0;
};

VideoOffer FirstVideoOffer(IPin* pin);
