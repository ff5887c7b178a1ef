#pragma once
// The binary mesh file of the GoZ exchange: a 32-byte header marked "GoZb"
// (any letter case) and little-endian blocks of a 16-byte header (tag,
// size with the header, item count, a fourth value) and their payload.
// Read checks every block against the file before it keeps anything: a
// block smaller than its header or larger than the file, a count whose
// items exceed the block, or a per-point or per-face array shorter than
// the points or faces makes the whole file unreadable.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animator/translators/tw_point3.h"

namespace Atlas {
class Strm_Stream;
}

namespace BabelLib {

struct GoZFile {
  // The options word (block 5001): which axes keep their sign, and more.
  enum : std::uint32_t {
    kKeepX = 1u << 0,
    kKeepY = 1u << 1,
    kKeepZ = 1u << 2,
    kSwapYZ = 1u << 3,
    kKeepFaceOrder = 1u << 8,
    kNegateU = 1u << 9,
    kNegateV = 1u << 10,
    kPositiveTextureSize = 1u << 11,
  };
  // Face blocks.
  static constexpr std::uint32_t kQuadsNegativeFourth = 20001;
  static constexpr std::uint32_t kQuadsRepeatedFirst = 20002;
  static constexpr std::uint32_t kTriangles = 20003;
  // Texture coordinate blocks: four or three (u, v) pairs per face.
  static constexpr std::uint32_t kQuadTexCoords = 25001;
  static constexpr std::uint32_t kTriangleTexCoords = 25002;

  std::string objectName;
  std::string materialName;
  std::vector<TW_Point3<float>> points;
  std::vector<std::array<std::int32_t, 4>> faces;
  std::uint32_t faceTag = 0;
  std::vector<float> texCoords;  // per face 8 or 6 floats, by the tag
  std::uint32_t texCoordTag = 0;
  std::vector<std::uint16_t> mask;
  std::vector<std::array<std::uint8_t, 4>> colors;  // blue, green, red, unused
  std::vector<std::uint16_t> values40001;
  std::string colorTexture;
  std::string normalMap;
  std::string displacementMap;
  std::uint32_t options = 0;
  float displacementStrength = 1.0f;

  // From the stream's start; true when the end marker was reached.  The
  // record is emptied first.
  bool Read(Atlas::Strm_Stream& stream);
  // The corners of face k (3 or 4) by the face tag's rule.
  unsigned FaceSize(std::size_t k) const;
  unsigned TexCoordPairsPerFace() const { return texCoordTag == kQuadTexCoords ? 4 : 3; }
};

}  // namespace BabelLib
