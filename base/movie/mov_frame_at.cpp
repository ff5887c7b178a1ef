/*
 * Finds the sample showing at a media time by walking the duration runs, then decodes it into the
 * caller's frame. Where the codec codes changes, every sample from 0 to the target is decoded into
 * that one frame, so the work grows with the time asked for.
 */
#include "base/movie/mov_frame_at.h"

#include <algorithm>
#include <vector>

#include "base/movie/mov_codecs.h"

namespace Atlas {

std::uint32_t Mov_SampleAtTime(const Mov_Track& track, std::uint64_t mediaTime) {
  const std::uint32_t count = track.ReachableSamples();
  if (count == 0) throw Mov_FormatX();
  std::uint64_t start = 0;
  std::uint32_t sample = 0;
  for (const auto& [n, duration] : track.durations) {
    const std::uint64_t span = std::uint64_t(n) * duration;
    if (duration != 0 && mediaTime < start + span) {
      // With runs of 10 samples lasting 20 and 5 lasting 40, time 250 is 50 into the second run:
      // 10 + 50 / 40 gives sample 11. The clamp covers runs that time more samples than can be
      // reached.
      const std::uint64_t index = sample + (mediaTime - start) / duration;
      return std::uint32_t(std::min<std::uint64_t>(index, count - 1));
    }
    start += span;
    sample += n;
    if (sample >= count) break;
  }
  return count - 1;
}

void Mov_DecodeFrameAt(Mov_Reader& movie, const Mov_Track& track, std::uint64_t mediaTime,
                       const Mov_SizeLimits& limits, Mov_Frame& out) {
  const std::uint32_t target = Mov_SampleAtTime(track, mediaTime);
  if (track.descriptions.empty()) throw Mov_FormatX();
  const Mov_SampleDescription& first = track.descriptions.front();
  if (!limits.Allows(first.width, first.height)) throw Mov_FormatX();
  out.Allocate(first.width, first.height);
  std::vector<std::uint8_t> bytes;
  const std::uint32_t from = Mov_CodesChanges(movie.DescriptionOf(track, target)) ? 0 : target;
  for (std::uint32_t i = from; i <= target; ++i) {
    const Mov_SampleDescription& d = movie.DescriptionOf(track, i);
    // The frame is allocated once, and changes build on its pixels, so each sample must have its
    // size.
    if (d.width != out.width || d.height != out.height) throw Mov_FormatX();
    movie.ReadSample(track, i, bytes);
    Mov_DecodeSample(d, bytes.data(), bytes.size(), limits, out);
  }
}

}  // namespace Atlas
