// The colour of the picture the grabber takes, as the graph's media types
// state it: the connected type's own colour flags, else what the decoder
// upstream was handed (the parameter sets in its input type's sequence
// header, or a JPEG subtype). Wine's types state none of it; decoders on
// Windows are handed H.264 and HEVC with their parameter sets.
#pragma once

#include <windows.h>
#include <dshow.h>

#include "media/picture_types.h"

StreamColour GraphColour(const AM_MEDIA_TYPE& connected, IPin* grabberInput);
