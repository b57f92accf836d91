/*
 * Works out a frame's shown size: ShownSizeBy turns a graph's picture aspect into a pixel aspect,
 * ReducedAspect brings it to lowest terms, ShownSizeOf scales the width by it, and Turned swaps
 * the sides.
 */
#include "picture_shape.h"

#include <climits>
#include <numeric>

namespace {

constexpr uint64_t kLargestAspect = 16;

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
    // Rounded to the nearest by adding half the divisor: 720 wide at 4:3 gives (2880 + 1) / 3 =
    // 960.
    const uint64_t shown = (uint64_t(width) * x + y / 2) / y;
    if (shown > INT32_MAX) return {width, height};
    return {shown < 1 ? 1 : int32_t(shown), height};
}

ShownSize ShownSizeBy(int32_t width, int32_t height, Aspect picture, Aspect pixels)
{
    uint64_t x = pixels.x, y = pixels.y;
    if (picture.x && picture.y) {
        // The pixel aspect is the picture aspect times height over width: 16:9 on 720 x 480 gives
        // 7680:6480, reduced to 32:27, so 853 wide.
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
