// The turn of a converted picture by quarters, in the texture it was drawn
// into. Pure computation, also built natively for tests.
#pragma once

#include <cstdint>

#include "media/picture_types.h"

// Turns in place the picture that a conversion drew into the top-left of
// dest (a top-down RGBA image, destSide x destSide pixels, rows destSide * 4
// bytes apart) for a frame shown at shown (before the turn), so that the
// turned picture fills the top-left as a frame shown at Turned(shown, turn)
// would. Pixels outside both pictures keep what they held; those of the
// unturned picture outside the turned one are left with what the turn moved
// there.
void TurnPicture(uint8_t* dest, int32_t destSide, ShownSize shown, Turn turn);
