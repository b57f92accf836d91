/*
 * Reads the sample aspect and signal type that open H.264 and HEVC usability information; bits
 * running out during the aspect give an empty result, during the signal type the aspect alone.
 */
#include "video_usability.h"

#include <iterator>

#include "picture_shape.h"
#include "stream_colour.h"

namespace media {

VideoUsability ReadVideoUsability(BitReader& bits)
{
    constexpr uint32_t kExtendedSar = 255;
    VideoUsability usability;
    if (bits.Bit()) {  // aspect_ratio_info_present_flag
        const uint32_t code = bits.Bits(8);
        Aspect aspect{0, 0};
        if (code == kExtendedSar) {
            const uint32_t width = bits.Bits(16);
            // The width goes into its own variable first because argument evaluation order is
            // unspecified; a code of 0 or above 16 leaves 0:0.
            aspect = ReducedAspect(width, bits.Bits(16));
        } else if (code >= 1 && code <= std::size(kSampleAspects)) {
            aspect = kSampleAspects[code - 1];
        }
        if (bits.failed()) return {};
        usability.pixelAspect = aspect;
    }
    if (bits.Bit()) bits.Skip(1);                        // overscan
    if (!bits.Bit() || bits.failed()) return usability;  // video_signal_type_present_flag
    bits.Skip(3);                                        // video_format
    const bool fullRange = bits.Bit();
    StreamColour colour;
    if (bits.Bit()) {
        bits.Skip(16);  // colour primaries, transfer characteristics
        colour.matrix = MatrixFromCode(bits.Bits(8));
    }
    // Colour is kept only when every signal-type bit was read.
    if (bits.failed()) return usability;
    colour.fullRange = fullRange;
    usability.colour = colour;
    return usability;
}

}  // namespace media
