#include "plan.h"

#include "frame_convert.h"

int32_t DibStride(int32_t width, int32_t bytesPerPixel)
{
    if (width <= 0 || bytesPerPixel <= 0) return 0;
    // Both factors fit in 31 bits, so the product and the padding fit in 64.
    const int64_t stride = (static_cast<int64_t>(width) * bytesPerPixel + 3) & ~int64_t{3};
    if (stride > INT32_MAX) return 0;
    return static_cast<int32_t>(stride);
}

namespace convert {

void FitInside(int64_t w, int64_t h, int64_t dw, int64_t dh, int64_t& ow, int64_t& oh)
{
    // The scale is min(dw / w, dh / h); the comparison dw * h <= dh * w picks
    // the limiting side without division.
    ow = w;
    oh = h;
    if (w > dw || h > dh) {
        if (dw * h <= dh * w) {
            ow = dw;
            oh = h * dw / w;
        } else {
            oh = dh;
            ow = w * dh / h;
        }
        if (ow < 1) ow = 1;
        if (oh < 1) oh = 1;
    }
}

void DrawnSize(const FrameGeometry& geometry, int64_t& ow, int64_t& oh)
{
    const bool shown = geometry.shown.width > 0 && geometry.shown.height > 0;
    const FrameSize size = shown ? geometry.shown : geometry.frame;
    FitInside(size.width, size.height, geometry.dest.width, geometry.dest.height, ow, oh);
}

bool DrawsAnything(const uint8_t* src, int32_t length, const FrameGeometry& geometry, const uint8_t* dest)
{
    if (src == nullptr || dest == nullptr || length <= 0) return false;
    return geometry.frame.width > 0 && geometry.frame.height > 0 && geometry.dest.width > 0 && geometry.dest.height > 0;
}

bool PlanFrame(const uint8_t* src, int32_t length, RgbFormat format, const FrameGeometry& geometry, const uint8_t* dest,
               FramePlan& plan)
{
    if (!DrawsAnything(src, length, geometry, dest)) return false;
    // Pixels are read as 3 bytes, 4 with alpha; a smaller pixel would run
    // into its neighbour.
    plan.pixelBytes = format.alpha ? 4 : kReadBytesPerPixel;
    if (format.bytesPerPixel < plan.pixelBytes) return false;
    plan.stride = DibStride(geometry.frame.width, format.bytesPerPixel);
    if (plan.stride == 0) return false;

    plan.w = geometry.frame.width;
    plan.h = geometry.frame.height;
    plan.rowBytes = plan.w * plan.pixelBytes;
    plan.dw = geometry.dest.width;
    DrawnSize(geometry, plan.ow, plan.oh);
    plan.order = format.order;
    plan.alpha = format.alpha;
    return true;
}

int64_t SourceRowStart(const FramePlan& plan, int64_t y, int32_t length)
{
    const int64_t pictureRow = SourceIndex(y, plan.h, plan.oh);
    const int64_t memoryRow = plan.order == RowOrder::kTopDown ? pictureRow : plan.h - 1 - pictureRow;
    const int64_t start = memoryRow * plan.stride;
    return start + plan.rowBytes <= length ? start : -1;
}

// The shuffle masks for the sampled columns, when their groups fit in one or
// two 16-byte loads; rowBytes bounds the loads.
void PlanColumns(const FramePlan& plan, int64_t x0, int32_t n, Columns& c)
{
    c.n = n;
    // Below the stride, so 32 bits hold it.
    for (int32_t i = 0; i < n; ++i) c.offsets[i] = static_cast<uint32_t>(SourceColumnOffset(plan, x0 + i));

    c.groups = 0;
    c.loads = 0;
    if (plan.alpha) return;
    const int32_t groups = c.n / kGroupPixels;
    // Bytes from a group's first sampled pixel to the end of its last.
    int64_t span = 0;
    for (int32_t g = 0; g < groups; ++g) {
        const uint32_t* o = c.offsets + g * kGroupPixels;
        const int64_t s = int64_t{o[kGroupPixels - 1]} - o[0] + kReadBytesPerPixel;
        if (s > span) span = s;
    }
    if (groups == 0 || span > 32) return;
    c.loads = span > 16 ? 2 : 1;
    const int64_t loaded = 16 * c.loads;
    for (int32_t g = 0; g < groups; ++g) {
        const uint32_t* o = c.offsets + g * kGroupPixels;
        if (o[0] + loaded > plan.rowBytes) break;
        c.base[g] = o[0];
        for (int32_t pixel = 0; pixel < kGroupPixels; ++pixel) {
            for (int32_t channel = 0; channel < 4; ++channel) {
                // Red, green, blue are source bytes 2, 1, 0; alpha is or-ed in.
                const int32_t at = 4 * pixel + channel;
                if (channel == 3) {
                    c.lo[g][at] = c.hi[g][at] = 0x80;
                    continue;
                }
                const uint32_t j = o[pixel] - o[0] + (2 - channel);
                c.lo[g][at] = j < 16 ? static_cast<uint8_t>(j) : 0x80;
                c.hi[g][at] = j >= 16 ? static_cast<uint8_t>(j - 16) : 0x80;
            }
        }
        c.groups = g + 1;
    }
}

}  // namespace convert
