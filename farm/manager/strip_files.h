#pragma once
// What the PSD and RPF strip merges share: reading a strip with every
// position checked against the strip's size, and writing the merged file
// through the safe-save path.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/files/strm_file_stream.h"
#include "farm/manager/strip_merge.h"

// A strip that breaks its format's rules, and one whose structures run past
// its end.
struct StripNotValid {};
struct StripCantRead {};

// A strip opened for reading; every read and skip past its end raises
// StripCantRead.
class StripReader {
 public:
  explicit StripReader(const Atlas::FS_Locator& file);
  std::uint32_t Size() const { return size_; }
  std::uint32_t Position() { return stream_->GetPosition(); }
  // Raises StripCantRead unless n bytes remain from the position.
  void Need(std::uint64_t n);
  void Seek(std::uint64_t position);
  void Skip(std::uint64_t n) { Seek(Position() + n); }
  std::uint16_t U16();
  std::uint32_t U32();
  Atlas::Strm_FileStream& Stream() { return *stream_; }

 private:
  std::unique_ptr<Atlas::Strm_FileStream> stream_;
  std::uint32_t size_ = 0;
};

// Writes the merged file of a group through `write` (which gets the output
// stream and a copier of the context's buffer); the file replaces an earlier
// one of its name only once complete.  A failure appends " file write error"
// and answers false; no partial file stays.
bool WriteMergedStrips(const std::vector<Atlas::FS_Locator>& strips, StripMergeContext& context,
                       const std::function<void(Atlas::Strm_Stream& out, class RangeCopier& copier)>& write);
// Reads every strip of a group with `read`; StripNotValid and StripCantRead
// become the messages "<name> is not a valid <format> file" and
// "can't read <name>".
bool ReadStrips(const std::vector<Atlas::FS_Locator>& strips, StripMergeContext& context, const char* format,
                const std::function<void(std::size_t i, StripReader& reader)>& read);
