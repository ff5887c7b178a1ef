/*
 * Puts the error handling of strip files in one place for the merges. StripReader tests a length
 * or position before it touches the stream and raises StripCantRead, which ReadStrips turns into a
 * message naming the strip. WriteMergedStrips lets a callback fill a pending save and commits it
 * last.
 */
#include "farm/manager/strip_files.h"

#include "base/env_exception.h"
#include "base/files/fs_safe_save.h"
#include "farm/manager/range_copier.h"

StripReader::StripReader(const Atlas::FS_Locator& file) {
  try {
    stream_ = std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead);
    size_ = stream_->GetSize();
  } catch (const Atlas::Env_ExceptionX&) {
    throw StripCantRead();
  }
}

void StripReader::Need(std::uint64_t n) {
  // At size 100 and position 98, Need(2) passes and Need(4) raises. The position must not be
  // beyond size_, or the subtraction would wrap to a huge remainder.
  if (n > size_ - std::uint64_t(Position())) throw StripCantRead();
}

void StripReader::Seek(std::uint64_t position) {
  // The end itself is a valid position. The test uses all 64 bits, before the cast could cut a
  // large position down to a small one.
  if (position > size_) throw StripCantRead();
  stream_->SetPosition(std::uint32_t(position));
}

std::uint16_t StripReader::U16() {
  Need(2);
  return Atlas::Strm_Read16(*stream_);
}

std::uint32_t StripReader::U32() {
  Need(4);
  return Atlas::Strm_Read32(*stream_);
}

bool ReadStrips(const std::vector<Atlas::FS_Locator>& strips, StripMergeContext& context, const char* format,
                const std::function<void(std::size_t i, StripReader& reader)>& read) {
  for (std::size_t i = 0; i < strips.size(); ++i) {
    try {
      StripReader reader(strips[i]);
      read(i, reader);
    } catch (const StripNotValid&) {
      return context.Fail(strips[i], std::string(" is not a valid ") + format + " file");
    } catch (const StripCantRead&) {
      return context.Fail("can't read ", strips[i]);
    } catch (const Atlas::Env_ExceptionX&) {
      // Stream errors raised while `read` runs; a failed opening comes out of the constructor as
      // StripCantRead.
      return context.Fail("can't read ", strips[i]);
    }
  }
  return true;
}

bool WriteMergedStrips(const std::vector<Atlas::FS_Locator>& strips, StripMergeContext& context,
                       const std::function<void(Atlas::Strm_Stream& out, RangeCopier& copier)>& write) {
  try {
    // front() needs at least one strip, so an empty group must be settled before this call.
    Atlas::FS_SafeSave save(MergedFileOf(strips.front(), context), Atlas::kStrmWrite, 0,
                            Atlas::FS_NewFilePlacement::kBeside);
    RangeCopier copier(save.Stream(), context.Buffer(), context.BufferSize());
    write(save.Stream(), copier);
    // Not reached when `write` throws, so a half-written file is not committed.
    save.Commit();
    return true;
  } catch (...) {
    return context.Fail(" file write error");
  }
}
