/*
 * Reads values from a shared stream, bounded by the end of one chunk. The object holds no position
 * of its own: the adapter's stream carries it, so a reader for a chunk and one for a sub-chunk
 * inside it move together. Need checks the remaining bytes before a fixed-size read moves the
 * stream.
 */
#include "animator/translators/lightwave/lightwave_data.h"

#include <algorithm>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/translator_status.h"

namespace BabelLib {

LightwaveData::LightwaveData(Strm_ByteOrderAdapter& a, std::uint32_t end)
    : a_(a), end_(std::min(end, a.stream->GetSize())) {}

std::uint32_t LightwaveData::Position() const { return a_.stream->GetPosition(); }

// Answers 0 past the end, as the unsigned subtraction would otherwise wrap to a huge count and let
// Need pass.
std::uint32_t LightwaveData::Left() const {
  const std::uint32_t at = Position();
  return at < end_ ? end_ - at : 0;
}

void LightwaveData::Need(std::uint32_t n) const {
  if (Left() < n) throw Bab_FormatErrorX("Bad chunk size");
}

std::uint8_t LightwaveData::U1() {
  Need(1);
  return a_.Read8();
}

std::uint16_t LightwaveData::U2() {
  Need(2);
  return a_.Read16();
}

std::uint32_t LightwaveData::U4() {
  Need(4);
  return a_.Read32();
}

float LightwaveData::F4() {
  Need(4);
  return a_.ReadFloat();
}

void LightwaveData::Vector(float v[3]) {
  Need(12);
  ReadVector3f(a_, v);
}

std::uint32_t LightwaveData::VX() {
  // Two bytes are the shortest form: 01 02 gives 258. A first byte of FF marks the long form,
  // whose three further bytes are checked separately.
  Need(2);
  const std::uint8_t first = a_.Read8();
  if (first != 0xFF) return std::uint32_t(first) << 8 | a_.Read8();
  Need(3);
  return ReadSizedIndex(a_, 3);
}

std::uint32_t LightwaveData::Name(std::string& text) { return ReadEvenString(a_, end_, text); }

void LightwaveData::Skip(std::uint32_t n) {
  Need(n);
  a_.stream->SetPosition(Position() + n);
}

void LightwaveData::SkipToEnd() {
  if (Position() < end_) a_.stream->SetPosition(end_);
}

void WalkLightwaveChunks(Strm_ByteOrderAdapter& a, std::uint32_t formSize,
                         const std::function<void(FourCC id, LightwaveData& data)>& handler) {
  ChunkWalker walker(formSize);
  while (walker.NextQuiet(a)) {
    const std::uint32_t end = a.stream->GetPosition() + walker.size;
    LightwaveData d(a, end);
    handler(walker.id, d);
    a.stream->SetPosition(end);
  }
}

void ReadLightwavePoints(LightwaveData& d, std::vector<TW_Point3<float>>& points) {
  // The end is held to the stream's, so a false chunk size cannot inflate the reserve. Thirty
  // bytes give 2 points and leave 6 unread.
  const std::uint32_t n = d.Left() / 12;
  points.reserve(points.size() + n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i % 1024 == 0) StatusSetProgress(std::int32_t(d.Position()));
    float v[3];
    d.Vector(v);
    points.push_back({v[0], v[1], v[2]});
  }
}

}  // namespace BabelLib
