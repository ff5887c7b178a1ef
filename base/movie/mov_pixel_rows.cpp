/*
 * Turns the packed rows of pixel maps into 0xAARRGGBB words. A table read from the stream serves
 * the pixel lookup for sizes up to 8 bits, and the two small checks let a caller refuse a row
 * before fetching from it.
 */
#include "base/movie/mov_pixel_rows.h"

#include "base/color.h"
#include "base/movie/mov_decoded_image.h"

void FWColorTable::Read(FWStream& s, bool byValue) {
  // The signed cast makes a stored 0xFFFF a count of 0, which still marks the table present.
  const int count = std::int16_t(s.ReadUInt16()) + 1;
  present = true;
  for (int i = 0; i < count; ++i) {
    const std::uint16_t value = s.ReadUInt16();
    const std::uint8_t r = std::uint8_t(s.ReadUInt16() >> 8);
    const std::uint8_t g = std::uint8_t(s.ReadUInt16() >> 8);
    const std::uint8_t b = std::uint8_t(s.ReadUInt16() >> 8);
    const int at = byValue ? int(value) : i;
    if (at < 256) entries[std::size_t(at)] = FWPackARGB(255, r, g, b);
  }
}

std::uint32_t FWRowPixel(const std::uint8_t* row, int x, int pixelSize, const FWColorTable* table) {
  switch (pixelSize) {
    case 1:
    case 2:
    case 4:
    case 8: {
      const int perByte = 8 / pixelSize;
      // Pixels fill a byte from its high bits: at 2 bits, x = 5 lies in byte 1 with shift 4.
      const int shift = 8 - pixelSize * (x % perByte + 1);
      const int index = (row[x / perByte] >> shift) & ((1 << pixelSize) - 1);
      if (table && table->present) return table->entries[std::size_t(index)];
      return index ? 0xFF000000 : 0xFFFFFFFF;
    }
    case 16: {
      const int w = (row[2 * x] << 8) | row[2 * x + 1];
      return FWPackARGB(255, Atlas::Widen5((w >> 10) & 31), Atlas::Widen5((w >> 5) & 31), Atlas::Widen5(w & 31));
    }
    case 32: {
      const std::uint8_t* p = row + 4 * x;
      return FWPackARGB(p[0], p[1], p[2], p[3]);
    }
    default:
      return 0;
  }
}

bool FWIsPixelSize(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 32; }

std::int64_t FWRowBytesNeeded(int width, int pixelSize) {
  // Rounds up to whole bytes: 9 one-bit pixels need 2.
  return (std::int64_t(width) * pixelSize + 7) / 8;
}
