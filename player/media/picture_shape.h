// The shape a frame is shown in: its pixels' aspect and a turn by quarters,
// as the file's header or the graph gives them. Pure computation, also
// built natively for tests.
#pragma once

#include <cstdint>

#include "picture_types.h"

// A frame's rows as a DIB's height gives them: a negative height is a
// top-down picture of the opposite height; the lowest int32 has no positive
// height and gives 0, which leaves the frame undrawn.
struct DibRows {
    int32_t height;
    bool topDown;
};

DibRows RowsOfDibHeight(int32_t height);

// ratioX:ratioY in lowest terms; 0:0 when either is 0 or the reduced terms
// do not fit in 32 bits.
Aspect ReducedAspect(uint64_t ratioX, uint64_t ratioY);

// The size a width x height frame (both positive) is shown at, before any
// turn: the height kept, the width widened or narrowed by the pixels'
// aspect aspectX:aspectY (rounded, at least 1). An aspect that is not
// given (a zero), or outside 1:16 to 16:1, or a width past INT32_MAX,
// leaves the frame's own size: such a ratio is a damaged header.
ShownSize ShownSizeOf(int32_t width, int32_t height, uint32_t aspectX, uint32_t aspectY);

// The size a width x height frame is shown at: by the picture aspect the
// graph gives (the shown width to the shown height) when it gives one, else
// by the pixels' aspect the file's header gives (ShownSizeOf).
ShownSize ShownSizeBy(int32_t width, int32_t height, Aspect picture, Aspect pixels);

// The size after the turn: quarter turns swap the sides.
ShownSize Turned(ShownSize size, Turn turn);
