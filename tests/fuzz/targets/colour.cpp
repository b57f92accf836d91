// The colour boxes: an ISO "colr" box's contents, a matrix code of the
// common table, and the colour then chosen for a picture's height. The
// first 4 bytes are the height, the rest the box.
#include "fuzz_input.h"
#include "media/iso_boxes.h"
#include "media/stream_colour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Fields fields(data, size);
    const int32_t height = fields.Take<int32_t>();
    const std::vector<uint8_t> box(fields.rest(), fields.rest() + fields.restSize());
    const StreamColour colour = ColourFromColrBox(box.data(), box.size());
    ChosenColour(colour, height);
    if (box.size() >= 4) MatrixFromCode(uint32_t(box[0]) << 24 | uint32_t(box[1]) << 16 | box[2] << 8 | box[3]);
    return 0;
}
