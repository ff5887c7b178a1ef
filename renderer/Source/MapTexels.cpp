// Texels of a map's image in the buffer cache and the decoding of a stored
// pixel.
#include <algorithm>
#include <cmath>

#include "base/byte_order.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

float Channel8(std::uint8_t b) { return ByteToUnitTable[b]; }

float Channel16(const unsigned char* p) {
  const std::uint16_t n = Atlas::LoadBE16(p);
  if (n == 0) return 0;
  double v = n / 65535.0;
  const double g = gRenderScene.gamma.inputGammaExponent;
  if (g >= 0) v = std::pow(10.0, g * std::log(v));
  return static_cast<float>(v);
}

// The stored pixel into alpha, red, green, blue; false for an unknown depth.
bool Decode(const MapBuffer* map, const unsigned char* p, float out[4]) {
  switch (map->depth) {
    case 8: {
      const float* entry = map->palettes[0] ? map->palettes[0] + 4 * p[0] : nullptr;
      if (!entry) return false;
      std::copy(entry, entry + 4, out);
      return true;
    }
    case 16:
      out[0] = 1;
      out[1] = out[2] = out[3] = Channel16(p);
      return true;
    case 32:
      for (int k = 0; k < 4; ++k) out[k] = Channel8(p[k]);
      return true;
    case 33:
      out[0] = Channel16(p);
      out[1] = out[2] = out[3] = Channel16(p + 2);
      return true;
    case 48:
      out[0] = 1;
      for (int k = 0; k < 3; ++k) out[1 + k] = Channel16(p + 2 * k);
      return true;
    case 64:
      for (int k = 0; k < 4; ++k) out[k] = Channel16(p + 2 * k);
      return true;
    case 34:
    case 49:
    case 65:
      out[0] = 1;
      return GetColorAlphaHDR(map, p, &out[1], &out[2], &out[3], map->depth == 65 ? &out[0] : nullptr) != 0;
    default:
      return false;
  }
}


}  // namespace

bool DecodeStoredTexel(const MapBuffer* map, const void* pixel, float out[4]) {
  if (!Decode(map, static_cast<const unsigned char*>(pixel), out)) return false;
  if (!map->invert) return true;
  if (map->invertAlpha) out[0] = 1 - out[0];
  if (map->invertColour)
    for (int k = 1; k < 4; ++k) out[k] = 1 - out[k];
  return true;
}

void BlendOntoBackground(const MapBuffer* map, float texel[4]) {
  if (map->noAlpha) return;
  const float a = texel[0];
  for (int k = 1; k < 4; ++k) {
    const float bg = map->backColour[k];
    if (a <= 0)
      texel[k] = bg;
    else if (a < 1)
      texel[k] = bg + (texel[k] - bg) * a;
  }
}

namespace {

// A coordinate by the edge mode over n texels; false when there is no texel.
bool Edge(std::int64_t& c, std::int64_t n, std::int32_t mode) {
  if (n <= 0) return false;
  switch (mode) {
    case 0: return c >= 0 && c < n;
    case 1: c = std::clamp<std::int64_t>(c, 0, n - 1); return true;
    case 3:
      if (c < 0) c = c % (2 * n) + 2 * n;
      if (c >= 2 * n) c %= 2 * n;
      if (c >= n) c = 2 * n - 1 - c;
      return true;
    default:
      if (c < 0) c = c % n + n;
      if (c >= n) c %= n;
      return true;
  }
}

}  // namespace

namespace {

// The entry read-locked and resident: its page's data (null only when the
// job was aborted).
const unsigned char* LockPage(CachePageEntry* e) {
  AcquirePageRead(e);
  if (e->page.load())
    TouchCachePage(e);
  else
    LoadCachePage(e);
  CachePage* page = e->page.load();
  return page ? page->Data() : nullptr;
}

// The entry's data through the set: an entry already held is used as it is;
// a new one takes the first free place and stays locked until
// ReleasePageSet.  With no set, or a full one, the lock serves this read
// alone (*transient).
const unsigned char* PageData(CachePageEntry* e, PageSet* set, bool* transient) {
  *transient = false;
  if (set) {
    ++set->fetches;
    for (int k = 0; k < kPageSetSize; ++k) {
      if (set->entries[k] == e) return set->data[k];
      if (set->entries[k]) continue;
      set->entries[k] = e;
      return set->data[k] = LockPage(e);
    }
  }
  *transient = true;
  return LockPage(e);
}

// The stored pixel of the face at (column, row) decoded (no inversion);
// false when the image has no such pixel or its depth none.
bool ReadStored(const MapBuffer* map, std::int32_t face, std::int64_t column, std::int64_t row, float out[4],
                PageSet* set) {
  CachePageEntry* pages = map->pages[face];
  if (!pages || (map->depth == 8 && !map->palettes[face])) return false;
  const auto depth = static_cast<std::int32_t>(map->depth);
  const TileLayout& tile = DepthTileLayout(depth);
  if (tile.pixelBytes <= 0 || tile.columns <= 0 || tile.rows <= 0) return false;
  if (column < 0 || row < 0 || column >= map->imageRect.right - map->imageRect.left ||
      row >= map->imageRect.bottom - map->imageRect.top)
    return false;
  // Both lie in 0 .. a rectangle's side now: unsigned 32-bit arithmetic,
  // shifts and masks where the tile's sides are powers of two.
  const auto c = static_cast<std::uint32_t>(column), r = static_cast<std::uint32_t>(row);
  const std::uint32_t tileColumn = c >> tile.columnShift, inColumn = c & (std::uint32_t(tile.columns) - 1);
  std::uint32_t tileRow, inRow;
  if (tile.rowShift >= 0) {
    tileRow = r >> tile.rowShift;
    inRow = r & (std::uint32_t(tile.rows) - 1);
  } else {
    tileRow = r / std::uint32_t(tile.rows);
    inRow = r - tileRow * std::uint32_t(tile.rows);
  }
  CachePageEntry* e = &pages[std::int64_t(tileRow) * map->pageColumns + tileColumn];
  bool transient;
  const unsigned char* data = PageData(e, set, &transient);
  bool read = false;
  if (data) {
    const unsigned char* p =
        data + std::size_t(inRow) * std::size_t(tile.rowBytes) + std::size_t(inColumn) * std::size_t(tile.pixelBytes);
    if (depth == 8) {
      const float* entry = map->palettes[face] + 4 * p[0];
      std::copy(entry, entry + 4, out);
      read = true;
    } else {
      read = Decode(map, p, out);
    }
  }
  if (transient) ReleasePageRead(e);
  return read;
}

// The stored column and row of texel (x, y) of an ordinary map; false
// where its edge modes give none.
bool StoredPosition(const MapBuffer* map, std::int64_t x, std::int64_t y, std::int64_t& column, std::int64_t& row) {
  const LRect& use = map->useRect;
  if (!Edge(x, use.right - use.left, map->repeatU) || !Edge(y, use.bottom - use.top, map->repeatV)) return false;
  column = x + use.left;
  row = use.bottom - 1 - y;
  return true;
}

void Invert(const MapBuffer* map, float out[4], bool alpha, bool colour) {
  if (!map->invert) return;
  if (alpha && map->invertAlpha) out[0] = 1 - out[0];
  if (colour && map->invertColour)
    for (int k = 1; k < 4; ++k) out[k] = 1 - out[k];
}

}  // namespace

void ReleasePageSet(PageSet* set) {
  for (int k = 0; k < kPageSetSize && set->entries[k]; ++k) {
    ReleasePageRead(set->entries[k]);
    set->entries[k] = nullptr;
    set->data[k] = nullptr;
  }
}

bool GetMapAlphaColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4], PageSet* set) {
  std::int64_t column, row;
  float texel[4];
  if (!StoredPosition(map, x, y, column, row) || !ReadStored(map, 0, column, row, texel, set)) {
    out[0] = 0;
    return false;
  }
  Invert(map, texel, true, true);
  std::copy(texel, texel + 4, out);
  return true;
}

bool GetMapColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4], PageSet* set) {
  std::int64_t column, row;
  float texel[4];
  if (!StoredPosition(map, x, y, column, row) || !ReadStored(map, 0, column, row, texel, set)) return false;
  Invert(map, texel, false, true);
  std::copy(texel + 1, texel + 4, out + 1);
  return true;
}

bool GetMapAlpha(const MapBuffer* map, std::int64_t x, std::int64_t y, float* out, PageSet* set) {
  std::int64_t column, row;
  float texel[4];
  if (!StoredPosition(map, x, y, column, row) || !ReadStored(map, 0, column, row, texel, set)) {
    *out = 0;
    return false;
  }
  // A grey map's alpha is its grey.
  if (map->depth == 16) texel[0] = texel[1];
  Invert(map, texel, true, false);
  *out = texel[0];
  return true;
}

bool CheckMapPos(const MapBuffer* map, std::int64_t& x, std::int64_t& y, std::int32_t& face) {
  const std::int64_t W = map->useRect.right - map->useRect.left;
  if (W <= 0) return false;
  auto inside = [W](std::int64_t c) { return c >= 0 && c < W; };
  auto to = [&](std::int32_t f, std::int64_t nx, std::int64_t ny) {
    face = f, x = nx, y = ny;
  };
  if (!inside(x) || !inside(y)) {
    if (face < 0 || face > 5) return false;
    // Neighbouring faces across each edge, x tested first.
    if (x < 0) {
      static constexpr std::int32_t next[6] = {3, 2, 0, 1, -1, -1};
      if (face == 4) to(2, W - 1 - y, W + x);
      else if (face == 5) to(2, y, -1 - x);
      else to(next[face], x + W, y);
    } else if (x >= W) {
      static constexpr std::int32_t next[6] = {2, 3, 1, 0, -1, -1};
      if (face == 4) to(3, y, x - 1);
      else if (face == 5) to(3, W - 1 - y, x - W);
      else to(next[face], x - W, y);
    } else if (y < 0) {
      switch (face) {
        case 0: to(5, W - 1 - x, -1 - y); break;
        case 1: to(5, x, y + W); break;
        case 2: to(5, -1 - y, x); break;
        case 3: to(5, y + W, W - 1 - x); break;
        case 4: to(1, x, y + W); break;
        default: to(0, W - 1 - x, -1 - y); break;
      }
    } else {
      switch (face) {
        case 0: to(4, W - 1 - x, y - 1); break;
        case 1: to(4, x, y - W); break;
        case 2: to(4, y - W, W - 1 - x); break;
        case 3: to(4, y - 1, x); break;
        case 4: to(0, W - 1 - x, y - 1); break;
        default: to(1, x, y - W); break;
      }
    }
    if (!inside(x) || !inside(y)) return false;
  }
  y = map->useRect.bottom - map->useRect.top - 1 - y;
  return true;
}

bool GetMapCubicColor(const MapBuffer* map, std::int64_t x, std::int64_t y, std::int32_t face, float out[4],
                      PageSet* set) {
  float texel[4];
  if (face < 0 || face >= kMaxMapFaces || !CheckMapPos(map, x, y, face) || !ReadStored(map, face, x, y, texel, set))
    return false;
  Invert(map, texel, true, true);
  std::copy(texel, texel + 4, out);
  return true;
}
