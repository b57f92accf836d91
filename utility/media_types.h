// The media file extensions the module recognises, and the test on a name.
#pragma once

enum {
    kMediaTypeCount = 19,
    // Four characters and the NUL.
    kMediaTypeCell = 5,
};

// Lower case, without the dot; this order is the order scripts see.
extern const char g_mediaTypes[kMediaTypeCount][kMediaTypeCell];

// Whether the text after the name's last dot is one of g_mediaTypes,
// compared byte for byte, so case matters.
bool HasMediaExtension(const char* name);
