// Texels of a map's image in the buffer cache and the decoding of a stored
// pixel.
#include <algorithm>
#include <cmath>

#include "base/byte_order.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/MapTexelReader.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/math/ValueHelpers.h"

// Turns stored map pixels into four floats, alpha first and then three colours, and works out
// which pixel a cube map position means. A decode picks its reading by bit depth, the map's
// inversion flags are applied after it, and blending onto the background is a separate step. Image
// pages are read under read holds gathered in a PageSet, and SharedMapPages keeps one such set
// alive between lookups on the same image. The GetMap functions each run a single lookup through a
// temporary MapTexelReader.
float DecodeChannel16(const unsigned char* p) {
  const std::uint16_t n = Atlas::LoadBE16(p);
  // Zero has to leave before the logarithm, which would be minus infinity.
  if (n == 0) return 0;
  double v = n / 65535.0;
  const double g = gRenderScene.gamma.inputGammaExponent;
  // A negative exponent skips the curve and keeps the linear n / 65535. The natural logarithm
  // under a power of ten makes the effective exponent g times ln 10, about 2.303 g.
  if (g >= 0) v = std::pow(10.0, g * std::log(v));
  return static_cast<float>(v);
}

bool DecodeWideMapTexel(const MapBuffer* map, std::int32_t depth, const unsigned char* p, float out[4]) {
  switch (depth) {
    case 16:
      out[0] = 1;
      out[1] = out[2] = out[3] = DecodeChannel16(p);
      return true;
    case 33:
      // Four bytes hold two samples: alpha, then one grey for all three colours.
      out[0] = DecodeChannel16(p);
      out[1] = out[2] = out[3] = DecodeChannel16(p + 2);
      return true;
    case 48:
      out[0] = 1;
      for (int k = 0; k < 3; ++k) out[1 + k] = DecodeChannel16(p + 2 * k);
      return true;
    case 64:
      for (int k = 0; k < 4; ++k) out[k] = DecodeChannel16(p + 2 * k);
      return true;
    case 34:
    case 49:
    case 65: {
      float a = 1;
      // Only depth 65 passes a place for alpha; the other two keep the opaque 1.
      if (!GetColorAlphaHDR(map, p, &out[1], &out[2], &out[3], depth == 65 ? &a : nullptr)) return false;
      out[0] = a;
      return true;
    }
    default:
      return false;
  }
}

bool DecodeStoredTexel(const MapBuffer* map, const void* pixel, float out[4]) {
  if (!DecodeMapTexel(map, std::int32_t(map->depth), map->palettes[0], static_cast<const unsigned char*>(pixel), out)) return false;
  // This flag gates the two below. Nothing clamps, so 0.25 turns into 0.75 and 3 into -2.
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
    // With background 0.2, texel 0.8 and alpha 0.25 the result is 0.2 + 0.6 * 0.25 = 0.35; alpha
    // itself stays as it was.
    const float bg = map->backColour[k];
    if (a <= 0)
      texel[k] = bg;
    else if (a < 1)
      texel[k] = bg + (texel[k] - bg) * a;
  }
}

// The read hold is taken before the page is looked at and is not given back here, not even when
// the result is null.
const unsigned char* LockMapPage(CachePageEntry* e) {
  AcquirePageRead(e);
  if (e->page.load())
    TouchCachePage(e);
  else
    LoadCachePage(e);
  CachePage* page = e->page.load();
  return page ? page->Data() : nullptr;
}

void ReleasePageSet(PageSet* set) {
  // Entries must be filled from the front, because the first null ends the walk. Clearing them
  // makes a second call do nothing.
  for (int k = 0; k < kPageSetSize && set->entries[k]; ++k) {
    ReleasePageRead(set->entries[k]);
    set->entries[k] = nullptr;
    set->data[k] = nullptr;
  }
}

PageSet* SharedMapPages::For(const MapBuffer* map) {
  // Another image or a filled last slot drops the held pages, so data pointers from earlier
  // lookups end here.
  if (map->pages[0] != image_ || held_.entries[kPageSetSize - 1]) Release();
  image_ = map->pages[0];
  return &held_;
}

void SharedMapPages::Release() {
  ReleasePageSet(&held_);
  image_ = nullptr;
}

bool GetMapAlphaColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4], PageSet* set) {
  return MapTexelReader(map, set).AlphaColor(x, y, out);
}

bool GetMapColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4], PageSet* set) {
  return MapTexelReader(map, set).Color(x, y, out);
}

bool GetMapAlpha(const MapBuffer* map, std::int64_t x, std::int64_t y, float* out, PageSet* set) {
  return MapTexelReader(map, set).Alpha(x, y, out);
}

// Width serves as the limit on both axes, so faces are taken as square. After a false result x, y
// and face may already have been changed.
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
      // Faces 4 and 5 are handled by the branches below, so their -1 is never used.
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
    // A position off two edges at once is still outside after the move and fails here.
    if (!inside(x) || !inside(y)) return false;
  }
  // Rows are flipped last, after the edge moves: with a height of 256, y 0 becomes 255.
  y = map->useRect.bottom - map->useRect.top - 1 - y;
  return true;
}

bool GetMapCubicColor(const MapBuffer* map, std::int64_t x, std::int64_t y, std::int32_t face, float out[4],
                      PageSet* set) {
  return MapTexelReader(map, set).Cubic(x, y, face, out);
}
