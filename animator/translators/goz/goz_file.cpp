/*
 * Fills a GoZFile in one forward pass over the stream. Read checks the mark, then takes block
 * headers in turn: counted blocks get their item size from ItemBytes and are converted value by
 * value, text and option blocks are handled apart, and unknown tags are stepped over. Tag 0 ends
 * the pass, and the arrays are then compared with the point and face counts. A false return can
 * leave the record partly filled, so use it only after true.
 */
#include "animator/translators/goz/goz_file.h"

#include <cctype>
#include <cstring>

#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

// Shifting the bytes together gives the same value whatever the byte order of the host.
std::uint32_t LittleEndian32(const std::uint8_t* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

float LittleEndianFloat(const std::uint8_t* b) {
  const std::uint32_t bits = LittleEndian32(b);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

std::uint16_t LittleEndian16(const std::uint8_t* b) { return std::uint16_t(b[0] | b[1] << 8); }

// The bytes of one item of a counted block; 0 for a block of another kind.
std::uint32_t ItemBytes(std::uint32_t tag) {
  // Texture coordinates are counted per face: four pairs of two 4-byte floats take 32 bytes, three
  // pairs 24.
  switch (tag) {
    case 10001: return 12;
    case GoZFile::kQuadsNegativeFourth:
    case GoZFile::kQuadsRepeatedFirst: return 16;
    case GoZFile::kTriangles: return 12;
    case GoZFile::kQuadTexCoords: return 32;
    case GoZFile::kTriangleTexCoords: return 24;
    case 30002: return 2;
    case 35001: return 4;
    case 40001: return 2;
    default: return 0;
  }
}

// The text ends at the first zero byte, or at the block's end when it holds none.
std::string TextOf(const std::vector<std::uint8_t>& bytes) {
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  return std::string(data, strnlen(data, bytes.size()));
}

class BlockReader {
 public:
  explicit BlockReader(Atlas::Strm_Stream& s) : s_(s) {}
  std::uint32_t Left() { return Atlas::Strm_BytesLeft(s_); }
  bool Bytes(std::vector<std::uint8_t>& out, std::uint32_t n) {
    // Tested before the resize, so a damaged length fails here instead of asking for a huge
    // buffer.
    if (n > Left()) return false;
    out.resize(n);
    if (n) s_.Read(out.data(), n);
    return true;
  }
  // Does no check itself: callers pass lengths already compared with Left().
  void Skip(std::uint32_t n) { s_.SetPosition(s_.GetPosition() + n); }

 private:
  Atlas::Strm_Stream& s_;
};

}  // namespace

// {5, 6, 7, 5} is a triangle under the repeated-first rule, {5, 6, 7, -1} under the
// negative-fourth rule.
unsigned GoZFile::FaceSize(std::size_t k) const {
  const auto& f = faces[k];
  if (faceTag == kTriangles) return 3;
  if (faceTag == kQuadsNegativeFourth) return f[3] < 0 ? 3 : 4;
  return f[3] == f[0] ? 3 : 4;
}

bool GoZFile::Read(Atlas::Strm_Stream& stream) {
  *this = GoZFile{};
  stream.SetPosition(0);
  BlockReader in(stream);
  std::vector<std::uint8_t> bytes;
  if (!in.Bytes(bytes, 32)) return false;
  static const char kMark[] = "gozb";
  for (int i = 0; i < 4; ++i)
    if (std::tolower(bytes[std::size_t(i)]) != kMark[i]) return false;
  for (;;) {
    std::vector<std::uint8_t> header;
    if (!in.Bytes(header, 16)) return false;
    const std::uint32_t tag = LittleEndian32(&header[0]);
    const std::uint32_t size = LittleEndian32(&header[4]);
    const std::uint32_t count = LittleEndian32(&header[8]);
    if (tag == 0) break;
    // A size below 16 is refused first, because the unsigned size - 16 would wrap to a huge
    // payload.
    if (size < 16 || size - 16 > in.Left()) return false;
    const std::uint32_t payload = size - 16;
    if (const std::uint32_t item = ItemBytes(tag)) {
      // The product needs 64 bits: a count of 0x20000001 with 32-byte items would wrap to 32 and
      // pass. After this test count * item fits 32 bits.
      if (std::uint64_t(count) * item > payload) return false;
      if (!in.Bytes(bytes, count * item)) return false;
      // Steps over bytes after the last item, so that the next header is read from its own start.
      in.Skip(payload - count * item);
      const std::uint8_t* b = bytes.data();
      switch (tag) {
        case 10001:
          points.resize(count);
          for (std::uint32_t i = 0; i < count; ++i, b += 12)
            points[i] = {LittleEndianFloat(b), LittleEndianFloat(b + 4), LittleEndianFloat(b + 8)};
          break;
        case kQuadsNegativeFourth:
        case kQuadsRepeatedFirst:
        case kTriangles: {
          faceTag = tag;
          const unsigned n = tag == kTriangles ? 3 : 4;
          // Triangles leave the fourth entry 0, so FaceSize has to ask the tag before it looks at
          // that entry.
          faces.assign(count, {0, 0, 0, 0});
          for (std::uint32_t i = 0; i < count; ++i)
            for (unsigned k = 0; k < n; ++k, b += 4) faces[i][k] = std::int32_t(LittleEndian32(b));
          break;
        }
        case kQuadTexCoords:
        case kTriangleTexCoords:
          texCoordTag = tag;
          texCoords.resize(std::size_t(count) * item / 4);
          for (float& v : texCoords) v = LittleEndianFloat(b), b += 4;
          break;
        case 30002:
        case 40001: {
          std::vector<std::uint16_t>& values = tag == 30002 ? mask : values40001;
          values.resize(count);
          for (std::uint16_t& v : values) v = LittleEndian16(b), b += 2;
          break;
        }
        case 35001:
          colors.resize(count);
          for (auto& c : colors) std::memcpy(c.data(), b, 4), b += 4;
          break;
        default: break;
      }
      continue;
    }
    switch (tag) {
      case 1:
      case 2:
      case 45001:
      case 50001:
      case 55001: {
        if (!in.Bytes(bytes, payload)) return false;
        std::string& text = tag == 1     ? objectName
                            : tag == 2   ? materialName
                            : tag == 45001 ? colorTexture
                            : tag == 50001 ? normalMap
                                           : displacementMap;
        text = TextOf(bytes);
        // The strength is the header's fourth word; the payload holds only the path.
        if (tag == 55001) displacementStrength = LittleEndianFloat(&header[12]);
        break;
      }
      case 5001:
        if (payload < 4 || !in.Bytes(bytes, 4)) return false;
        options = LittleEndian32(bytes.data());
        in.Skip(payload - 4);
        break;
      default: in.Skip(payload); break;
    }
  }
  // Arrays read per point or per face must cover them all.
  if (!mask.empty() && mask.size() < points.size()) return false;
  if (!colors.empty() && colors.size() < points.size()) return false;
  // Counted by the texture coordinates' own tag, not the face tag: 80 floats in four-pair form
  // cover 80 / 8 = 10 faces.
  if (!texCoords.empty() && texCoords.size() / (2 * TexCoordPairsPerFace()) < faces.size()) return false;
  return true;
}

}  // namespace BabelLib
