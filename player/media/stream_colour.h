// The colour a stream's headers state, by the common table of colour
// matrices that H.264, HEVC, Matroska and ISO's "colr" box share.
#pragma once

#include <cstdint>
#include <optional>

#include "picture_types.h"

// The matrix for a code of the common table of colour matrices (1 BT.709,
// 5 and 6 BT.601, 9 BT.2020): none for "unspecified" and for those the
// player does not convert.
std::optional<YuvMatrix> MatrixFromCode(uint32_t code);
