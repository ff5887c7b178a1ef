/*
 * Answers what a depth code means for storage: pixel size, alpha, HDR and how an image is cut into
 * tiles. One constant table holds the facts; a second table, built at compile time, turns a code
 * into a place in it, and both the single-value queries and the combined layout look-up go through
 * that place. The tile counts build on the same queries. Media formats have a separate short list,
 * searched linearly in both directions. Nothing here changes at run time, so calls need no order
 * or lock.
 */
#include "renderer/Source/BitDepth.h"

#include <cstddef>
#include <iterator>

#include "base/fourcc.h"

namespace {

struct DepthGeometry {
  std::int32_t code, pixelBytes;
  bool alpha, hdr;
  std::int32_t columns, rows, rowBytes;
};

// 48 and 49: 84 rows of 768 bytes; the last 1,024 bytes of the page stay unused.
constexpr DepthGeometry kDepths[] = {
    {8, 1, true, false, 512, 128, 512},   {16, 2, false, false, 256, 128, 512},
    {32, 4, true, false, 128, 128, 512},  {33, 4, true, false, 128, 128, 512},
    {34, 4, false, true, 128, 128, 512},  {48, 6, false, false, 128, 84, 768},
    {49, 6, false, true, 128, 84, 768},   {64, 8, true, false, 128, 64, 1024},
    {65, 8, true, true, 128, 64, 1024},
};
// Unlike kNoLayout, this keeps 128 columns and rows, so the tile counts never divide by zero for
// an invalid code.
constexpr DepthGeometry kUnknown = {0, 0, false, false, 128, 128, 128};

// A depth's place in kDepths by its code, -1 for none: every texel reader
// looks its layout up, so the look-up takes no search.
constexpr std::int32_t kLastCode = 65;
// Codes without an entry keep -1. A code above kLastCode added to kDepths would write past the
// array, which stops compilation, so raise kLastCode with it.
struct DepthPlaces {
  std::int8_t place[kLastCode + 1];
  constexpr DepthPlaces() : place() {
    for (std::int8_t& p : place) p = -1;
    for (std::size_t k = 0; k < std::size(kDepths); ++k) place[kDepths[k].code] = std::int8_t(k);
  }
};
constexpr DepthPlaces kPlaces;

std::int32_t PlaceOf(std::int32_t depth) {
  return depth >= 0 && depth <= kLastCode ? kPlaces.place[depth] : -1;
}

const DepthGeometry& Geometry(std::int32_t depth) {
  const std::int32_t k = PlaceOf(depth);
  return k >= 0 ? kDepths[k] : kUnknown;
}

// Exact powers only: 128 gives 7, 84 gives -1. The loop ends at 30 because 1 << 31 does not fit
// the signed type.
constexpr std::int32_t Shift(std::int32_t n) {
  for (std::int32_t k = 0; k < 31; ++k)
    if (n == (1 << k)) return k;
  return -1;
}

constexpr TileLayout Layout(const DepthGeometry& g) {
  return {g.pixelBytes, g.columns, g.rows, g.rowBytes, Shift(g.columns), Shift(g.rows)};
}

// PlaceOf indexes this and kDepths alike, so the order must match; the assertion below compares
// only the lengths.
constexpr TileLayout kLayouts[] = {Layout(kDepths[0]), Layout(kDepths[1]), Layout(kDepths[2]),
                                   Layout(kDepths[3]), Layout(kDepths[4]), Layout(kDepths[5]),
                                   Layout(kDepths[6]), Layout(kDepths[7]), Layout(kDepths[8])};
static_assert(std::size(kLayouts) == std::size(kDepths));
// The texel readers shift columns; only rows may divide.
constexpr bool ColumnsArePowersOfTwo() {
  for (const TileLayout& l : kLayouts)
    if (l.columnShift < 0) return false;
  return true;
}
static_assert(ColumnsArePowersOfTwo());
constexpr TileLayout kNoLayout = {0, 0, 0, 0, -1, -1};

// Rounds up: 129 pixels over 128 columns give (129 + 127) / 128 = 2 tiles, and 128 give 1.
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return n < 1 ? 0 : (n + d - 1) / d; }

}  // namespace

std::int32_t Depth2PixelSizeBytes(std::int32_t depth) { return Geometry(depth).pixelBytes; }
bool DepthHasAlpha(std::int32_t depth) { return Geometry(depth).alpha; }
bool BitDepthSupportHDRI(std::int32_t depth) { return Geometry(depth).hdr; }
const TileLayout& DepthTileLayout(std::int32_t depth) {
  const std::int32_t k = PlaceOf(depth);
  return k >= 0 ? kLayouts[k] : kNoLayout;
}

std::int32_t Depth2PageColCount(std::int32_t depth) { return Geometry(depth).columns; }
std::int32_t Depth2PageRowCount(std::int32_t depth) { return Geometry(depth).rows; }
std::int32_t Depth2PageRowBytes(std::int32_t depth) { return Geometry(depth).rowBytes; }

std::int64_t TileColumns(std::int64_t width, std::int32_t depth) { return CeilDiv(width, Depth2PageColCount(depth)); }
std::int64_t TileRows(std::int64_t height, std::int32_t depth) { return CeilDiv(height, Depth2PageRowCount(depth)); }

namespace {

struct DeepFormat {
  std::uint32_t depth;
  std::uint32_t format;
};

constexpr DeepFormat kDeepFormats[] = {
    {16, Atlas::MakeFourCC("b16g")},
    {33, Atlas::MakeFourCC("b32a")},
    {48, Atlas::MakeFourCC("b48r")},
    {64, Atlas::MakeFourCC("b64a")},
};
constexpr std::uint32_t kPlainFormat = 32;

}  // namespace

std::uint32_t Depth2CodecQT(std::uint32_t depth) {
  for (const DeepFormat& f : kDeepFormats)
    if (f.depth == depth) return f.format;
  return kPlainFormat;
}

// Not a full round trip: depth 65 becomes the plain format and comes back as 32.
std::uint32_t CodecQT2Depth(std::uint32_t format) {
  for (const DeepFormat& f : kDeepFormats)
    if (f.format == format) return f.depth;
  return 32;
}

std::int32_t CodecQTSupported(std::uint32_t format) {
  for (const DeepFormat& f : kDeepFormats)
    if (f.format == format) return 1;
  return 0;
}
