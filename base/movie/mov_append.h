#pragma once
// Frames added to a movie file of one video track laid out as an 'mdat'
// atom from offset 0, whose size is the offset of the movie atom that ends
// the file.  Adding writes the new samples after the old movie atom (which
// so becomes 'mdat' data) and a new movie atom after them: the file is a
// complete movie after every call.
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/movie/mov_movie_atom.h"

namespace Atlas {

class Mov_MovieAppend {
 public:
  // A file whose first eight bytes are a size of at least 8 and 'mdat' is an
  // existing movie and is read here: raises Mov_FormatX when its atoms are
  // damaged or it has no video track, and the stream's exception when it
  // cannot be read.  Any other file, or none, makes a new movie, which
  // replaces the file only when Commit succeeds.
  explicit Mov_MovieAppend(const FS_Locator& file);

  bool IsNew() const { return isNew_; }
  // The movie's table: the existing one, or the new one StartNew gave.
  const Mov_SampleTable& Table() const { return table_; }
  void StartNew(std::uint32_t timeScale, std::int32_t width, std::int32_t height);
  // The movie's header times and user data for the next Commit; a Commit
  // with no samples queued only writes the new movie atom.
  void SetTimes(const Mov_MovieTimes& times) { table_.times = times; }
  void SetUserItem(FourCC type, std::vector<std::uint8_t> bytes) { table_.SetUserItem(type, std::move(bytes)); }

  // Queues one sample; a description unlike the last one joins the table.
  void AddSample(const Mov_SampleDescription& description, std::vector<std::uint8_t> bytes,
                 std::uint32_t duration);
  std::uint32_t QueuedSamples() const { return std::uint32_t(queued_.size()); }
  // Whether the file with the queued samples and its movie atom stays within
  // the 32-bit sizes and offsets of the layout.
  bool Fits() const;

  // Writes the queued samples.  A new movie goes through the safe-save path;
  // an existing one gets its samples and the new movie atom on the disk
  // before its 'mdat' size changes, and is cut back to its old length when
  // any of it fails.  Raises Mov_FormatX when the movie would not fit, else
  // the stream's exception; the file is then as it was.  One Commit an
  // object.
  void Commit(std::uint32_t created);

 private:
  std::uint64_t AtomBytesAfter() const;
  std::vector<std::uint8_t> AtomFor(std::uint32_t start, std::uint32_t created);

  FS_Locator file_;
  bool isNew_ = true;
  std::uint64_t oldSize_ = 0;
  std::uint32_t oldMdat_ = 0;
  Mov_SampleTable table_;
  std::vector<std::vector<std::uint8_t>> queued_;
  std::vector<std::uint32_t> queuedDescription_;
  std::uint64_t queuedBytes_ = 0;
};

}  // namespace Atlas
