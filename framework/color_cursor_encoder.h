#pragma once
// Source form of the colour cursors ('crsr') for the resource compiler: a
// 16 x 16 PNG and the hot spot (h v) within it,
//
//   resource 'crsr' 10001 { png "art/hand_open.png" hotspot 7 8 }
//
// or, for plain art, the hot spot and sixteen rows of sixteen characters:
// '.' see-through, '#' black, 'o' white, '+' grey.
//
//   resource 'crsr' 3000 {
//       hotspot 1 1
//       "#..............."
//       ...                        # sixteen rows
//   }
//
// Pixels with alpha of 128 or more are inside the mask; their colours (at
// most 255; index 0 is the see-through one) make the cursor's table.
#include <cstdint>
#include <vector>

#include "base/files/resource_source.h"
#include "base/movie/mov_decoded_image.h"

void RegisterColorCursorEncoder(Atlas::ResourceEncoderRegistry& registry);

// The record the cursor reader takes; std::invalid_argument when the image
// is not 16 x 16, has more than 255 colours or the hot spot lies outside.
std::vector<std::uint8_t> FWEncodeColorCursor(const FWDecodedImage& image, int hotH, int hotV);
