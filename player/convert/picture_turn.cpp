#include "picture_turn.h"

#include <utility>

#include "plan.h"

namespace {

uint32_t* PixelAt(uint8_t* dest, int32_t side, int64_t x, int64_t y)
{
    return reinterpret_cast<uint32_t*>(dest + (y * side + x) * 4);
}

// Swaps every pixel (x, y) with (y, x) in the top-left n x n square, a tile
// at a time so that both tiles stay in the cache.
void Transpose(uint8_t* dest, int32_t side, int64_t n)
{
    constexpr int64_t kTile = 16;
    for (int64_t ty = 0; ty < n; ty += kTile) {
        for (int64_t tx = ty; tx < n; tx += kTile) {
            for (int64_t y = ty; y < ty + kTile && y < n; ++y) {
                for (int64_t x = tx == ty ? y + 1 : tx; x < tx + kTile && x < n; ++x)
                    std::swap(*PixelAt(dest, side, x, y), *PixelAt(dest, side, y, x));
            }
        }
    }
}

void ReverseRow(uint8_t* dest, int32_t side, int64_t y, int64_t width)
{
    uint32_t* row = PixelAt(dest, side, 0, y);
    for (int64_t l = 0, r = width - 1; l < r; ++l, --r) std::swap(row[l], row[r]);
}

void SwapRows(uint8_t* dest, int32_t side, int64_t a, int64_t b, int64_t width)
{
    uint32_t* ra = PixelAt(dest, side, 0, a);
    uint32_t* rb = PixelAt(dest, side, 0, b);
    for (int64_t x = 0; x < width; ++x) std::swap(ra[x], rb[x]);
}

}  // namespace

void TurnPicture(uint8_t* dest, int32_t destSide, ShownSize shown, Turn turn)
{
    if (!dest || destSide <= 0 || shown.width <= 0 || shown.height <= 0 || turn == Turn::kNone) return;
    // The picture as the conversion drew it.
    int64_t w, h;
    convert::FitInside(shown.width, shown.height, destSide, destSide, w, h);
    if (turn == Turn::kHalf) {
        for (int64_t y = 0; y < (h + 1) / 2; ++y) {
            ReverseRow(dest, destSide, y, w);
            if (h - 1 - y != y) {
                ReverseRow(dest, destSide, h - 1 - y, w);
                SwapRows(dest, destSide, y, h - 1 - y, w);
            }
        }
        return;
    }
    // Now h wide and w high, each row of the picture a column.
    Transpose(dest, destSide, w > h ? w : h);
    if (turn == Turn::kQuarter) {
        // The picture's bottom row comes to the left.
        for (int64_t y = 0; y < w; ++y) ReverseRow(dest, destSide, y, h);
    } else {
        // Its right column comes to the top.
        for (int64_t y = 0; y < w / 2; ++y) SwapRows(dest, destSide, y, w - 1 - y, h);
    }
}
