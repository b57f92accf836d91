// The parameter set readers: H.264 and HEVC sequence parameter sets alone,
// in the decoder configuration records of ISO and Matroska files, and as a
// media type's sequence header carries them; MPEG-4 part 2's video object
// layer header. The first byte chooses the reader, the rest is its input.
#include "fuzz_input.h"
#include "media/parameter_sets.h"

namespace {

void CheckAspect(Aspect aspect)
{
    if ((aspect.x == 0) != (aspect.y == 0)) std::abort();
}

// A size is whole (both sides or neither).
void CheckParameters(const SequenceParameters& sps)
{
    CheckAspect(sps.usability.pixelAspect);
    if ((sps.width == 0) != (sps.height == 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The rest in a buffer of its own length, so that reading past it is caught.
    const std::vector<uint8_t> rest(data + 1, data + size);
    const uint8_t* bytes = rest.data();
    switch (data[0] % 8) {
        case 0:
            CheckParameters(ReadH264Sps(bytes, rest.size()));
            break;
        case 1:
            CheckAspect(UsabilityFromH264Sps(bytes, rest.size()).pixelAspect);
            break;
        case 2:
            CheckParameters(ReadHevcSps(bytes, rest.size()));
            break;
        case 3:
            CheckParameters(ReadAvcConfig(bytes, rest.size()));
            break;
        case 4:
            CheckParameters(ReadHevcConfig(bytes, rest.size()));
            break;
        case 5:
            CheckAspect(UsabilityFromParameterSets(false, bytes, rest.size()).pixelAspect);
            break;
        case 6:
            CheckAspect(UsabilityFromParameterSets(true, bytes, rest.size()).pixelAspect);
            break;
        default:
            CheckAspect(PixelAspectFromMpeg4Video(bytes, rest.size()));
            break;
    }
    return 0;
}
