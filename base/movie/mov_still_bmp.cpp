// BMP pictures: 1 to 32 bits, RLE4 and RLE8, with colour masks and the
// OS/2 core header.  Every size and offset is checked against the file
// before it is used.
#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/movie/mov_stills.h"

namespace Atlas {

namespace {

// A channel under a colour mask, scaled to 8 bits.
struct MaskChannel {
  std::uint32_t mask = 0;
  // `shift` is the place of the mask's lowest set bit, and `bits` counts the set bits from there
  // up to the first gap: 0x7C00 gives shift 10 and bits 5.
  int shift = 0, bits = 0;
  explicit MaskChannel(std::uint32_t m = 0) : mask(m) {
    // An empty mask stays at 0 bits; the search below would find no set bit to stop at.
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
  }
  // Fewer than 8 bits are widened by repeating them, as (c << 3) | (c >> 2)
  // does for 5 bits.
  std::uint32_t Of(std::uint32_t v, std::uint32_t none) const {
    if (!mask || bits == 0) return none;
    const std::uint32_t c = (v & mask) >> shift;
    if (bits >= 8) return c >> (bits - 8);
    std::uint32_t out = 0;
    // The value is repeated until at least 8 bits are filled, then the surplus is shifted out: the
    // 5-bit value 16 becomes 10000 10000, or 528, and 528 >> 2 is 132.
    for (int filled = 0; filled < 8; filled += bits) out = out << bits | c;
    return (out >> ((8 + bits - 1) / bits * bits - 8)) & 0xFF;
  }
};

[[noreturn]] void Broken() { throw Mov_FormatX(); }

}  // namespace

void Mov_DecodeBmp(const std::vector<std::uint8_t>& bytes, const Mov_SizeLimits& limits, Mov_Still& out) {
  const std::size_t size = bytes.size();
  const std::uint8_t* b = bytes.data();
  // 26 bytes hold the file header and the shortest info header, 14 + 12, so the fixed reads up to
  // there stay inside the file.
  if (size < 26 || b[0] != 'B' || b[1] != 'M') Broken();
  const std::uint32_t pixelOffset = LoadLE32(b + 10);
  const std::uint32_t headerSize = LoadLE32(b + 14);
  if (headerSize < 12 || headerSize > size - 14) Broken();
  // 64 bits wide, so negating a height of -2147483648 cannot overflow.
  std::int64_t width, height;
  std::uint32_t bits, compression = 0, coloursUsed = 0;
  std::uint32_t paletteEntryBytes = 4;
  if (headerSize == 12) {  // the OS/2 core header
    width = LoadLE16(b + 18);
    height = std::int16_t(LoadLE16(b + 20));
    bits = LoadLE16(b + 24);
    paletteEntryBytes = 3;
  } else {
    if (headerSize < 40) Broken();
    width = std::int32_t(LoadLE32(b + 18));
    height = std::int32_t(LoadLE32(b + 22));
    bits = LoadLE16(b + 28);
    compression = LoadLE32(b + 30);
    coloursUsed = LoadLE32(b + 46);
  }
  const bool topDown = height < 0;
  height = topDown ? -height : height;
  if (!limits.Allows(width, height)) throw Mov_SizeX();
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Broken();
  const bool rle = compression == 1 || compression == 2;
  if (rle && !((compression == 1 && bits == 8) || (compression == 2 && bits == 4))) Broken();
  if (compression > 3 || (compression == 3 && bits != 16 && bits != 32)) Broken();

  // Masks: from the header or after it, else the defaults.
  std::uint32_t masks[4] = {0, 0, 0, 0};
  if (bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  std::size_t paletteAt = 14 + std::size_t(headerSize);
  if (compression == 3) {
    // A header of 52 bytes or more has the masks inside it, at offset 54; with a shorter one they
    // follow the header directly.
    const std::size_t at = headerSize >= 52 ? 54 : paletteAt;
    const std::size_t count = headerSize >= 56 ? 4 : 3;
    if (at + count * 4 > size) Broken();
    for (std::size_t i = 0; i < count; ++i) masks[i] = LoadLE32(b + at + i * 4);
    if (headerSize == 40) paletteAt += 12;
  } else if (bits == 32 && headerSize >= 56) {
    masks[3] = LoadLE32(b + 66);  // an alpha mask of a version 4 or 5 header
  }
  const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    const std::uint32_t count = coloursUsed && coloursUsed < most ? coloursUsed : most;
    // Full size for the depth whatever the file gives, so no pixel index can fall outside; entries
    // that are not in the file stay opaque black.
    palette.assign(most, 0xFF000000u);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = paletteAt + std::size_t(i) * paletteEntryBytes;
      if (at + 3 > size) break;
      palette[i] = 0xFF000000u | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 1]) << 8 | b[at];
    }
  }
  // Keeps `size - pixelOffset` below from wrapping.
  if (pixelOffset >= size) Broken();

  const auto w = std::int32_t(width), h = std::int32_t(height);
  out.frame.Allocate(w, h);
  // Rows are stored bottom first unless the height was negative: with h = 10, file row 0 is
  // picture row 9.
  auto row = [&](std::int32_t fileRow) { return out.frame.Row(topDown ? fileRow : h - 1 - fileRow); };
  // A 32-bit file counts as 32 deep only with an alpha mask; without one the picture is 24 deep
  // and opaque.
  out.depth = bits == 32 && masks[3] ? 32 : bits == 32 ? 24 : std::int32_t(bits);

  if (rle) {
    // Pixels a delta skips stay as the first palette colour.
    std::fill(out.frame.pixels.begin(), out.frame.pixels.end(), palette[0]);
    std::size_t at = pixelOffset;
    std::int64_t x = 0, y = 0;
    auto next = [&]() -> std::uint8_t {
      // Each round of the loop takes at least two bytes, so data without an end mark runs out here
      // and is refused.
      if (at >= size) Broken();
      return b[at++];
    };
    // Writers pad rows to even lengths: pixels past the picture are dropped.
    auto put = [&](std::uint32_t index) {
      if (y < h && x < w) row(std::int32_t(y))[x] = palette[index];
      ++x;
    };
    for (;;) {
      const std::uint8_t count = next(), value = next();
      if (count > 0) {
        // A run of one value; with 4 bits the two halves of the byte alternate, high half first:
        // count 5 and 0x12 give 1, 2, 1, 2, 1.
        for (std::uint32_t i = 0; i < count; ++i) put(bits == 8 ? value : (i & 1 ? value & 15 : value >> 4));
      } else if (value == 0) {
        x = 0;
        // y may equal h, since an end-of-row mark can follow the last row; `put` then drops any
        // further pixels.
        if (++y > h) Broken();
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        x += next();
        y += next();
        if (x > w || y > h) Broken();
      } else {
        std::uint8_t pair = 0;
        for (std::uint32_t i = 0; i < value; ++i) {
          if (bits == 8) {
            put(next());
          } else {
            if (!(i & 1)) pair = next();
            put(i & 1 ? pair & 15 : pair >> 4);
          }
        }
        // Five 4-bit pixels use 3 bytes, so one padding byte follows them.
        const std::uint32_t used = bits == 8 ? value : (value + 1) / 2;
        if (used & 1) next();  // absolute runs end on a 16-bit boundary
      }
    }
    return;
  }

  // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
  const std::size_t stride = (std::size_t(w) * bits + 31) / 32 * 4;
  if (stride * std::size_t(h) > size - pixelOffset) Broken();
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* p = b + pixelOffset + std::size_t(y) * stride;
    std::uint32_t* o = row(y);
    for (std::int32_t x = 0; x < w; ++x) {
      switch (bits) {
        case 1:
        case 2:
        case 4:
        case 8: {
          // The leftmost pixel sits in the highest bits: with 4 bits a pixel, x = 3 starts at bit
          // 12, so byte 1 is shifted by 0.
          const std::size_t bit = std::size_t(x) * bits;
          o[x] = palette[(p[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)];
          break;
        }
        case 24:
          o[x] = 0xFF000000u | std::uint32_t(p[x * 3 + 2]) << 16 | std::uint32_t(p[x * 3 + 1]) << 8 | p[x * 3];
          break;
        default: {
          const std::uint32_t v = bits == 16 ? LoadLE16(p + x * 2) : LoadLE32(p + x * 4);
          // A missing alpha mask gives 255, a missing colour mask 0.
          o[x] = alpha.Of(v, 255) << 24 | red.Of(v, 0) << 16 | green.Of(v, 0) << 8 | blue.Of(v, 0);
        }
      }
    }
  }
}

}  // namespace Atlas
