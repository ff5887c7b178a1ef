#pragma once
// Small tools of the job folders and the strip merging: copying byte ranges
// through a caller's buffer, folding ASCII letters and reading numbers out
// of file names.
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"

class RangeCopier {
 public:
  // Neither the stream nor the buffer is owned.
  RangeCopier(Atlas::Strm_Stream& target, void* buffer, std::uint32_t bufferSize)
      : target_(target), buffer_(static_cast<std::uint8_t*>(buffer)), size_(bufferSize) {}

  // Copies count bytes from the source's position to the target's, at most
  // a buffer at a time.  Stream errors propagate; what was written stays.
  void CopyFromStream(Atlas::Strm_Stream& source, std::uint32_t count);
  // The same from a file's offset; the file is closed again.
  void CopyFileRange(const Atlas::FS_Locator& file, std::uint32_t offset, std::uint32_t count);

 private:
  Atlas::Strm_Stream& target_;
  std::uint8_t* buffer_;
  std::uint32_t size_;
};

// A to Z become a to z in place; every other byte stays.
void LowerCaseAscii(std::string& text);
// A decimal integer with an optional sign; true only when the whole text is
// the number (an empty text gives 0 and true) and it fits.
bool ParseWholeInt(const std::string& text, std::int64_t& value);
// ParseWholeInt of the text after the character's last occurrence; false
// when the character does not occur.
bool ParseNumberAfterLast(const std::string& text, char c, std::int64_t& value);
