#pragma once
// Writes a QuickTime movie of one video track into a stream: the samples go
// into 'mdat' as they come, and Finish writes the movie atom after them.
// Every sample lasts the same duration in the media's time scale; the
// movie's own time scale is 600.
#include <cstdint>
#include <vector>

#include "base/movie/mov_reader.h"

namespace Atlas {

class Strm_Stream;

class Mov_Writer {
 public:
  static constexpr std::uint32_t kMovieTimeScale = 600;

  // Writes the file's first atoms at the stream's position 0.
  Mov_Writer(Strm_Stream& stream, const Mov_SampleDescription& description, std::uint32_t timeScale,
             std::uint32_t sampleDuration);

  void AddSample(const std::vector<std::uint8_t>& bytes);
  std::uint32_t SampleCount() const { return std::uint32_t(sizes_.size()); }
  // Closes 'mdat' and writes the movie atom; `created` is in seconds since
  // 1904 (UTC).
  void Finish(std::uint32_t created);

  // Seconds since 1904 (UTC) now.
  static std::uint32_t Now1904();

 private:
  Strm_Stream& stream_;
  Mov_SampleDescription description_;
  std::uint32_t timeScale_;
  std::uint32_t sampleDuration_;
  std::uint32_t mdat_ = 0;
  std::vector<std::uint32_t> sizes_;
  std::vector<std::uint32_t> offsets_;
};

}  // namespace Atlas
