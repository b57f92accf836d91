#include "picture_shape.h"

#include <climits>
#include <numeric>
#include <utility>

#include "convert/plan.h"

namespace {

constexpr uint64_t kLargestAspect = 16;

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

DibRows RowsOfDibHeight(int32_t height)
{
    if (height == INT32_MIN) return {0, true};
    return {height < 0 ? -height : height, height < 0};
}

Aspect ReducedAspect(uint64_t ratioX, uint64_t ratioY)
{
    const uint64_t divisor = std::gcd(ratioX, ratioY);
    if (ratioX == 0 || ratioY == 0) return {0, 0};
    ratioX /= divisor;
    ratioY /= divisor;
    if (ratioX > UINT32_MAX || ratioY > UINT32_MAX) return {0, 0};
    return {uint32_t(ratioX), uint32_t(ratioY)};
}

ShownSize ShownSizeOf(int32_t width, int32_t height, uint32_t aspectX, uint32_t aspectY)
{
    const uint64_t x = aspectX, y = aspectY;
    if (x == 0 || y == 0 || x > y * kLargestAspect || y > x * kLargestAspect) return {width, height};
    const uint64_t shown = (uint64_t(width) * x + y / 2) / y;
    if (shown > INT32_MAX) return {width, height};
    return {shown < 1 ? 1 : int32_t(shown), height};
}

ShownSize ShownSizeBy(int32_t width, int32_t height, Aspect picture, Aspect pixels)
{
    uint64_t x = pixels.x, y = pixels.y;
    if (picture.x && picture.y) {
        x = uint64_t{picture.x} * uint32_t(height);
        y = uint64_t{picture.y} * uint32_t(width);
    }
    const Aspect aspect = ReducedAspect(x, y);
    return ShownSizeOf(width, height, aspect.x, aspect.y);
}

ShownSize Turned(ShownSize size, Turn turn)
{
    if (turn == Turn::kQuarter || turn == Turn::kThreeQuarters) return {size.height, size.width};
    return size;
}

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
