#pragma once
// Pixels of the rows of Macintosh pixel maps, shared by the picture, colour
// icon and pixel pattern decoders.
#include <array>
#include <cstdint>

#include "base/files/fw_stream.h"

// A colour table as read from a resource: 256 entries of 0xAARRGGBB with
// alpha 255; entries never written stay opaque black.
struct FWColorTable {
  std::array<std::uint32_t, 256> entries;
  bool present = false;
  FWColorTable() { entries.fill(0xFF000000); }
  // Reads "entry count - 1" and the entries of value, red, green, blue
  // (16-bit each, high bytes kept).  By value: each entry goes where its
  // value says (values beyond the table are dropped); otherwise in order.
  // A negative count reads no entries.
  void Read(FWStream& s, bool byValue);
};

// Pixel x of a row: 1, 2, 4 and 8 bits index the table (without one, index 0
// is white and any other black); 16 bits are 1-5-5-5 colour; 32 bits are
// four bytes, the first one returned as alpha.  Other sizes give 0.  The
// caller guarantees the row holds the pixel.
std::uint32_t FWRowPixel(const std::uint8_t* row, int x, int pixelSize, const FWColorTable* table);

// The pixel sizes of pixel maps: 1, 2, 4, 8, 16 and 32 bits.
bool FWIsPixelSize(int bits);

// Bytes a row of `width` pixels of this size needs.
std::int64_t FWRowBytesNeeded(int width, int pixelSize);
