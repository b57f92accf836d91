// The geometry of the frames a rendered file's grabber receives: their size,
// pixel format, colour and the shape they are shown in.
#pragma once

#include "velmora.h"

// The geometry and pixel format of the format the grabber accepted, under
// the frame lock; what the graph does not say comes from the file's facts.
void RecordGeometry(Velmora* record);
