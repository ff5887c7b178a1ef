#pragma once
// The picture a movie's video track shows at a time of its media.
#include <cstdint>

#include "base/movie/mov_frame.h"
#include "base/movie/mov_reader.h"

namespace Atlas {

// The sample that lasts over the media time (its 'stts' runs summed in 64
// bits); times past the end give the last sample.  Raises Mov_FormatX for a
// track without samples.
std::uint32_t Mov_SampleAtTime(const Mov_Track& track, std::uint64_t mediaTime);

// Decodes the track's picture at the media time into `out` (the first
// description's size).  Codecs that code changes are decoded from the first
// sample on.  Raises Mov_FormatX for samples the library cannot decode.
void Mov_DecodeFrameAt(Mov_Reader& movie, const Mov_Track& track, std::uint64_t mediaTime,
                       const Mov_SizeLimits& limits, Mov_Frame& out);

}  // namespace Atlas
