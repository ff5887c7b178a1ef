/*
 * Moves bytes between streams in pieces no larger than the caller's buffer, and folds or parses
 * short texts.
 */
#include "farm/manager/range_copier.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "base/files/strm_file_stream.h"

void RangeCopier::CopyFromStream(Atlas::Strm_Stream& source, std::uint32_t count) {
  // With a zero size each round would move nothing and count would never fall; a zero count needs
  // no buffer.
  if (count && size_ == 0) throw std::invalid_argument("RangeCopier without a buffer");
  while (count) {
    const std::uint32_t n = count < size_ ? count : size_;
    source.Read(buffer_, n);
    target_.Write(buffer_, n);
    count -= n;
  }
}

void RangeCopier::CopyFileRange(const Atlas::FS_Locator& file, std::uint32_t offset, std::uint32_t count) {
  Atlas::Strm_FileStream source(file, Atlas::kStrmRead);
  source.SetPosition(offset);
  CopyFromStream(source, count);
}

void LowerCaseAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

bool ParseWholeInt(const std::string& text, std::int64_t& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  // strtoll leaves errno alone on success, so an ERANGE from an earlier call would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || end == text.c_str() || errno == ERANGE) return false;
  value = parsed;
  return true;
}

bool ParseNumberAfterLast(const std::string& text, char c, std::int64_t& value) {
  const std::size_t at = text.rfind(c);
  if (at == std::string::npos) return false;
  // "a.12" with '.' gives 12; a text ending in the character leaves an empty rest, so 0 and true.
  return ParseWholeInt(text.substr(at + 1), value);
}
