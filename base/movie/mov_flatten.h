#pragma once
// Self-contained movies: a movie's video track, its sound tracks and added
// sound tracks written into one file of the 'mdat'-first layout, so frames
// can still be appended to it.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/movie/mov_movie_atom.h"

namespace Atlas {

// A sound track with the bytes of each of its chunks; the writer sets the
// chunks' offsets.
struct Mov_SoundSource {
  Mov_SoundTrack track;
  std::vector<std::vector<std::uint8_t>> chunkBytes;
};

// The sound tracks of a movie (with `everyOther`, every track but its
// first video track) with their chunks' bytes.  Raises Mov_FormatX for a
// track that counts its samples in units other than bytes (a uniform sample
// size of 1), whose bytes the table cannot tell.
std::vector<Mov_SoundSource> Mov_SoundTracksOf(Mov_Reader& movie, bool everyOther = false);

// Writes the movie's video track, its other tracks and `added` to `out` through
// the safe-save path.  Interleaved, the chunks of all tracks lie in the
// order of their start times in windows of half a second; otherwise the
// video samples come first, then each sound track's chunks in track order.
// Raises Mov_FormatX when the movie has no video track or the file would
// pass 32-bit offsets, and the stream's exception when writing fails: the
// file at `out` is then as it was.
// `userData` items replace the movie's items of their types.
// `progress`, when given, hears message 0 before the first block, 1 with the
// share written (16.16, 0x10000 for all) after each block and 2 at the end;
// answering true stops the flattening with Mov_StoppedX, the file at `out`
// as it was.
using Mov_FlattenProgress = std::function<bool(std::int16_t message, std::int32_t done)>;
void Mov_Flatten(Mov_Reader& movie, const std::vector<Mov_SoundSource>& added, const FS_Locator& out,
                 bool interleave, std::uint32_t created, const std::vector<Mov_UserItem>& userData = {},
                 const Mov_FlattenProgress& progress = {});

class Mov_StoppedX : public Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Mov_StoppedX"; }
};

}  // namespace Atlas
