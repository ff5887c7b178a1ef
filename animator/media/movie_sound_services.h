#pragma once
// What a preview movie asks of the sound engine: a sound element's samples
// and adding a part of them to a movie file.  The sound engine installs it;
// without it preview movies have no sound.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

struct Element;

class MovieSoundServices {
 public:
  virtual ~MovieSoundServices() = default;
  // The samples of the sound's file; 0 when unknown.
  virtual std::int64_t SoundElement_SampleCount(const Element* sound) = 0;
  // Samples firstSample to endSample (one past the last) of the sound into
  // the movie, starting movieTime seconds into it; raises on failure.
  virtual void Vid_AddSoundToMovie(const Atlas::FS_Locator& movie, const Element* sound, std::int64_t firstSample,
                                   std::int64_t endSample, double movieTime) = 0;
};

using MovieSound = ServiceSlot<MovieSoundServices>;
