// The plain per-byte conversion every other path must match.
#include "frame_convert.h"
#include "plan.h"

// Walks every output row and column through SourceRowStart and SourceColumnOffset. Red, green and
// blue come from source bytes 2, 1 and 0, and alpha from byte 3 or 255, one byte at a time. Rows
// that the sample cannot hold whole are skipped.
void ConvertFrameReference(const uint8_t* src, int32_t length, RgbFormat format, const FrameGeometry& geometry,
                           uint8_t* dest)
{
    convert::FramePlan plan;
    if (!convert::PlanFrame(src, length, format, geometry, dest, plan)) return;
    for (int64_t y = 0; y < plan.oh; ++y) {
        const int64_t rowStart = convert::SourceRowStart(plan, y, length);
        if (rowStart < 0) continue;
        const uint8_t* in = src + rowStart;
        // The pitch uses dw, not ow, so rows of a picture narrower than dest still start
        // dest.width pixels apart.
        uint8_t* out = dest + y * plan.dw * 4;
        for (int64_t x = 0; x < plan.ow; ++x) {
            const uint8_t* px = in + convert::SourceColumnOffset(plan, x);
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
            out[3] = plan.alpha ? px[3] : 255;
            out += 4;
        }
    }
}
