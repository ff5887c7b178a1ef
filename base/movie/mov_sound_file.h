#pragma once
// Sound files (WAV, AIFF, AIFC, AU, CAF, FLAC, Ogg and whatever else
// libsndfile reads) as one sound track of 16-bit big-endian PCM ('twos') at
// the file's rate and channels.
#include "base/files/fs_locator.h"
#include "base/movie/mov_flatten.h"

namespace Atlas {

// The file's samples in chunks of about half a second.  Raises Mov_FormatX
// when libsndfile cannot read the file, or it has no samples, a rate of 0 or
// past 65535 (the description's 16.16 rate) or no channels.
Mov_SoundSource Mov_ReadSoundFile(const FS_Locator& file);

}  // namespace Atlas
