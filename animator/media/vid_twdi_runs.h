#pragma once
// The run-length packets of the suite's own image format, over units of 1 to
// 4 bytes: a count byte n <= 127 is followed by one unit standing for n + 1
// equal units, n >= 128 by n - 127 units as they are.  Packets may run
// across row ends.  The dynamic frames' channel rows use a byte-wise signed
// form of their own (Vid_TWDIDecodeChannelRow).
#include <cstdint>
#include <vector>

namespace Atlas {
class Strm_Stream;
}

namespace VideoImage {

class Vid_TWDIRunDecoder {
 public:
  // unitBytes 1 to 4; compression 0 reads the units as they are.
  void Start(Atlas::Strm_Stream& stream, std::int32_t unitBytes, std::uint8_t compression);
  // The next unit: 1 byte as it is, 2 and 4 bytes big-endian, 3 bytes below
  // 0xFF in the top byte, first byte most significant.
  std::uint32_t Next();

 private:
  std::uint32_t ReadUnit();

  Atlas::Strm_Stream* stream_ = nullptr;
  std::int32_t unitBytes_ = 1;
  std::uint8_t compression_ = 0;
  std::uint32_t left_ = 0;  // units left in the current packet
  bool repeating_ = false;
  std::uint32_t repeated_ = 0;
};

class Vid_TWDIRunEncoder {
 public:
  // unitBytes 1 or 4; runLength false writes the units as they are.
  void Start(Atlas::Strm_Stream& stream, std::int32_t unitBytes, bool runLength);
  void Put(std::uint32_t unit);
  // Ends the last run and writes what is pending.
  void Finish();
  std::uint32_t BytesWritten() const { return written_; }

 private:
  void EndRun();
  void FlushLiterals();
  void WriteUnit(std::uint32_t unit);
  void WriteByte(std::uint8_t byte);

  Atlas::Strm_Stream* stream_ = nullptr;
  std::int32_t unitBytes_ = 1;
  bool runLength_ = true;
  std::vector<std::uint32_t> literals_;
  std::uint32_t runValue_ = 0;
  std::uint32_t runCount_ = 0;
  std::uint32_t written_ = 0;
};

// One channel row of a dynamic frame: `width` little-endian floats coded as
// signed count bytes (0..127: c + 1 literal bytes; -127..-1: the next byte
// 1 - c times; -128: the next byte 129 times).  A packet that would pass the
// row's end raises Vid_ParsingX.
void Vid_TWDIDecodeChannelRow(Atlas::Strm_Stream& stream, float* out, std::int32_t width,
                              std::vector<std::uint8_t>& scratch);

}  // namespace VideoImage
