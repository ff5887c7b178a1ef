/*
 * Turns the stream's bytes into typed code and value pairs. The constructor settles the line end,
 * ReadGroup reads two lines through ReadLine, and NextByte serves them from a window of the stream
 * that it reloads when position_ leaves it. That offset alone says where reading goes on, so
 * UngetGroup only has to move it back.
 */
#include "animator/translators/dxf/dxf_lines.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "animator/translators/bab_exceptions.h"
#include "base/c_number_text.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

constexpr std::uint32_t kChunk = 65536;

// The kind decides whether ReadGroup also parses a number; a code of kind None, such as 6, keeps
// only its text.
DxfGroup::Kind KindOf(int code) {
  if (code == 0 || code == 2 || code == 8 || code == 999) return DxfGroup::Text;
  if ((code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33)) return DxfGroup::Float;
  if (code == 62 || (code >= 70 && code <= 74)) return DxfGroup::Int;
  return DxfGroup::None;
}

// As sscanf's "%i": decimal, "0x" hexadecimal or leading-zero octal.
std::int32_t ParseInt(const std::string& text, int base) {
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, base);
  // Text without digits gives 0, and values outside 32 bits stop at the nearest limit.
  return std::int32_t(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

DxfLines::DxfLines(Atlas::Strm_Stream& stream) : stream_(stream), size_(stream.GetSize()) {
  char head[8] = {};
  const std::uint32_t n = std::min<std::uint32_t>(8, size_);
  stream_.SetPosition(0);
  stream_.Read(head, n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (head[i] == '\r') {
      crLf_ = i + 1 < n && head[i + 1] == '\n';
      delimiter_ = crLf_ ? '\n' : '\r';
      break;
    }
    if (head[i] == '\n') {
      crLf_ = false;
      break;
    }
  }
}

int DxfLines::NextByte() {
  if (position_ >= size_) return -1;
  // A step back by UngetGroup may land before the window, hence the lower test.
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferFill_) {
    bufferFill_ = std::min(kChunk, size_ - position_);
    buffer_.resize(bufferFill_);
    bufferStart_ = position_;
    stream_.SetPosition(position_);
    stream_.Read(buffer_.data(), bufferFill_);
  }
  return static_cast<unsigned char>(buffer_[position_++ - bufferStart_]);
}

bool DxfLines::ReadLine(std::string& out, std::uint32_t limit) {
  out.clear();
  bool any = false;
  for (int c = NextByte(); c >= 0; c = NextByte()) {
    // Set even for an empty line, so that only the end of the data returns false.
    any = true;
    if (c == delimiter_) break;
    out.push_back(char(c));
    // One more for the CR of a CR LF line end.
    if (out.size() > limit + 1) throw Bab_FormatErrorX("Line too long in DXF file");
  }
  if (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  if (out.size() > limit) throw Bab_FormatErrorX("Line too long in DXF file");
  return any;
}

bool DxfLines::ReadGroup(DxfGroup& group) {
  if (position_ >= size_) return false;
  lastGroup_ = position_;
  group = DxfGroup{};
  std::string code;
  if (!ReadLine(code, kCodeLimit) || !ReadLine(group.text, kValueLimit)) return false;
  // Base 10 keeps a padded code such as 010 at 10, where base 0 would read octal 8.
  group.code = ParseInt(code, 10);
  group.kind = KindOf(group.code);
  if (group.kind == DxfGroup::Float) group.real = CNumberToDouble(group.text.c_str());
  if (group.kind == DxfGroup::Int) group.integer = ParseInt(group.text, 0);
  return true;
}

void DxfLines::UngetGroup() { position_ = lastGroup_; }

}  // namespace BabelLib
