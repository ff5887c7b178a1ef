#pragma once
// Image depth codes and the tile geometry of images kept in the buffer cache.
// An image is cut into tiles of one 64 KB cache page each; every user of the
// cache (map loaders, samplers, converters, shadow maps) shares this layout.
//
// Codes: 8 one index or grey byte (with a palette), 16 two bytes, 32 and 33
// four bytes alpha-red-green-blue, 34 four-byte shared-exponent HDR, 48 six
// bytes, 49 three half floats, 64 eight bytes, 65 four half floats.  Any other
// code has no pixel size and is invalid.
#include <cstdint>

std::int32_t Depth2PixelSizeBytes(std::int32_t depth);
bool DepthHasAlpha(std::int32_t depth);
bool BitDepthSupportHDRI(std::int32_t depth);
// Pixels across one tile, rows in one tile, and bytes of one tile row.
std::int32_t Depth2PageColCount(std::int32_t depth);
std::int32_t Depth2PageRowCount(std::int32_t depth);
std::int32_t Depth2PageRowBytes(std::int32_t depth);

// The same geometry in one look-up, for readers of single texels: the
// shifts are those of the power-of-two sizes (every tile's columns; -1 for
// the 84-row tiles, which divide).  Every size is 0 for an invalid code.
struct TileLayout {
  std::int32_t pixelBytes, columns, rows, rowBytes;
  std::int32_t columnShift, rowShift;
};
const TileLayout& DepthTileLayout(std::int32_t depth);

// Tiles across and down an image of that size (0 for a size below 1).
std::int64_t TileColumns(std::int64_t width, std::int32_t depth);
std::int64_t TileRows(std::int64_t height, std::int32_t depth);

// Pixel formats of the media layer for depth codes: 16 'b16g', 33 'b32a',
// 48 'b48r', 64 'b64a'; every other code (49 and 65 included) draws as 32,
// plain 8-bit alpha, red, green, blue.
std::uint32_t Depth2CodecQT(std::uint32_t depth);
// The inverse: the four deep formats give their codes, anything else 32.
std::uint32_t CodecQT2Depth(std::uint32_t format);
// 1 for the four deep formats, else 0.
std::int32_t CodecQTSupported(std::uint32_t format);
