// The pixels' shape in an MPEG-4 part 2 stream's video object layer header.
#include "bit_reader.h"
#include "parameter_sets.h"
#include "picture_shape.h"
#include "video_usability.h"

Aspect PixelAspectFromMpeg4Video(const uint8_t* bytes, size_t size)
{
    constexpr uint32_t kTableCodes = 5, kExtendedPar = 15;
    if (bytes == nullptr) return {0, 0};
    Aspect aspect{0, 0};
    // The video object layer's unit: its start code ends in 0x20 to 0x2F.
    media::ForEachStartCodeUnit(bytes, size, [&](const uint8_t* unit, size_t length) {
        if (length == 0 || (unit[0] & 0xF0) != 0x20) return false;
        media::BitReader bits(unit + 1, length - 1, false);
        bits.Skip(9);                  // random_accessible_vol, video_object_type_indication
        if (bits.Bit()) bits.Skip(7);  // is_object_layer_identifier: verid, priority
        const uint32_t code = bits.Bits(4);
        Aspect said{0, 0};
        if (code >= 1 && code <= kTableCodes) said = media::kSampleAspects[code - 1];
        if (code == kExtendedPar) {
            const uint32_t width = bits.Bits(8);
            said = ReducedAspect(width, bits.Bits(8));
        }
        if (!bits.failed()) aspect = said;
        return true;
    });
    return aspect;
}
