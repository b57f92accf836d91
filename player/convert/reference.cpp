// The plain per-byte conversion every other path must match.
#include "frame_convert.h"
#include "plan.h"

void ConvertFrameReference(const uint8_t* src, int32_t length, int32_t width, int32_t height, int32_t bytesPerPixel,
                           uint8_t* dest, int32_t destWidth, int32_t destHeight, RowOrder order, int32_t shownWidth,
                           int32_t shownHeight)
{
    convert::FramePlan plan;
    if (!convert::PlanFrame(src, length, width, height, bytesPerPixel, dest, destWidth, destHeight, order, shownWidth,
                            shownHeight, plan))
        return;
    for (int64_t y = 0; y < plan.oh; ++y) {
        const int64_t rowStart = convert::SourceRowStart(plan, y, length);
        if (rowStart < 0) continue;
        const uint8_t* in = src + rowStart;
        uint8_t* out = dest + y * plan.dw * 4;
        for (int64_t x = 0; x < plan.ow; ++x) {
            const uint8_t* px = in + convert::SourceColumnOffset(plan, x);
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
            out[3] = 255;
            out += 4;
        }
    }
}
