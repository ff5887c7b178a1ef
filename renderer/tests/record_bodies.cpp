/*
 * Builds record bodies field by field through a ByteWriter, in the exact order and width of each
 * layout, since nothing in the bytes names a field. The short bodies hold floats and doubles,
 * while TMAPBody writes its reals as 12-byte extended values. Inline then puts a tag and length
 * before a finished body.
 */
#include "record_bodies.h"

#include <algorithm>

#include "base/extended_real.h"

ByteWriter& Double(ByteWriter& w, double v) { return w.BE64(std::bit_cast<std::uint64_t>(v)); }
ByteWriter& Real(ByteWriter& w, float v) { return w.BE32(std::bit_cast<std::uint32_t>(v)); }
// A length byte, the text and zero fill: "group" takes 1 + 5 + 26 = 32 bytes. Text must not exceed
// 31 characters, or the unsigned fill count wraps.
ByteWriter& Name(ByteWriter& w, const std::string& s) {
  w.U8(static_cast<std::uint8_t>(s.size())).Text(s);
  return w.Zeros(31 - s.size());
}

namespace {
void Matrix(ByteWriter& w, const Matrix4& m) {
  for (const auto& row : m.m)
    for (double v : row) Double(w, v);
}
}  // namespace

std::vector<std::uint8_t> GIMNBody(const Matrix4& m, std::uint32_t infoFlags, const float extents[6]) {
  ByteWriter w;
  Matrix(w, m);
  // Null extents still write six zeros, so the body keeps its size.
  for (int k = 0; k < 6; ++k) Real(w, extents ? extents[k] : 0.0f);
  w.BE32(infoFlags);
  Name(w, "group");
  w.BE32(0).BE32(0);
  return w.Bytes();
}

std::vector<std::uint8_t> GBMNBody(std::uint32_t flags, float parameter, const Matrix4& m) {
  ByteWriter w;
  w.BE32(flags);
  Real(w, parameter);
  w.BE32(0);
  Matrix(w, m);
  return w.Bytes();
}

std::vector<std::uint8_t> TMMNBody(const MapFields& f) {
  ByteWriter w;
  w.BE16(f.flags).BE16(f.mode).BE16(static_cast<std::uint16_t>(f.projection));
  Matrix(w, f.matrix);
  for (std::int16_t v : f.rect) w.BE16(static_cast<std::uint16_t>(v));
  for (float v : f.centre) Real(w, v);
  for (float v : f.scale) Real(w, v);
  w.BE32(static_cast<std::uint32_t>(f.fileIndex));
  Real(w, f.value);
  // The upper-left 3 x 3 part of the same matrix again, as nine doubles.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Double(w, f.matrix.m[i][j]);
  w.BE32(static_cast<std::uint32_t>(f.frameIndex));
  Real(w, f.minBlur);
  w.BE16(f.blurSamples);
  return w.Bytes();
}

namespace {
void Extended(ByteWriter& w, double v) {
  std::uint8_t bytes[12];
  DoubleToExtended96(v, bytes);
  std::reverse(bytes, bytes + 12);  // stored most significant first
  for (std::uint8_t b : bytes) w.U8(b);
}
}  // namespace

std::vector<std::uint8_t> TMAPBody(const MapFields& f) {
  ByteWriter w;
  w.BE16(f.flags).BE16(f.mode);
  Name(w, "");
  w.BE16(static_cast<std::uint16_t>(f.projection));
  Name(w, "");
  for (const auto& row : f.matrix.m)
    for (double v : row) Extended(w, v);
  Name(w, "");
  for (std::int16_t v : f.rect) w.BE16(static_cast<std::uint16_t>(v));
  for (float v : f.centre) Extended(w, v);
  for (float v : f.scale) Extended(w, v);
  w.BE32(static_cast<std::uint32_t>(f.fileIndex));
  Name(w, "");
  Extended(w, f.value);
  // Row by row, indices 0, 5, 10 and 15 are the diagonal, so this writes an identity matrix.
  for (int i = 0; i < 16; ++i) Extended(w, i % 5 == 0 ? 1.0 : 0.0);
  w.BE32(static_cast<std::uint32_t>(f.frameIndex)).BE32(0);
  Real(w, f.minBlur);
  w.BE16(f.blurSamples);
  // Ten triples, alternately all 0 and all 1.
  for (int i = 0; i < 30; ++i) Extended(w, (i / 3) % 2);
  return w.Bytes();
}

// The length word counts the body alone: a 988-byte body makes a 996-byte record.
void Inline(ByteWriter& w, const char (&tag)[5], const std::vector<std::uint8_t>& body) {
  w.Text(std::string(tag, 4)).BE32(static_cast<std::uint32_t>(body.size()));
  for (std::uint8_t b : body) w.U8(b);
}
