#pragma once
// A sound element's samples in a movie: the preview movie's sound.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/movie/mov_flatten.h"

struct Element;

namespace Atlas {

// Frames [first, end) of the sound (cut to its length) after `silence`
// frames of silence, in chunks of half a second.  Raises Mov_FormatX when
// nothing would be left, or the track's 32-bit tables could not hold it.
Mov_SoundSource Mov_SoundPart(const Mov_SoundSource& whole, std::uint64_t first, std::uint64_t end,
                              std::uint64_t silence);

}  // namespace Atlas

// The frames of the element's open sound; 0 without one.
std::int64_t SoundElement_SampleCount(const Element* sound);
// Frames firstSample to endSample of the element's file into the movie as a
// new sound track starting movieTime seconds in; raises when the sound or
// the movie cannot be read or written, the movie then as it was.
void Vid_AddSoundToMovie(const Atlas::FS_Locator& movie, const Element* sound, std::int64_t firstSample,
                         std::int64_t endSample, double movieTime);
