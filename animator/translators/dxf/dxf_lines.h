#pragma once
// The group lines of a DXF file: a code line and a value line, ended by the
// file's own line end (LF, CR LF or CR).  A line longer than its group part
// may be, or data that never ends a line, raises Bab_FormatErrorX.
#include <cstdint>
#include <string>
#include <vector>

namespace Atlas {
class Strm_Stream;
}

namespace BabelLib {

struct DxfGroup {
  enum Kind { None, Float, Text, Int };

  int code = -1;
  Kind kind = None;
  std::string text;  // the value line
  double real = 0;
  std::int32_t integer = 0;

  bool Is(int c, std::string_view value) const { return code == c && kind == Text && text == value; }
};

class DxfLines {
 public:
  static constexpr std::uint32_t kCodeLimit = 7;
  static constexpr std::uint32_t kValueLimit = 1023;

  // The line end is taken from the first 8 bytes.
  explicit DxfLines(Atlas::Strm_Stream& stream);

  // False at the end of the data.
  bool ReadGroup(DxfGroup& group);
  // The last group is read again next.
  void UngetGroup();
  std::uint32_t Position() const { return position_; }

 private:
  bool ReadLine(std::string& out, std::uint32_t limit);
  int NextByte();

  Atlas::Strm_Stream& stream_;
  std::uint32_t size_;
  std::uint32_t position_ = 0;
  std::uint32_t lastGroup_ = 0;
  char delimiter_ = '\n';
  bool crLf_ = true;
  std::vector<char> buffer_;
  std::uint32_t bufferStart_ = 0;
  std::uint32_t bufferFill_ = 0;
};

}  // namespace BabelLib
