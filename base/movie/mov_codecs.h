#pragma once
// The video codecs of the movie library: 'raw ' and 'rle ' at depths 1 and 8
// (through the description's colour table), 16, 24, 32 and 40 (grey, 0
// white), 'jpeg' through libjpeg and 'png ' through libpng.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/fourcc.h"
#include "base/movie/mov_frame.h"
#include "base/movie/mov_reader.h"

namespace Atlas {

inline constexpr FourCC kMov_Raw = MakeFourCC("raw ");
inline constexpr FourCC kMov_Rle = MakeFourCC("rle ");
inline constexpr FourCC kMov_Jpeg = MakeFourCC("jpeg");
inline constexpr FourCC kMov_Png = MakeFourCC("png ");

// Whether samples of the description can be decoded: a known codec at a
// depth it takes, and an indexed depth only with a colour table of its own.
bool Mov_CanDecode(const Mov_SampleDescription& d);
// Whether a sample changes only part of the frame before it.
inline bool Mov_CodesChanges(const Mov_SampleDescription& d) { return d.codec == kMov_Rle; }

// Decodes one sample into `frame`, which holds the description's size and,
// for codecs that code changes, the frame before.  Raises Mov_FormatX for
// data that is cut, runs past its row or frame, or that the library refuses.
void Mov_DecodeSample(const Mov_SampleDescription& d, const std::uint8_t* data, std::size_t size,
                      const Mov_SizeLimits& limits, Mov_Frame& frame);

// The depth a codec writes for a requested depth: 'raw ' and 'rle ' at 1, 16,
// 24, 32 and 40, 'jpeg' at 24 and 40, 'png ' at 24 and 32; any other pair 24.
std::int16_t Mov_WriteDepth(FourCC codec, std::int32_t depth);
// The codec's name in a sample description.
const char* Mov_CodecName(FourCC codec);
// The description a writer gives its samples (depth 1 carries a white and
// black colour table).
Mov_SampleDescription Mov_DescriptionFor(FourCC codec, std::int32_t depth, std::int32_t width, std::int32_t height);
// An indexed (depth 8) 'raw ' or 'rle ' description with the table of 256
// colours as its own; any other codec or table gives Mov_DescriptionFor's
// description at 24.
Mov_SampleDescription Mov_IndexedDescription(FourCC codec, const std::vector<std::uint32_t>& colours,
                                             std::int32_t width, std::int32_t height);
// One complete frame as a sample (at depth 8, pixels of colours of the
// table only: another raises Mov_FormatX); quality 1..100 for 'jpeg'.
std::vector<std::uint8_t> Mov_EncodeSample(const Mov_SampleDescription& d, const Mov_Frame& frame, int quality);

}  // namespace Atlas
