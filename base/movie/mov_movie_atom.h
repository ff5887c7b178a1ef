#pragma once
// The movie atom of a file with one video track, built from its sample
// table.  Every sample is a chunk of its own, so a table of any history
// (descriptions that change, durations in runs) writes the same way.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/movie/mov_reader.h"

namespace Atlas {

// The time (count, duration) runs add up to.
std::uint64_t Mov_DurationOf(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs);

// A track after the video track (sound, or another media such as a
// panorama's scene) kept as stored: its descriptions, sample sizes and
// durations, and its chunks in the file.
struct Mov_SoundTrack {
  struct Chunk {
    std::uint32_t offset = 0, samples = 0, description = 1;
  };
  FourCC mediaType = kMov_Sound;
  std::int32_t width = 0, height = 0;
  std::uint32_t timeScale = 0;
  std::uint16_t volume = 0x0100;                        // 8.8
  std::vector<std::vector<std::uint8_t>> descriptions;  // whole 'stsd' entries
  std::uint32_t uniformSize = 0;                        // 0: `sizes` holds one a sample
  std::vector<std::uint32_t> sizes;
  std::uint32_t sampleCount = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> durations;
  std::vector<Chunk> chunks;
  std::vector<Mov_TrackReference> references;

  std::uint64_t MediaDuration() const;
  bool operator==(const Mov_SoundTrack&) const = default;
};

struct Mov_SampleTable {
  std::uint32_t timeScale = 0;  // the media's
  std::int32_t width = 0, height = 0;
  std::vector<Mov_SampleDescription> descriptions;
  // One entry a sample: file offset, bytes and 1-based description.
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> sizes;
  std::vector<std::uint32_t> descriptionOf;
  // Sample durations as (count, duration) runs.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> durations;
  // The tracks after the video track, kept across appends.
  std::vector<Mov_SoundTrack> sounds;
  // The movie's header times and user data, kept across appends.
  Mov_MovieTimes times;
  std::vector<Mov_UserItem> userData;

  std::uint64_t MediaDuration() const;
  // Appends a run, joining it to the last one when the duration is the same.
  void AddDuration(std::uint32_t count, std::uint32_t duration);
  // Replaces the first user-data item of the type, or adds one.
  void SetUserItem(FourCC type, std::vector<std::uint8_t> bytes);
};

// One sample description as a movie stores it (size, codec, the 86 bytes
// of an image description, the colour table of depth 1).
std::vector<std::uint8_t> Mov_DescriptionBytes(const Mov_SampleDescription& d);

// The movie's own time scale.
inline constexpr std::uint32_t kMov_MovieTimeScale = 600;

// The whole 'moov' atom; `created` is in seconds since 1904 (UTC).
std::vector<std::uint8_t> Mov_BuildMovieAtom(const Mov_SampleTable& table, std::uint32_t created);

// The sample table of a movie's first video track, one entry a sample
// (chunks of several samples are split), with the movie's sound tracks.
// Raises Mov_FormatX when the movie has no video track.
Mov_SampleTable Mov_TableOf(const Mov_Reader& movie);
// A movie's track after its video track as the table keeps it; raises Mov_FormatX when its
// chunks lie past 32-bit offsets.
Mov_SoundTrack Mov_SoundOf(const Mov_Track& track);

}  // namespace Atlas
