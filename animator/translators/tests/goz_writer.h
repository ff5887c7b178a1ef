/*
 * Builds GoZ files in memory by appending to one public byte vector, for tests that need
 * well-formed or deliberately odd input. The constructor lays down the file header, the small
 * writers add little-endian values, and Block wraps whatever its callback appends in a header
 * whose size is filled in afterwards. Blocks land in the order of the calls, and End has to come
 * last. Nothing is validated, so a test can declare a count that disagrees with its payload.
 */
#pragma once
// A test writer of GoZ mesh files: the header, blocks with their sizes
// filled in, and the end marker.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animator/translators/goz/goz_file.h"
#include "animator/translators/tw_point3.h"

namespace goz_test {

using BabelLib::GoZFile;
using Bytes = std::vector<std::uint8_t>;

class GoZWriter {
 public:
  // The mark must have at least four characters; zeros then fill the header up to 32 bytes.
  explicit GoZWriter(const char* mark = "GoZb") {
    bytes.insert(bytes.end(), mark, mark + 4);
    bytes.resize(32, 0);
  }
  void U32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(std::uint8_t(v >> (8 * k)));
  }
  void F(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void U16(std::uint16_t v) {
    bytes.push_back(std::uint8_t(v));
    bytes.push_back(std::uint8_t(v >> 8));
  }
  // A block: the header with the payload's size, then the payload.
  void Block(std::uint32_t tag, std::uint32_t count, const std::function<void()>& payload, float fourth = 0) {
    const std::size_t at = bytes.size();
    // The size is written as 0 and patched once the payload is known. It covers the 16 header
    // bytes too: four points give 16 + 48 = 64.
    U32(tag), U32(0), U32(count), F(fourth);
    payload();
    const std::uint32_t size = std::uint32_t(bytes.size() - at);
    for (int k = 0; k < 4; ++k) bytes[at + 4 + std::size_t(k)] = std::uint8_t(size >> (8 * k));
  }
  // The closing zero byte counts towards the size, so "Head" makes a block of 16 + 5 = 21 bytes,
  // with no padding after it.
  void Text(std::uint32_t tag, const std::string& text) {
    Block(tag, 0, [&] {
      bytes.insert(bytes.end(), text.begin(), text.end());
      bytes.push_back(0);
    });
  }
  void Options(std::uint32_t word) { Block(5001, 1, [&] { U32(word); }); }
  void Points(const std::vector<TW_Point3<float>>& points) {
    Block(10001, std::uint32_t(points.size()), [&] {
      for (const auto& p : points) F(p.x), F(p.y), F(p.z);
    });
  }
  // Faces are passed with four indices, but under kTriangles the fourth is dropped. An index of -1
  // is written as 0xFFFFFFFF.
  void Faces(std::uint32_t tag, const std::vector<std::array<std::int32_t, 4>>& faces) {
    Block(tag, std::uint32_t(faces.size()), [&] {
      for (const auto& f : faces)
        for (int k = 0; k < (tag == GoZFile::kTriangles ? 3 : 4); ++k) U32(std::uint32_t(f[std::size_t(k)]));
    });
  }
  void End() { U32(0), U32(16), U32(0), U32(0); }
  Bytes bytes;
};

// A triangle and a square with texture coordinates, kept as written.
inline std::vector<std::uint8_t> TwoFaceGoZ() {
  GoZWriter w;
  w.Text(1, "Patch");
  w.Options(GoZFile::kKeepX | GoZFile::kKeepY | GoZFile::kKeepZ | GoZFile::kKeepFaceOrder);
  w.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  w.Faces(GoZFile::kQuadsNegativeFourth, {{0, 1, 2, -1}, {0, 1, 2, 3}});
  w.Block(GoZFile::kQuadTexCoords, 2, [&] {
    for (int i = 0; i < 16; ++i) w.F(float(i % 2));
  });
  w.End();
  return w.bytes;
}

}  // namespace goz_test
