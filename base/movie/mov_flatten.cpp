/*
 * Rewrites a movie as one 'mdat' block followed by a movie atom that points into it. The sound
 * bytes are read into memory first, then every video sample and sound chunk becomes a block that
 * is sorted into file order. The 'mdat' size is written ahead of the data, so it is summed from
 * the tables beforehand. Offsets are filled in as the blocks go out, which is why the atom can be
 * built only after the last one.
 */
#include "base/movie/mov_flatten.h"

#include <algorithm>
#include <cmath>

#include "base/files/fs_safe_save.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

namespace {

// One block of 'mdat': a video sample or a sound chunk, with the half
// second it starts in.
struct Block {
  std::uint64_t window;
  std::size_t track;  // 0 the video, 1 + n sound n
  std::size_t index;
};

// The start times of each group of `counts` samples, in the runs' time.
std::vector<std::uint64_t> Starts(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs,
                                  const std::vector<std::uint32_t>& counts) {
  // Runs of 3 samples lasting 100 and 2 lasting 50, with counts 2, 2, 1, give starts 0, 200 and
  // 350: the second group takes its samples from both runs. Once the runs are used up, time stands
  // still and later groups share the last value.
  std::vector<std::uint64_t> starts;
  std::size_t run = 0;
  std::uint32_t usedInRun = 0;
  std::uint64_t time = 0;
  for (std::uint32_t n : counts) {
    starts.push_back(time);
    for (std::uint32_t k = 0; k < n; ++k) {
      // A loop, not a single step, so that runs of zero samples are passed over.
      while (run < runs.size() && usedInRun == runs[run].first) {
        ++run;
        usedInRun = 0;
      }
      if (run == runs.size()) break;
      time += runs[run].second;
      ++usedInRun;
    }
  }
  return starts;
}

// At a scale of 600, time 900 is 1.5 seconds and falls in window 3. A scale of 0 puts everything
// in window 0.
std::uint64_t Window(std::uint64_t time, std::uint32_t scale) { return scale ? time * 2 / scale : 0; }

}  // namespace

std::vector<Mov_SoundSource> Mov_SoundTracksOf(Mov_Reader& movie, bool everyOther) {
  std::vector<Mov_SoundSource> sounds;
  const Mov_Track* video = movie.VideoTrack();
  for (const Mov_Track& track : movie.Tracks()) {
    // With `everyOther`, the first test drops the chosen video track by address and the second any
    // further track of video type; the rest stay, whatever their type.
    if (everyOther ? &track == video || track.mediaType == kMov_Video : track.mediaType != kMov_Sound) continue;
    if (track.uniformSize == 1) throw Mov_FormatX();
    Mov_SoundSource source;
    source.track = Mov_SoundOf(track);
    for (std::size_t c = 0; c < track.chunkFirstSample.size(); ++c) movie.ReadChunk(track, c, source.chunkBytes.emplace_back());
    sounds.push_back(std::move(source));
  }
  return sounds;
}

void Mov_Flatten(Mov_Reader& movie, const std::vector<Mov_SoundSource>& added, const FS_Locator& out,
                 bool interleave, std::uint32_t created, const std::vector<Mov_UserItem>& userData,
                 const Mov_FlattenProgress& progress) {
  const auto tell = [&](std::int16_t message, std::int32_t done) {
    if (progress && progress(message, done)) throw Mov_StoppedX();
  };
  const Mov_Track* video = movie.VideoTrack();
  if (!video) throw Mov_FormatX();
  Mov_SampleTable table = Mov_TableOf(movie);
  for (const Mov_UserItem& item : userData) table.SetUserItem(item.type, item.bytes);
  std::vector<Mov_SoundSource> sounds = Mov_SoundTracksOf(movie, true);
  sounds.insert(sounds.end(), added.begin(), added.end());
  // The table's own sound entries give way to the ones in `sounds`, which are put back after
  // writing with their new offsets.
  table.sounds.clear();

  // Every block with the half second it starts in.
  std::vector<Block> blocks;
  const std::size_t frames = table.sizes.size();
  const std::vector<std::uint64_t> frameStarts =
      Starts(table.durations, std::vector<std::uint32_t>(frames, 1));
  // Starts at 8 for the size and type words of 'mdat' itself, in 64 bits so that the limit check
  // below sees the true sum.
  std::uint64_t bytes = 8;
  for (std::size_t i = 0; i < frames; ++i) {
    blocks.push_back(Block{interleave ? Window(frameStarts[i], table.timeScale) : 0, 0, i});
    bytes += table.sizes[i];
  }
  for (std::size_t n = 0; n < sounds.size(); ++n) {
    const Mov_SoundTrack& t = sounds[n].track;
    // Chunk entries and chunk bytes are paired by index from here on.
    if (sounds[n].chunkBytes.size() != t.chunks.size()) throw Mov_FormatX();
    std::vector<std::uint32_t> counts;
    for (const auto& c : t.chunks) counts.push_back(c.samples);
    const std::vector<std::uint64_t> starts = Starts(t.durations, counts);
    for (std::size_t c = 0; c < t.chunks.size(); ++c) {
      blocks.push_back(Block{interleave ? Window(starts[c], t.timeScale) : 0, 1 + n, c});
      bytes += sounds[n].chunkBytes[c].size();
    }
  }
  // Within a window the video goes first, then the sounds in track order; the stable sort keeps
  // each track's own blocks in sequence. Without interleaving all windows are 0, so the track
  // alone decides.
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
    return a.window != b.window ? a.window < b.window : a.track < b.track;
  });
  // Checked before the output is opened; it also keeps the 32-bit `at` below from wrapping.
  if (bytes > 0xFFFFFFFFu) throw Mov_FormatX();

  FS_SafeSave save(out, kStrmWrite, 0, FS_NewFilePlacement::kBeside);
  Strm_Stream& s = save.Stream();
  Strm_Write32(s, std::uint32_t(bytes));
  Strm_Write32(s, MakeFourCC("mdat"));
  std::uint32_t at = 8;
  std::vector<std::uint8_t> sample;
  tell(0, 0);
  std::size_t written = 0;
  for (const Block& p : blocks) {
    if (p.track == 0) {
      movie.ReadSample(*video, std::uint32_t(p.index), sample);
      // A sample of another length would make the 'mdat' size already written wrong.
      if (sample.size() != table.sizes[p.index]) throw Mov_FormatX();
      table.offsets[p.index] = at;
      s.Write(sample.data(), std::uint32_t(sample.size()));
      at += std::uint32_t(sample.size());
    } else {
      Mov_SoundSource& sound = sounds[p.track - 1];
      const std::vector<std::uint8_t>& chunk = sound.chunkBytes[p.index];
      sound.track.chunks[p.index].offset = at;
      if (!chunk.empty()) s.Write(chunk.data(), std::uint32_t(chunk.size()));
      at += std::uint32_t(chunk.size());
    }
    // The first of four blocks reports 0x4000. The product is taken in 64 bits, since it passes 32
    // bits from 65536 blocks on.
    tell(1, std::int32_t(std::uint64_t(++written) * 0x10000 / blocks.size()));
  }
  for (const Mov_SoundSource& sound : sounds) table.sounds.push_back(sound.track);
  const std::vector<std::uint8_t> atom = Mov_BuildMovieAtom(table, created);
  if (std::uint64_t(at) + atom.size() > 0xFFFFFFFFu) throw Mov_FormatX();
  s.Write(atom.data(), std::uint32_t(atom.size()));
  // Comes before the commit, so a stop answered here still leaves the old file in place.
  tell(2, 0x10000);
  save.Commit();
}

}  // namespace Atlas
