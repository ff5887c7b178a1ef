/*
 * Writes samples into 'mdat' as they arrive and keeps just their offsets and sizes in memory. The
 * constructor lays down the headers, AddSample appends at the stream's current position, and
 * Finish, called last, patches the 'mdat' size and builds the movie atom from what was collected.
 */
#include "base/movie/mov_writer.h"

#include <ctime>

#include "base/movie/mov_movie_atom.h"
#include "base/files/strm_stream.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

namespace {
// The 66 years from 1904 to 1970 hold 17 leap days: 24107 days of 86400 seconds.
constexpr std::uint32_t kSince1904 = 2082844800u;
}  // namespace


std::uint32_t Mov_Writer::Now1904() { return std::uint32_t(std::time(nullptr)) + kSince1904; }

Mov_Writer::Mov_Writer(Strm_Stream& stream, const Mov_SampleDescription& description, std::uint32_t timeScale,
                       std::uint32_t sampleDuration)
    : stream_(stream), description_(description), timeScale_(timeScale), sampleDuration_(sampleDuration) {
  stream_.SetPosition(0);
  Strm_Write32(stream_, 8);
  Strm_Write32(stream_, MakeFourCC("wide"));  // room for a 64-bit 'mdat' header
  mdat_ = stream_.GetPosition();
  Strm_Write32(stream_, 8);
  Strm_Write32(stream_, MakeFourCC("mdat"));
}

void Mov_Writer::AddSample(const std::vector<std::uint8_t>& bytes) {
  const std::uint64_t at = stream_.GetPosition();
  // Checked before anything is recorded or written, so a refused sample leaves the table matching
  // the stream.
  if (at + bytes.size() > 0xFFFFFFFFu) throw Mov_FormatX();
  offsets_.push_back(std::uint32_t(at));
  sizes_.push_back(std::uint32_t(bytes.size()));
  stream_.Write(bytes.data(), std::uint32_t(bytes.size()));
}

void Mov_Writer::Finish(std::uint32_t created) {
  const std::uint32_t end = stream_.GetPosition();
  stream_.SetPosition(mdat_);
  // The size includes the atom's own 8-byte header: 100 bytes of samples end at 116, and 116 - 8
  // gives 108.
  Strm_Write32(stream_, end - mdat_);
  stream_.SetPosition(end);

  Mov_SampleTable t;
  t.timeScale = timeScale_;
  t.width = description_.width;
  t.height = description_.height;
  t.descriptions.push_back(description_);
  t.offsets = offsets_;
  t.sizes = sizes_;
  t.descriptionOf.assign(sizes_.size(), 1);
  t.AddDuration(SampleCount(), sampleDuration_);
  const std::vector<std::uint8_t> atom = Mov_BuildMovieAtom(t, created);
  stream_.Write(atom.data(), std::uint32_t(atom.size()));
}

}  // namespace Atlas
