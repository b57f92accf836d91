// The video usability information that H.264 and HEVC sequence parameter
// sets end with, and the table of sample aspects they share with MPEG-4
// part 2.
#pragma once

#include <cstdint>

#include "bit_reader.h"
#include "parameter_sets.h"

namespace media {

// The sample aspects that aspect_ratio_idc 1 to 16 name (both codecs share
// the table; MPEG-4 part 2's aspect_ratio_info names the first five); 255
// gives its own.
inline constexpr Aspect kSampleAspects[] = {{1, 1},    {12, 11}, {10, 11}, {16, 11}, {40, 33}, {24, 11},
                                            {20, 11},  {32, 11}, {80, 33}, {18, 11}, {15, 11}, {64, 33},
                                            {160, 99}, {4, 3},   {3, 2},   {2, 1}};

// The first fields both codecs' usability information starts with: the
// sample aspect, overscan, then the signal type.
VideoUsability ReadVideoUsability(BitReader& bits);

}  // namespace media
