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
#include "renderer/Util_Libs/ValueHelpers.h"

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

bool GetMapAlphaColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4]) {
  out[0] = 0;
  const LRect& use = map->useRect;
  if (!map->pages[0] || !Edge(x, use.right - use.left, map->repeatU) || !Edge(y, use.bottom - use.top, map->repeatV))
    return false;
  if (map->depth == 8 && !map->palettes[0]) return false;
  const auto depth = static_cast<std::int32_t>(map->depth);
  const std::int64_t px = Depth2PixelSizeBytes(depth), cols = Depth2PageColCount(depth), rows = Depth2PageRowCount(depth);
  if (px <= 0 || cols <= 0 || rows <= 0) return false;
  const std::int64_t column = x + use.left, row = use.bottom - 1 - y;
  if (column < 0 || row < 0 || column >= map->imageRect.right - map->imageRect.left ||
      row >= map->imageRect.bottom - map->imageRect.top)
    return false;
  CachePageEntry* e = &map->pages[0][(row / rows) * map->pageColumns + column / cols];
  AcquirePageRead(e);
  if (e->page.load())
    TouchCachePage(e);
  else
    LoadCachePage(e);
  bool read = false;
  if (CachePage* page = e->page.load()) {
    const unsigned char* p = page->Data() + (row % rows) * Depth2PageRowBytes(depth) + (column % cols) * px;
    read = DecodeStoredTexel(map, p, out);
  }
  ReleasePageRead(e);
  if (!read) out[0] = 0;
  return read;
}

