// What a video stream's own bytes say of its colour (and, for H.264, of its
// size): the matrix and range in H.264 and HEVC sequence parameter sets (their video usability
// information), in the decoder configuration records that carry those, and
// in an ISO file's "colr" box. Pure computation, also built natively for
// tests; every reader is bounded by its buffer and says nothing of bytes it
// cannot read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/formats.h"

struct StreamColour {
    std::optional<YuvMatrix> matrix;
    std::optional<bool> fullRange;

    // The fields this one leaves open, filled from other.
    StreamColour Or(const StreamColour& other) const
    {
        return {matrix ? matrix : other.matrix, fullRange ? fullRange : other.fullRange};
    }
};

// The matrix for a code of the common table of colour matrices (1 BT.709,
// 5 and 6 BT.601, 9 BT.2020): none for "unspecified" and for those the
// player does not convert.
std::optional<YuvMatrix> MatrixFromCode(uint32_t code);

// What an H.264 sequence parameter set says: the shown picture's size (0
// by 0 when it cannot be read) and its colour.
struct H264Sps {
    uint32_t width = 0;
    uint32_t height = 0;
    StreamColour colour;
};

// One sequence parameter set NAL unit, its header byte(s) included, with
// its emulation prevention bytes as the stream carries them.
H264Sps ReadH264Sps(const uint8_t* nal, size_t size);
StreamColour ColourFromH264Sps(const uint8_t* nal, size_t size);
StreamColour ColourFromHevcSps(const uint8_t* nal, size_t size);

// The decoder configuration records of ISO and Matroska files: "avcC"
// (AVCDecoderConfigurationRecord) and "hvcC" (HEVCDecoderConfigurationRecord)
// contents. The first parameter set that says anything counts.
StreamColour ColourFromAvcConfig(const uint8_t* record, size_t size);
StreamColour ColourFromHevcConfig(const uint8_t* record, size_t size);

// Parameter sets as a DirectShow media type's sequence header carries them:
// either start-code delimited (Annex B) or each after a 2-byte big-endian
// length.
StreamColour ColourFromParameterSets(bool hevc, const uint8_t* bytes, size_t size);

// The contents of an ISO "colr" box: "nclx" gives matrix and range, "nclc"
// (QuickTime) the matrix alone; other kinds (ICC profiles) nothing.
StreamColour ColourFromColrBox(const uint8_t* box, size_t size);

// The colour to convert with: what is stated, the rest by the picture's
// height (DefaultYuvColour).
YuvColour ChosenColour(const StreamColour& stated, int32_t height);
