/*
 * Maps a code of the shared colour-matrix table to a matrix the player converts, else none.
 */
#include "stream_colour.h"

std::optional<YuvMatrix> MatrixFromCode(uint32_t code)
{
    switch (code) {
        case 1:
            return YuvMatrix::kBt709;
        case 5:
        case 6:
            return YuvMatrix::kBt601;
        case 9:
            return YuvMatrix::kBt2020;
        default:
            return std::nullopt;
    }
}
