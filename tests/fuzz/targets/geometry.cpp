// The picture geometry a decoder's media type sets, taken as the player
// takes it (the frame's rows, its shape, its colour) and one frame of it
// converted into the texture, then turned: the conversion's planning of
// sizes, strides, lengths and scaling against a sample of any length.
// Fields: the pixel format, the bit count, the DIB width and height, the
// graph's picture aspect, the header's pixel aspect, the turn, the
// conversion's kernel, the sample's length; the rest of the input fills the
// sample.
#include <algorithm>

#include "convert/frame_convert.h"
#include "convert/picture_turn.h"
#include "convert/yuv_convert.h"
#include "fuzz_input.h"

namespace {

// The player's texture: square, 1024 pixels a side, RGBA.
constexpr int32_t kTextureSide = 1024;
// Enough for any picture the texture shows unscaled, in any format.
constexpr uint32_t kLargestSample = 8u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Fields fields(data, size);
    const uint8_t format = fields.Take<uint8_t>();
    const uint16_t bitCount = fields.Take<uint16_t>();
    const int32_t width = fields.Take<int32_t>();
    const DibRows rows = RowsOfDibHeight(fields.Take<int32_t>());
    const Aspect picture{fields.Take<uint32_t>(), fields.Take<uint32_t>()};
    const Aspect pixels{fields.Take<uint32_t>(), fields.Take<uint32_t>()};
    const Turn turn = Turn(fields.Take<uint8_t>() % 4);
    // Each kernel, where this processor has it; the player's own otherwise.
    ConvertPath path = ConvertPath(fields.Take<uint8_t>() % 4);
    if (!ConvertPathAvailable(path)) path = SelectedConvertPath();
    const uint32_t length = fields.Take<uint32_t>() % (kLargestSample + 1);

    // The pattern repeated, by doubling what is already filled.
    std::vector<uint8_t> sample(length);
    size_t filled = std::min(fields.restSize(), sample.size());
    std::copy_n(fields.rest(), filled, sample.begin());
    while (filled > 0 && filled < sample.size()) {
        const size_t count = std::min(filled, sample.size() - filled);
        std::copy_n(sample.begin(), count, sample.begin() + filled);
        filled += count;
    }
    static std::vector<uint8_t> texture(size_t{kTextureSide} * kTextureSide * 4);

    const ShownSize shown = ShownSizeBy(width, rows.height, picture, pixels);
    const FrameGeometry geometry{{width, rows.height}, {kTextureSide, kTextureSide}, {shown.width, shown.height}};
    const int32_t sampleLength = int32_t(length);
    if (format % 5 < 4) {
        const YuvFormat yuv = YuvFormat(format % 5);
        const StreamColour stated{format & 0x10 ? std::optional<YuvMatrix>(YuvMatrix((format >> 6) % 3)) : std::nullopt,
                                  format & 0x20 ? std::optional<bool>(format & 0x08) : std::nullopt};
        ConvertYuvFrameWith(path, sample.data(), sampleLength, yuv, ChosenColour(stated, rows.height), geometry,
                            texture.data());
    } else {
        const RgbFormat rgb{bitCount / 8, rows.topDown ? RowOrder::kTopDown : RowOrder::kBottomUp};
        ConvertFrameWith(path, sample.data(), sampleLength, rgb, geometry, texture.data());
    }
    TurnPicture(texture.data(), kTextureSide, shown, turn);
    return 0;
}
