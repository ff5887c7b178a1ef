#pragma once
// A QuickTime movie's atoms read from a stream: the movie header, and of each
// track its media type, time scale, sample descriptions and sample tables
// ('stsd', 'stts', 'stsc', 'stsz', 'stco', 'co64').  Every atom and table
// must fit inside its parent and the file before anything is made of it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fourcc.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

class Strm_Stream;

inline constexpr FourCC kMov_Video = MakeFourCC("vide");

struct Mov_SampleDescription {
  FourCC codec = 0;
  std::int16_t version = 0;
  std::int32_t width = 0, height = 0;
  std::int16_t depth = 0;
  std::int16_t colourTableId = -1;
  std::string name;                    // at most 31 bytes
  std::vector<std::uint32_t> colours;  // the description's own table, 0xAARRGGBB
  FourCC colourSpace = 0;              // the 'cspc' extension, 0 when absent
};

inline constexpr FourCC kMov_Sound = MakeFourCC("soun");

// Which tracks a track refers to, by kind ('imgt', 'pano', ...): the ids
// of the movie's tracks (as the movie library writes them, the
// video track is 1 and the tracks after it 2, 3, ...).
struct Mov_TrackReference {
  FourCC type = 0;
  std::vector<std::uint32_t> ids;
  bool operator==(const Mov_TrackReference&) const = default;
};

struct Mov_Track {
  FourCC mediaType = 0;
  std::uint32_t timeScale = 0;
  std::uint16_t volume = 0;  // 8.8, of the track header
  std::int32_t width = 0, height = 0;  // of the track header
  std::vector<Mov_SampleDescription> descriptions;
  // The 'stsd' entries as stored, size and type included.
  std::vector<std::vector<std::uint8_t>> storedDescriptions;
  // Samples: their sizes (one size for all when `uniformSize` is not 0).
  std::uint32_t uniformSize = 0;
  std::uint32_t sampleCount = 0;
  std::vector<std::uint32_t> sizes;
  // Chunks: file offsets, and the first sample and description of each.
  std::vector<std::uint64_t> chunkOffsets;
  std::vector<std::uint32_t> chunkFirstSample;
  std::vector<std::uint32_t> chunkDescription;  // 1-based as in the file
  // Durations as (count, duration) runs.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> durations;
  // The tracks it refers to ('tref').
  std::vector<Mov_TrackReference> references;

  std::uint32_t SampleSize(std::uint32_t i) const { return uniformSize ? uniformSize : sizes[i]; }
  // The samples of chunk c: its first and one past its last.
  std::uint32_t ChunkEnd(std::size_t c) const {
    return c + 1 < chunkFirstSample.size() ? chunkFirstSample[c + 1] : sampleCount;
  }
  // The number of samples the chunk table reaches (at most sampleCount).
  std::uint32_t ReachableSamples() const;
  std::uint32_t FirstDuration() const;
};

// The movie header's times, in the movie's time scale.
struct Mov_MovieTimes {
  std::uint32_t poster = 0, selectionStart = 0, selectionDuration = 0, current = 0;
  bool operator==(const Mov_MovieTimes&) const = default;
};

// One item of the movie's user data, its bytes as stored.
struct Mov_UserItem {
  FourCC type = 0;
  std::vector<std::uint8_t> bytes;
  bool operator==(const Mov_UserItem&) const = default;
};

class Mov_Reader {
 public:
  // Reads the atoms; raises Mov_FormatX for a file that is no movie or whose
  // atoms do not fit, and the stream's exception when reading fails.
  explicit Mov_Reader(Strm_Stream& stream);

  std::uint32_t TimeScale() const { return timeScale_; }
  std::uint64_t Duration() const { return duration_; }
  const Mov_MovieTimes& Times() const { return times_; }
  const std::vector<Mov_UserItem>& UserData() const { return userData_; }
  const std::vector<Mov_Track>& Tracks() const { return tracks_; }
  // The first video track, or null.
  const Mov_Track* VideoTrack() const;

  // Sample i of a track: its description and its bytes.  Raises Mov_FormatX
  // when the sample lies outside the file.
  const Mov_SampleDescription& DescriptionOf(const Mov_Track& track, std::uint32_t i) const;
  void ReadSample(const Mov_Track& track, std::uint32_t i, std::vector<std::uint8_t>& out);
  // The bytes of chunk c of a track (inside the file, as the reader checked).
  void ReadChunk(const Mov_Track& track, std::size_t c, std::vector<std::uint8_t>& out);

 private:
  void ReadMovie(std::uint64_t start, std::uint64_t end);
  void ReadUserData(std::uint64_t start, std::uint64_t end);
  void ReadTrack(std::uint64_t start, std::uint64_t end);
  void ReadMedia(std::uint64_t start, std::uint64_t end, Mov_Track& track);
  void ReadReferences(std::uint64_t start, std::uint64_t end, Mov_Track& track);
  void ReadSampleTable(std::uint64_t start, std::uint64_t end, Mov_Track& track);
  void ReadDescriptions(std::uint64_t start, std::uint64_t end, Mov_Track& track);
  std::uint32_t ChunkOf(const Mov_Track& track, std::uint32_t sample) const;
  void CheckChunks(const Mov_Track& track) const;

  Strm_Stream& stream_;
  std::uint64_t fileSize_;
  std::uint32_t timeScale_ = 0;
  std::uint64_t duration_ = 0;
  Mov_MovieTimes times_;
  std::vector<Mov_UserItem> userData_;
  std::vector<Mov_Track> tracks_;
};

}  // namespace Atlas
