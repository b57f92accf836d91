// What a video stream's own bytes say of showing it: the matrix, range and
// sample aspect in H.264 and HEVC sequence parameter sets (their video
// usability information) and, for H.264 and HEVC, the picture's size; the
// decoder configuration records and sequence headers that carry those; the
// pixel aspect in an MPEG-4 part 2 stream's own header. Every reader is
// bounded by its buffer and says nothing of bytes it cannot read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture_types.h"

// What a sequence parameter set's video usability information says of
// showing the pictures: their colour, and their pixels' shape (the sample
// aspect, width to height, in lowest terms; 0:0 when it does not say).
struct VideoUsability {
    StreamColour colour;
    Aspect pixelAspect{0, 0};

    bool Says() const { return colour.matrix || colour.fullRange || pixelAspect.x; }
};

// What an H.264 or HEVC sequence parameter set says: the shown picture's
// size (0 by 0 when it cannot be read) and its usability information.
struct SequenceParameters {
    uint32_t width = 0;
    uint32_t height = 0;
    VideoUsability usability;
};

// One sequence parameter set NAL unit, its header byte(s) included, with
// its emulation prevention bytes as the stream carries them.
SequenceParameters ReadH264Sps(const uint8_t* nal, size_t size);
SequenceParameters ReadHevcSps(const uint8_t* nal, size_t size);
// Whether a NAL unit, its header first, is a sequence parameter set.
bool IsSps(bool hevc, const uint8_t* nal, size_t size);
VideoUsability UsabilityFromH264Sps(const uint8_t* nal, size_t size);
VideoUsability UsabilityFromHevcSps(const uint8_t* nal, size_t size);

// The decoder configuration records of ISO and Matroska files: "avcC"
// (AVCDecoderConfigurationRecord) and "hvcC" (HEVCDecoderConfigurationRecord)
// contents. Their sequence parameter sets read together: the size of the
// first that gives one (0 by 0 when none does), the usability of the first
// that says anything.
SequenceParameters ReadAvcConfig(const uint8_t* record, size_t size);
SequenceParameters ReadHevcConfig(const uint8_t* record, size_t size);

// Parameter sets as a DirectShow media type's sequence header carries them:
// either start-code delimited (Annex B) or each after a 2-byte big-endian
// length.
VideoUsability UsabilityFromParameterSets(bool hevc, const uint8_t* bytes, size_t size);

// The pixels' shape an MPEG-4 part 2 stream states in its video object
// layer header (aspect_ratio_info), found by its start code among bytes
// of the stream; 0:0 when none is there or it says nothing.
Aspect PixelAspectFromMpeg4Video(const uint8_t* bytes, size_t size);
