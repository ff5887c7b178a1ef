/*
 * Builds a version-2 picture in memory as big-endian bytes, with one compressed image between the
 * header and the end opcode. Lengths come from the finished parts, and the leading size word is
 * patched last, once the total is known.
 */
#include "base/movie/mov_compressed_picture.h"

#include "base/byte_order.h"
#include "base/movie/mov_movie_atom.h"

namespace Atlas {

namespace {

class Bytes {
 public:
  void U8(std::uint32_t v) { out.push_back(std::uint8_t(v)); }
  void U16(std::uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(std::uint32_t v) {
    U16(v >> 16);
    U16(v);
  }
  void Rect(const FWRect& r) {
    for (std::int16_t v : {r.top, r.left, r.bottom, r.right}) U16(std::uint16_t(v));
  }
  void Zeros(std::size_t n) { out.insert(out.end(), n, 0); }
  void Append(std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
  std::vector<std::uint8_t> out;
};

constexpr std::uint32_t kResolution72 = 0x00480000;

}  // namespace

std::vector<std::uint8_t> Mov_PictureHeader(const FWRect& frame) {
  Bytes b;
  b.U16(0);
  b.Rect(frame);
  b.U16(0x0011);
  b.U16(0x02FF);
  b.U16(0x0C00);
  b.U16(0xFFFE);
  b.U16(0);
  b.U32(kResolution72);
  b.U32(kResolution72);
  b.Rect(frame);
  b.U32(0);
  return b.out;
}

std::vector<std::uint8_t> Mov_CompressedPicture(const FWRect& frame, const Mov_SampleDescription& d,
                                                std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> description = Mov_DescriptionBytes(d);
  // Patched before the append below, which copies the bytes.
  StoreBE32(description.data() + 44, std::uint32_t(data.size()));  // data size
  Bytes b;
  b.Append(Mov_PictureHeader(frame));
  b.U16(0x8200);
  // The count leaves out the opcode, itself and any pad byte: an 86-byte description with 1000
  // bytes of data gives 68 + 86 + 1000 = 1154.
  b.U32(std::uint32_t(68 + description.size() + data.size()));
  b.U16(0);  // version
  // The matrix: identity, translated to the frame's top left.
  for (std::uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u}) b.U32(v);
  // Translations are 16.16, so a left of 10 becomes 0x000A0000; the matrix's last element is 2.30,
  // where 0x40000000 is 1.
  b.U32(std::uint32_t(std::int32_t(frame.left) * 65536));
  b.U32(std::uint32_t(std::int32_t(frame.top) * 65536));
  b.U32(0x40000000u);
  b.U32(0);  // matte size
  b.Zeros(8);  // matte rectangle
  b.U16(0x0040);  // dither copy
  b.Rect(FWRect(0, 0, d.width, d.height));  // the source: the whole image
  b.U32(0);  // accuracy
  b.U32(0);  // mask size
  b.Append(description);
  b.Append(data);
  // Opcodes of a version-2 picture start at even offsets.
  if (b.out.size() & 1) b.U8(0);
  b.U16(0x00FF);
  // The word keeps the low 16 bits of the size: 70000 bytes are stored as 4464.
  StoreBE16(b.out.data(), std::uint16_t(b.out.size()));
  return b.out;
}

}  // namespace Atlas
