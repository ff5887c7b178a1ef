#pragma once
// The values of one LightWave chunk or sub-chunk (big-endian), every read
// checked against the chunk's end: a value that would reach past it raises
// Bab_FormatErrorX "Bad chunk size" and nothing beyond the end is read.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "animator/translators/chunk_streams.h"
#include "animator/translators/tw_point3.h"

namespace BabelLib {

class LightwaveData {
 public:
  // From the adapter's position to `end`; an end beyond the stream is held
  // to the stream's end.
  LightwaveData(Strm_ByteOrderAdapter& a, std::uint32_t end);

  std::uint32_t Position() const;
  std::uint32_t Left() const;
  bool AtEnd() const { return Left() == 0; }
  std::uint32_t End() const { return end_; }

  std::uint8_t U1();
  std::uint16_t U2();
  std::int16_t I2() { return std::int16_t(U2()); }
  std::uint32_t U4();
  float F4();
  FourCC Id() { return U4(); }
  void Vector(float v[3]);
  // The published variable-length index: two bytes, or 0xFF and three more.
  std::uint32_t VX();
  // A zero-ended name padded to an even length; answers the bytes taken.
  std::uint32_t Name(std::string& text);
  void Skip(std::uint32_t n);
  void SkipToEnd();
  Strm_ByteOrderAdapter& Adapter() { return a_; }

 private:
  void Need(std::uint32_t n) const;
  Strm_ByteOrderAdapter& a_;
  std::uint32_t end_;
};

// The chunks of a FORM body of `formSize` bytes from the position, each
// handed with its data; the stream then goes to the chunk's end, whatever
// the handler read, so that a chunk read in part (a 'PNTS' size that is no
// multiple of 12) cannot make the rest of it read as chunk headers.
void WalkLightwaveChunks(Strm_ByteOrderAdapter& a, std::uint32_t formSize,
                         const std::function<void(FourCC id, LightwaveData& data)>& handler);
// A 'PNTS' chunk's points, appended.
void ReadLightwavePoints(LightwaveData& d, std::vector<TW_Point3<float>>& points);

}  // namespace BabelLib
