// Texels read through one sampling operation's page set, every edge mode
// over maps of several sizes, and the filters beyond the sky's: masked
// colour, coverage, the background blend and compositing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cache_fixture.h"
#include "map_reader_fixture.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCacheState.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/JitterTable.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"

namespace {

int Byte(float c) { return int(std::lround(c * 255)); }

class MapPageSetsTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
  }
  // A w x h checker of black and white texels (white where x + y is odd),
  // with the given alpha of white texels.
  TextureMapRec* Checker(std::int16_t w, std::int16_t h, std::uint8_t whiteAlpha = 255) {
    const OwnFrame f = ARGBFrame(w, h, [&](int x, int y) -> std::array<std::uint8_t, 4> {
      const bool white = (x + y) % 2 == 1;
      const std::uint8_t c = white ? 255 : 0;
      return {white ? whiteAlpha : std::uint8_t(255), c, c, c};
    });
    return GridMap("checker" + std::to_string(w) + ".img", f);
  }
  // 600 x 300 at 32 bits and at 8 (through a palette), no two neighbours
  // alike: tiles of 128 x 128 at 32 bits, of 512 x 128 at 8; the map's rows
  // count up from its bottom, its tiles down from its top, so rows 128 and
  // 256 from the top are y 171 | 172 and 43 | 44.
  std::pair<TextureMapRec*, TextureMapRec*> TileEdgeMaps() {
    TextureMapRec* argb = GridMap("edges32.img", ARGBFrame(600, 300, [](int x, int y) -> std::array<std::uint8_t, 4> {
                                    return {std::uint8_t((x * 5 + y) % 256), std::uint8_t(x % 251),
                                            std::uint8_t(y % 241), std::uint8_t((x * 7 + y * 3) % 256)};
                                  }));
    OwnFrame indexed;
    indexed.bits = 8;
    indexed.bottom = 300, indexed.right = 600;
    indexed.colours = 256;
    for (int c = 0; c < 256; ++c)
      indexed.palette.insert(indexed.palette.end(), {std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c * 7)});
    for (int row = 0; row < 300; ++row)
      for (int x = 0; x < 600; ++x) indexed.data.push_back(std::uint8_t(x * 3 + row * 5));
    return {argb, GridMap("edges8.img", indexed)};
  }
};

// What a coordinate c over n texels reads in each edge mode, from the modes'
// definitions: -1 where there is no texel.
std::int64_t Expected(std::int32_t mode, std::int64_t c, std::int64_t n) {
  switch (mode) {
    case 0: return c >= 0 && c < n ? c : -1;
    case 1: return c < 0 ? 0 : c >= n ? n - 1 : c;
    case 3: {
      const std::int64_t m = ((c % (2 * n)) + 2 * n) % (2 * n);
      return m < n ? m : 2 * n - 1 - m;
    }
    default: return ((c % n) + n) % n;
  }
}

TEST_F(MapPageSetsTest, EveryEdgeModeLandsOnATexelOfTheMap) {
  for (std::int64_t n : {1, 3, 8}) {
    // Texel x's green is 10 x.
    TextureMapRec* map = GridMap("row" + std::to_string(n) + ".img", RGBFrame(std::int16_t(n), 1, 7));
    for (std::int32_t mode : {0, 1, 2, 3}) {
      map->buffer.repeatU = mode;
      for (std::int64_t c : {-2 * n - 1, -2 * n, std::int64_t(-1), std::int64_t(0), n - 1, n, 2 * n, 2 * n + 1}) {
        SCOPED_TRACE("n " + std::to_string(n) + " mode " + std::to_string(mode) + " c " + std::to_string(c));
        float out[4] = {9, 9, 9, 9};
        const bool read = GetMapAlphaColor(&map->buffer, c, 0, out);
        const std::int64_t want = Expected(mode, c, n);
        ASSERT_EQ(read, want >= 0);
        if (read) EXPECT_EQ(Byte(out[2]), int(want)) << "green is the texel's x";
        else EXPECT_EQ(out[0], 0) << "no texel gives alpha 0";
      }
    }
  }
}

// What a filter gathers over a footprint, from the filters' definitions and
// the one-texel readers: the weighted sums and the weight.
struct Reference {
  double sum[4] = {0, 0, 0, 0}, weight = 0, divisor = 1;
  bool grid = false;
};
// read(x, y, t) -> whether the texel exists; byAlpha weighs it by its alpha.
using TexelRead = std::function<bool(std::int64_t, std::int64_t, float[4])>;

Reference ReferenceGather(const MapBuffer& b, float u, float v, float sw, float sh, std::uint32_t* seed,
                          bool byAlpha, const TexelRead& read) {
  Reference g;
  auto add = [&](std::int64_t x, std::int64_t y, double w) {
    float t[4] = {0, 0, 0, 0};
    if (!read(x, y, t)) return;
    if (byAlpha) w *= t[0];
    for (int k = 0; k < 4; ++k) g.sum[k] += w * t[k];
    g.weight += w;
  };
  const double x0 = double(u) - sw / 2.0, y0 = double(v) - sh / 2.0, x1 = x0 + sw, y1 = y0 + sh;
  const std::uint32_t n = b.blurSamples;
  if (double(sw) * sh > b.blurReach) {
    g.grid = true;
    auto advance = [](std::uint32_t s) { return s * 1103515245u + 12345u; };
    const std::uint32_t s1 = advance(*seed), s2 = advance(s1);
    *seed = s2;
    std::uint32_t i = s1 >> 24, j = s2 >> 24;
    // Halves away from zero.
    auto nearest = [](double c) { return std::int64_t(std::trunc(c < 0 ? c - 0.5 : c + 0.5)); };
    const double stepX = double(sw) / n, stepY = double(sh) / n;
    double y = y0;
    for (std::uint32_t r = 0; r < n; ++r, y += stepY) {
      double x = x0;
      for (std::uint32_t c = 0; c < n; ++c, x += stepX) {
        add(nearest(x + JitterTable()[i] * stepX), nearest(y + JitterTable()[j] * stepY), 1);
        i = (i + 1) & 255, j = (j + 1) & 255;
      }
    }
    return g;
  }
  const double c0 = std::floor(x0), c1 = std::floor(x1), r0 = std::floor(y0), r1 = std::floor(y1);
  auto share = [](double c, double first, double last, double lo, double hi) {
    if (first == last) return 1.0;
    return c == first ? 1 - (lo - first) : c == last ? hi - last : 1.0;
  };
  // A footprint inside one texel covers it whole.
  g.divisor = c0 == c1 && r0 == r1 ? 1 : c0 == c1 ? sh : r0 == r1 ? sw : double(sw) * sh;
  for (double r = r0; r <= r1; ++r)
    for (double c = c0; c <= c1; ++c)
      add(std::int64_t(c), std::int64_t(r), share(r, r0, r1, y0, y1) * share(c, c0, c1, x0, x1));
  return g;
}

// The reference's mean and covered share as the filters round them.
bool ReferenceMean(const Reference& g, const MapBuffer& b, float mean[4], float* share) {
  if (!(g.weight > 0)) return false;
  for (int k = 0; k < 4; ++k) mean[k] = float(g.sum[k] / g.weight);
  *share = g.grid ? float(g.weight * double(b.blurScale2)) : float(g.weight / g.divisor);
  return true;
}

std::string Bits(const float* f, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    std::uint32_t u;
    std::memcpy(&u, &f[k], sizeof u);
    s += std::to_string(u) + " ";
  }
  return s;
}

// A colour map's height over one footprint from its texels read one by one.
float ReferenceHeight(const TextureMapRec* map, float u, float v, float sw, float sh, float weight,
                      std::uint32_t* seed) {
  const MapBuffer& b = map->buffer;
  const Reference r = ReferenceGather(b, u, v, sw, sh, seed, false, [&](std::int64_t x, std::int64_t y, float t[4]) {
    return GetMapColor(&b, x, y, t);
  });
  float m[4], covered;
  return ReferenceMean(r, b, m, &covered) ? (std::max({m[1], m[2], m[3]}) - map->seaLevel) * (weight * covered)
                                          : (0 - map->seaLevel) * 0;
}

// No page of the map stays read-held.
void ExpectNoPageHeld(const MapBuffer& b) {
  const std::int64_t tiles = TileColumns(b.imageRect.right - b.imageRect.left, std::int32_t(b.depth)) *
                             TileRows(b.imageRect.bottom - b.imageRect.top, std::int32_t(b.depth));
  for (std::int64_t tile = 0; tile < tiles; ++tile) EXPECT_EQ(PageReadHolds(&b.pages[0][tile]), 0) << tile;
}

// Footprints of the grid and the box, inside one page, over the tiles'
// edges and corners, over the map's edges in every edge mode and over many
// pages, on maps of two tile shapes: every filter's result is, bit for bit,
// what the texels of its points or its box read one by one give.
TEST_F(MapPageSetsTest, FootprintsOverTileEdgesReadWhatTheirTexelsReadOneByOne) {
  auto [argb, palette] = TileEdgeMaps();
  ASSERT_EQ(argb->buffer.depth, 32u);
  ASSERT_EQ(palette->buffer.depth, 8u);
  struct Case {
    const char* name;
    float u, v, sw, sh;
  } cases[] = {
      {"a grid inside one page", 60, 100, 16, 16},
      {"a grid over a vertical tile edge", 128, 100, 16, 16},
      {"a grid over a horizontal tile edge", 60, 172, 16, 16},
      {"a grid over a tile corner", 128, 172, 16, 16},
      {"a grid over the wide tiles' corner", 512, 44, 16, 16},
      {"a thin grid over a corner", 384.3f, 43.8f, 5.5f, 9.25f},
      {"a grid over the map's lower left corner", 2, 3, 16, 16},
      {"a grid over the map's upper right corner", 597, 298.5f, 16, 16},
      {"a grid wholly left of the map", -40, 150, 16, 16},
      {"a grid over many pages", 300, 150, 280, 200},
      {"a box inside one page", 60.25f, 100.5f, 3, 4},
      {"a box over a tile corner", 128.1f, 171.7f, 3.5f, 2.5f},
      {"a box over the map's corner", 0.4f, 299.2f, 2, 3},
  };
  for (TextureMapRec* map : {argb, palette}) {
    MapBuffer& b = map->buffer;
    for (std::int32_t mode : {0, 1, 2, 3}) {
      b.repeatU = b.repeatV = mode;
      std::uint32_t start = 40;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(b.depth) + ", edge mode " +
                     std::to_string(mode));
        ++start;
        auto colour = [&](std::int64_t x, std::int64_t y, float t[4]) { return GetMapColor(&b, x, y, t); };
        auto alphaColour = [&](std::int64_t x, std::int64_t y, float t[4]) {
          return GetMapAlphaColor(&b, x, y, t);
        };
        auto alpha = [&](std::int64_t x, std::int64_t y, float t[4]) { return GetMapAlpha(&b, x, y, &t[0]); };
        for (bool masked : {false, true}) {
          std::uint32_t seed = start, want = start;
          float out[4] = {9, 9, 9, 9}, expected[4] = {0, 0, 0, 0}, mean[4], share;
          const Reference g = masked ? ReferenceGather(b, c.u, c.v, c.sw, c.sh, &want, true, alphaColour)
                                     : ReferenceGather(b, c.u, c.v, c.sw, c.sh, &want, false, colour);
          if (ReferenceMean(g, b, mean, &share)) {
            std::copy(mean + 1, mean + 4, expected + 1);
            expected[0] = 0.75f * share;
          }
          if (masked)
            SampleMapMaskColor(&b, out, 0.75f, c.u, c.v, c.sw, c.sh, &seed);
          else
            SampleMapColor(&b, out, 0.75f, c.u, c.v, c.sw, c.sh, &seed);
          EXPECT_EQ(Bits(out, 4), Bits(expected, 4)) << (masked ? "masked colour" : "colour");
          EXPECT_EQ(seed, want);
        }
        for (bool withColour : {false, true}) {
          std::uint32_t seed = start, want = start;
          float out[4] = {9, 9, 9, 9}, expected[5] = {9, 9, 9, 9, 0.75f}, mean[4], share, weight = 0.75f;
          const Reference g = ReferenceGather(b, c.u, c.v, c.sw, c.sh, &want, false, withColour ? TexelRead(alphaColour) : TexelRead(alpha));
          if (ReferenceMean(g, b, mean, &share)) {
            std::copy(mean, mean + (withColour ? 4 : 1), expected);
            expected[4] *= share;
          } else {
            expected[4] = 0;
          }
          if (withColour)
            SampleMapAlphaColor(&b, out, &weight, c.u, c.v, c.sw, c.sh, &seed);
          else
            SampleMapAlpha(&b, &out[0], &weight, c.u, c.v, c.sw, c.sh, &seed);
          EXPECT_EQ(Bits(out, 4) + Bits(&weight, 1), Bits(expected, 4) + Bits(&expected[4], 1))
              << (withColour ? "alpha and colour" : "alpha");
          EXPECT_EQ(seed, want);
        }
      }
    }
  }
}

// Footprints over the seams of a map that repeats, where a window takes the
// map's last texels before the seam and its first after it: on a map of one
// tile (both sides on one page) and on maps of several (each side on a tile
// of its own), in the repeating modes and beside axes that clamp, mirror or
// end; the colour filter's result and a bump's heights read together are,
// bit for bit, what the texels read one by one give.
TEST_F(MapPageSetsTest, FootprintsOverTheSeamsOfARepeatingMapReadWhatTheirTexelsReadOneByOne) {
  TextureMapRec* small = GridMap("seams8.img", ARGBFrame(8, 8, [](int x, int y) -> std::array<std::uint8_t, 4> {
                                   return {255, std::uint8_t(30 * x + 1), std::uint8_t(30 * y + 2), std::uint8_t(7 * x * y)};
                                 }));
  auto [argb, palette] = TileEdgeMaps();
  struct Case {
    const char* name;
    float u, v;  // from the map's lower left corner when >= 0, else from its width or height
    float sw, sh;
  } cases[] = {
      {"a box over the seam at x 0", 0.3f, 4.6f, 2, 2},
      {"a box over the seam at the width", -0.4f, 4.2f, 2, 1.5f},
      {"a box over the seam at y 0", 3.3f, 0.1f, 1.5f, 2},
      {"a box over the seam at the height", 5.6f, -0.7f, 2, 3},
      {"a box over the lower left corner", 0.2f, 0.4f, 2, 2},
      {"a box over the upper right corner", -0.6f, -0.2f, 3, 2},
      {"a box across the whole map", 4.5f, 4.5f, 9, 1},
      {"a grid over the seam at x 0", 0.5f, 4, 6, 6},
  };
  for (TextureMapRec* map : {small, argb, palette}) {
    MapBuffer& b = map->buffer;
    map->shaderMode = 0;
    map->seaLevel = 0.25f;
    const float w = float(b.useRect.right - b.useRect.left), h = float(b.useRect.bottom - b.useRect.top);
    for (auto [across, down] : {std::pair{2, 2}, {2, 0}, {0, 2}, {2, 1}, {3, 2}, {3, 3}}) {
      b.repeatU = across, b.repeatV = down;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(int(w)) + " x " + std::to_string(int(h)) +
                     ", depth " + std::to_string(b.depth) + ", edge modes " + std::to_string(across) + " " +
                     std::to_string(down));
        const float u = c.u >= 0 ? c.u : w + c.u, v = c.v >= 0 ? c.v : h + c.v;
        std::uint32_t seed = 7, want = 7;
        float out[4] = {9, 9, 9, 9}, expected[4] = {0, 0, 0, 0}, mean[4], share;
        const Reference g = ReferenceGather(b, u, v, c.sw, c.sh, &want, false,
                                            [&](std::int64_t x, std::int64_t y, float t[4]) {
                                              return GetMapColor(&b, x, y, t);
                                            });
        if (ReferenceMean(g, b, mean, &share)) {
          std::copy(mean + 1, mean + 4, expected + 1);
          expected[0] = 0.75f * share;
        }
        SampleMapColor(&b, out, 0.75f, u, v, c.sw, c.sh, &seed);
        EXPECT_EQ(Bits(out, 4), Bits(expected, 4));
        EXPECT_EQ(seed, want);
        // The footprint between footprints inside the map: the windows before
        // and after it lie on the same tiles.
        const float centres[3][2] = {{w / 2, h / 2}, {u, v}, {w / 2 + 0.5f, h / 2}};
        float alone[3], together[3];
        std::uint32_t seedAlone = 9, seedTogether = 9;
        // One footprint alone reads the texels of its box one by one.
        for (int k = 0; k < 3; ++k)
          alone[k] = ReferenceHeight(map, centres[k][0], centres[k][1], c.sw, c.sh, 0.8f, &seedAlone);
        MapHeights(map, centres, 3, c.sw, c.sh, 0.8f, &seedTogether, together);
        EXPECT_EQ(Bits(together, 3), Bits(alone, 3)) << "heights";
        EXPECT_EQ(seedTogether, seedAlone);
      }
    }
    ExpectNoPageHeld(b);
  }
}

// Hostile footprints on small, odd and just-past-a-tile maps, in every mix
// of edge modes per axis: on a seam exactly, wider than the map, at -0, far
// out and not finite.  The colour filter and a bump's heights read together
// give, bit for bit, what the texels read one by one give; a coordinate that
// is not finite reads nothing.
TEST_F(MapPageSetsTest, AwkwardMapsAndFootprintsReadWhatTheirTexelsReadOneByOne) {
  auto texel = [](int x, int y) -> std::array<std::uint8_t, 4> {
    return {std::uint8_t(200 + x % 7 * 5 + y % 3), std::uint8_t(x * 37 + y * 11 + 3), std::uint8_t(y * 29 + x * 5 + 1),
            std::uint8_t(x * y * 13 + 7)};
  };
  std::vector<TextureMapRec*> maps;
  for (auto [w, h] : {std::pair<std::int16_t, std::int16_t>{1, 1}, {1, 5}, {5, 1}, {2, 2}, {7, 3}, {129, 129}})
    maps.push_back(GridMap("awkward" + std::to_string(w) + "x" + std::to_string(h) + ".img", ARGBFrame(w, h, texel)));
  for (auto [w, h] : {std::pair<std::int16_t, std::int16_t>{1, 1}, {3, 2}, {513, 3}}) {
    OwnFrame indexed;
    indexed.bits = 8;
    indexed.bottom = h, indexed.right = w;
    indexed.colours = 256;
    for (int c = 0; c < 256; ++c)
      indexed.palette.insert(indexed.palette.end(), {std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c * 7)});
    for (int row = 0; row < h; ++row)
      for (int x = 0; x < w; ++x) indexed.data.push_back(std::uint8_t(x * 3 + row * 5 + 1));
    maps.push_back(GridMap("awkward8_" + std::to_string(w) + "x" + std::to_string(h) + ".img", indexed));
  }
  maps.push_back(GridMap("awkward24.img", RGBFrame(5, 3, 9)));
  // Maps that use a part of their image off its corner, and more than it.
  TextureMapRec* part = GridMap("awkwardpart.img", ARGBFrame(129, 130, texel));
  part->buffer.useRect.left = 1, part->buffer.useRect.top = 2, part->buffer.useRect.right = 128;
  maps.push_back(part);
  TextureMapRec* over = GridMap("awkwardover.img", ARGBFrame(7, 3, texel));
  over->buffer.useRect.left = -1, over->buffer.useRect.top = -1, over->buffer.useRect.right = 9;
  maps.push_back(over);
  // Half floats, in tiles of 128 x 84 (rows that no shift divides): one past
  // a tile each way.  Read with no curve, as the reference reads them.
  ASSERT_TRUE(WriteEXR(Home() + "awkward.exr", 129, 85, 0, 0, false));
  TextureMapRec* halves = NewMap(Home() + "awkward.exr");
  HDROptions open{2, 0, 1, 1e9f, 0, 0, 1, 1, 1};
  halves->buffer.hdri = &open;
  ASSERT_TRUE(LoadMap(halves));
  ASSERT_EQ(halves->buffer.depth, 49u);
  halves->buffer.hdri = nullptr;
  halves->buffer.blurSamples = 5;
  halves->buffer.blurScale = 0.2f, halves->buffer.blurScale2 = 0.04f, halves->buffer.blurReach = 37.5f;
  maps.push_back(halves);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float u, v;            // plus the map's width and height times uw, vh
    float uw, vh, sw, sh;  // sides; negative: that many map widths or heights
  } cases[] = {
      {"a box exactly on the seam at x 0", 0, 0, 0, 0.5f, 1, 1},
      {"a box exactly on the seam at the width", 0, 0, 1, 0.5f, 2, 1},
      {"a box exactly on the corner seams", 0, 0, 1, 1, 1.5f, 1.5f},
      {"a thin box on the seam at the height", 0.5f, 0, 0, 1, 0.25f, 0.5f},
      {"a box at minus zero", -0.0f, -0.0f, 0, 0, 1.5f, 1.5f},
      {"a box one texel wider than the map", 0, 0, 0.5f, 0.5f, -1.2f, 1.25f},
      {"a box one texel taller than the map", 0, 0, 0.5f, 0.5f, 1.25f, -1.2f},
      {"a footprint twice the map", 0, 0, 0, 0, -2.1f, -2.1f},
      // Far out, yet inside the texel indices the filters take.
      {"a box far out", 2e9f, -1.5e9f, 0, 0, 2, 2},
      {"a box far out past the width", -1e9f, 1.2e9f, 1, 0, 1.5f, 3},
      {"a NaN centre", nan, 0.5f, 0, 0, 2, 2},
      {"an infinite centre", inf, 0.5f, 0, 0, 2, 2},
      {"a minus infinite centre", 0.5f, -inf, 0, 0, 2, 2},
      {"an infinite side", 0.5f, 0.5f, 0, 0, inf, 2},
      {"a NaN side", 0.5f, 0.5f, 0, 0, 2, nan},
  };
  for (TextureMapRec* map : maps) {
    MapBuffer& b = map->buffer;
    map->shaderMode = 0;
    map->seaLevel = 0.25f;
    const float w = float(b.useRect.right - b.useRect.left), h = float(b.useRect.bottom - b.useRect.top);
    for (std::int32_t across : {0, 1, 2, 3})
      for (std::int32_t down : {0, 1, 2, 3}) {
        b.repeatU = across, b.repeatV = down;
        for (const Case& c : cases) {
          SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(int(w)) + " x " + std::to_string(int(h)) +
                       ", depth " + std::to_string(b.depth) + ", edge modes " + std::to_string(across) + " " +
                       std::to_string(down));
          const float u = c.u + c.uw * w, v = c.v + c.vh * h;
          const float sw = c.sw < 0 ? -c.sw * w : c.sw, sh = c.sh < 0 ? -c.sh * h : c.sh;
          const bool finite = std::isfinite(u) && std::isfinite(v) && std::isfinite(sw) && std::isfinite(sh);
          auto colour = [&](std::int64_t x, std::int64_t y, float t[4]) { return GetMapColor(&b, x, y, t); };
          auto gather = [&](float cu, float cv, std::uint32_t* seed) {
            return finite ? ReferenceGather(b, cu, cv, sw, sh, seed, false, colour) : Reference{};
          };
          std::uint32_t seed = 7, want = 7;
          float out[4] = {9, 9, 9, 9}, expected[4] = {0, 0, 0, 0}, mean[4], share;
          if (ReferenceMean(gather(u, v, &want), b, mean, &share)) {
            std::copy(mean + 1, mean + 4, expected + 1);
            expected[0] = 0.75f * share;
          }
          SampleMapColor(&b, out, 0.75f, u, v, sw, sh, &seed);
          // No texel read: no weight (the colour then means nothing).
          EXPECT_EQ(Bits(out, expected[0] == 0 ? 1 : 4), Bits(expected, expected[0] == 0 ? 1 : 4));
          EXPECT_EQ(seed, want);
          // The masked colour and the alpha with colour through the same windows.
          auto alphaColour = [&](std::int64_t x, std::int64_t y, float t[4]) { return GetMapAlphaColor(&b, x, y, t); };
          for (bool masked : {false, true}) {
            seed = want = 11;
            float got[4] = {9, 9, 9, 9}, wanted[4] = {0, 0, 0, 0}, weight = 0.75f, wantedWeight = 0;
            const Reference r = finite ? ReferenceGather(b, u, v, sw, sh, &want, masked, alphaColour) : Reference{};
            const bool read = ReferenceMean(r, b, mean, &share);
            if (masked) {
              if (read) {
                std::copy(mean + 1, mean + 4, wanted + 1);
                wanted[0] = 0.75f * share;
              }
              SampleMapMaskColor(&b, got, 0.75f, u, v, sw, sh, &seed);
              EXPECT_EQ(Bits(got, wanted[0] == 0 ? 1 : 4), Bits(wanted, wanted[0] == 0 ? 1 : 4)) << "masked colour";
            } else {
              if (read) {
                std::copy(mean, mean + 4, wanted);
                wantedWeight = 0.75f * share;
              }
              SampleMapAlphaColor(&b, got, &weight, u, v, sw, sh, &seed);
              EXPECT_EQ(Bits(&weight, 1), Bits(&wantedWeight, 1)) << "alpha and colour";
              if (read) {
                EXPECT_EQ(Bits(got, 4), Bits(wanted, 4)) << "alpha and colour";
              }
            }
            EXPECT_EQ(seed, want);
          }
          // Between footprints inside the map, whose windows lie on the map's
          // first tile, so that the reader's kept quadrants meet the case's.
          const float centres[3][2] = {{w / 2, h / 2}, {u, v}, {w / 2 + 0.5f, h / 2}};
          float alone[3], together[3];
          std::uint32_t seedAlone = 9, seedTogether = 9;
          if (finite) {
            for (int k = 0; k < 3; ++k)
              alone[k] = ReferenceHeight(map, centres[k][0], centres[k][1], sw, sh, 0.8f, &seedAlone);
            MapHeights(map, centres, 3, sw, sh, 0.8f, &seedTogether, together);
            EXPECT_EQ(Bits(together, 3), Bits(alone, 3)) << "heights";
            EXPECT_EQ(seedTogether, seedAlone);
          }
        }
      }
    ExpectNoPageHeld(b);
  }
}

// Several maps' heights in one sample on one page set, the set filling up
// (a later page read alone), sample after sample with every page not held
// evicted between them: each map's heights are what its texels read one by
// one give; no reader takes a page of another map or one evicted.
TEST_F(MapPageSetsTest, MapsSharingASetAcrossEvictionsReadTheirOwnTexels) {
  auto [argb, palette] = TileEdgeMaps();
  TextureMapRec* small = GridMap("shared7x3.img", ARGBFrame(7, 3, [](int x, int y) -> std::array<std::uint8_t, 4> {
                                   return {255, std::uint8_t(40 * x + 3), std::uint8_t(70 * y + 5), std::uint8_t(x + y)};
                                 }));
  auto evictAll = [] {
    AcquireCacheLock();
    while (CachePage* victim = ScanPage()) {
      EvictCachePage(victim);
      UnlinkPage(gCache.resident, victim);
      PushPage(gCache.freePages, victim);
    }
    ReleaseCacheLock();
  };
  struct Use {
    TextureMapRec* map;
    float centres[3][2];  // over seams and tile edges, so each takes two or more pages
  } uses[] = {
      {argb, {{0.2f, 150}, {599.7f, 172}, {128, 0.3f}}},
      {small, {{0.1f, 1.5f}, {6.8f, 2.9f}, {3.5f, 1.5f}}},
      {palette, {{511.6f, 44}, {0.3f, 299.8f}, {300, 150}}},
      {argb, {{128, 172}, {300, 299.9f}, {0.1f, 0.1f}}},
  };
  for (TextureMapRec* map : {argb, palette, small}) {
    map->shaderMode = 0;
    map->seaLevel = 0.25f;
    map->buffer.repeatU = 2, map->buffer.repeatV = 2;
  }
  palette->buffer.repeatV = 1;
  HeldPages set;
  for (int sample = 0; sample < 3; ++sample) {
    for (const Use& use : uses) {
      SCOPED_TRACE("sample " + std::to_string(sample) + ", depth " + std::to_string(use.map->buffer.depth));
      float alone[3], together[3];
      std::uint32_t seedAlone = 3, seedTogether = 3;
      for (int k = 0; k < 3; ++k)
        alone[k] = ReferenceHeight(use.map, use.centres[k][0], use.centres[k][1], 1.5f, 1.25f, 0.8f, &seedAlone);
      MapHeights(use.map, use.centres, 3, 1.5f, 1.25f, 0.8f, &seedTogether, together, &set);
      EXPECT_EQ(Bits(together, 3), Bits(alone, 3));
    }
    EXPECT_NE(set.entries[kPageSetSize - 1], nullptr) << "the set never filled";
    ReleasePageSet(&set);
    evictAll();
    EXPECT_EQ(argb->buffer.pages[0][0].page.load(), nullptr) << "not evicted";
  }
}

// A depth code past the table's last, or below its first, has no layout and
// no pixel bytes, as a code the table lacks between them: the look-up by
// code reads nothing outside its table.
TEST(MapDepthCodes, CodesOutsideTheTableHaveNoLayout) {
  for (std::int32_t code : {-1, 0, 7, 9, 66, 67, 127, 128, 255, 256, std::numeric_limits<std::int32_t>::max(),
                            std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(code);
    const TileLayout& t = DepthTileLayout(code);
    EXPECT_EQ(t.pixelBytes, 0);
    EXPECT_EQ(t.columnShift, -1);
    EXPECT_EQ(Depth2PixelSizeBytes(code), 0);
    EXPECT_FALSE(DepthHasAlpha(code));
  }
  EXPECT_EQ(DepthTileLayout(65).pixelBytes, 8);
  EXPECT_EQ(DepthTileLayout(8).columns, 512);
}

// A sample's bump heights read as one operation (one reader, its window's
// pages kept while the next footprint lies on the same tiles) give, height
// by height and seed by seed, what each gives read alone: footprints that
// stay on a tile, step to the tile below or beside and back, leave the map,
// touch one texel or take the grid.
TEST_F(MapPageSetsTest, HeightsReadTogetherGiveWhatEachGivesAlone) {
  auto [argb, palette] = TileEdgeMaps();
  struct Case {
    const char* name;
    int count;
    float centres[4][2];
    float sw, sh;
  } cases[] = {
      {"four around a point inside a tile", 4, {{59, 100}, {60, 101}, {61, 100}, {60, 99}}, 1, 1},
      {"over a vertical tile edge", 4, {{127, 100}, {128, 101}, {129, 100}, {128, 99}}, 1, 1},
      // y 171 | 172 is a tile row's edge: the same tile column, the row below
      // and back.
      {"down a tile and back", 4, {{60, 180}, {60, 150}, {60, 180}, {60, 150}}, 1.5f, 1.5f},
      {"across a tile and back", 4, {{100, 150}, {140, 150}, {100, 150}, {140, 150}}, 1.5f, 1.5f},
      // Windows over two tile rows (or columns), then over the next two.
      {"over a tile row's edge, then the next one down", 3, {{60, 172}, {60, 44}, {60, 172}}, 2, 2},
      {"over a tile column's edge, then the next one", 3, {{128, 100}, {256, 100}, {128, 100}}, 2, 2},
      {"on a window's tiles, then on one of them", 4, {{128, 100}, {120, 100}, {136, 100}, {128, 172}}, 2, 2},
      {"up to the map's last column", 3, {{596, 100}, {598, 100}, {597, 299}}, 2, 2},
      {"off the map and back", 4, {{1, 100}, {-3, 100}, {1, 100}, {599.5f, 100}}, 2, 2},
      {"single texels", 3, {{60.5f, 100.5f}, {61.5f, 100.5f}, {60.5f, 172.5f}}, 0.5f, 0.5f},
      {"grids", 3, {{128, 172}, {60, 100}, {128, 172}}, 16, 16},
  };
  constexpr std::uint32_t kAlphaMap = 1u << 13, kMaskColour = 1u << 14;
  for (TextureMapRec* map : {argb, palette}) {
    map->seaLevel = 0.25f;
    for (std::uint32_t mode : {0u, kMaskColour, kAlphaMap}) {
      map->shaderMode = mode;
      for (std::int32_t edges : {0, 2, 3}) {
        map->buffer.repeatU = map->buffer.repeatV = edges;
        for (const Case& c : cases) {
          SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(map->buffer.depth) + ", mode " +
                       std::to_string(mode) + ", edge mode " + std::to_string(edges));
          const int n = c.count;
          float alone[4], together[4];
          std::uint32_t seedAlone = 9, seedTogether = 9;
          for (int k = 0; k < n; ++k)
            alone[k] = MapHeight(map, c.centres[k][0], c.centres[k][1], c.sw, c.sh, 0.8f, &seedAlone);
          MapHeights(map, c.centres, n, c.sw, c.sh, 0.8f, &seedTogether, together);
          EXPECT_EQ(Bits(together, n), Bits(alone, n));
          EXPECT_EQ(seedTogether, seedAlone);
        }
      }
    }
    for (std::uint32_t tile = 0; tile < map->buffer.pageColumns * 3; ++tile)
      EXPECT_EQ(PageReadHolds(&map->buffer.pages[0][tile]), 0) << tile;
  }
}

// A colour map's height is its colour filter's largest mean channel above
// the sea level, by the covered weight (masked colour: by alpha too), bit
// for bit: over one texel, a box, a box half off the map and the grid.
TEST_F(MapPageSetsTest, AColourHeightIsTheLargestChannelOfTheFiltersMean) {
  auto [argb, palette] = TileEdgeMaps();
  struct Case {
    const char* name;
    float u, v, sw, sh;
  } cases[] = {
      {"one texel", 60.5f, 100.5f, 0.5f, 0.5f},
      {"a box", 60.3f, 100.6f, 1.7f, 1.2f},
      {"a box over a tile edge", 127.5f, 171.5f, 2, 2},
      {"a box half off the map", 0.2f, 100, 2, 2},
      {"the grid", 128, 172, 16, 16},
  };
  constexpr std::uint32_t kMaskColour = 1u << 14;
  for (TextureMapRec* map : {argb, palette}) {
    map->seaLevel = 0.25f;
    map->buffer.repeatU = map->buffer.repeatV = 0;
    for (std::uint32_t mode : {0u, kMaskColour}) {
      map->shaderMode = mode;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(map->buffer.depth) + ", mode " +
                     std::to_string(mode));
        std::uint32_t seedHeight = 5, seedColour = 5;
        const float height = MapHeight(map, c.u, c.v, c.sw, c.sh, 0.8f, &seedHeight);
        float colour[4] = {0, 0, 0, 0};
        (mode ? SampleMapMaskColor : SampleMapColor)(&map->buffer, colour, 0.8f, c.u, c.v, c.sw, c.sh, &seedColour,
                                                     1, nullptr);
        const float want = (std::max({colour[1], colour[2], colour[3]}) - map->seaLevel) * colour[0];
        EXPECT_EQ(Bits(&height, 1), Bits(&want, 1)) << height << " against " << want;
        EXPECT_EQ(seedHeight, seedColour);
      }
    }
  }
}

// A sample's neighbour normals read their heights through one set: each
// normal is, bit for bit, what it is with a set of its own, also once the
// set is full (the normals after it lie on other tiles), and the set's
// release leaves no page held.
TEST_F(MapPageSetsTest, BumpNormalsInOneSetAreWhatEachGivesAlone) {
  auto [argb, palette] = TileEdgeMaps();
  for (TextureMapRec* map : {argb, palette}) {
    SCOPED_TRACE("depth " + std::to_string(map->buffer.depth));
    MapThreadState state{};
    map->threadStates = &state;
    map->opacity = 1, map->value = 2, map->flags |= kMapNoDepthRange;
    map->scaleU = map->scaleV = map->scaleW = 1;
    state.tangent[0] = 1, state.bitangent[1] = 1;
    ShaderVarsRec v{};
    v.currentMap = map;
    v.facetNormal[2] = -1, v.view[2] = -1;
    // Over a tile corner, then on tiles of every column of the map.
    const float centres[][2] = {{127.6f, 171.3f}, {60, 100}, {200, 250}, {330, 40}, {460, 150}, {590, 290}};
    auto normal = [&](const float c[2], PageSet* pages) {
      state.u = c[0], state.v = c[1], state.sw = state.sh = 1.5f;
      std::array<float, 3> n = {0, 0, -1};
      CalcBump(&v, &n[0], &n[1], &n[2], pages);
      return n;
    };
    std::vector<std::array<float, 3>> alone, together;
    for (const auto& c : centres) alone.push_back(normal(c, nullptr));
    {
      HeldPages pages;
      for (const auto& c : centres) together.push_back(normal(c, &pages));
      EXPECT_NE(pages.entries[kPageSetSize - 1], nullptr) << "the set filled";
    }
    for (std::size_t k = 0; k < alone.size(); ++k) {
      EXPECT_EQ(Bits(together[k].data(), 3), Bits(alone[k].data(), 3)) << k;
      EXPECT_TRUE(alone[k][0] != 0 || alone[k][1] != 0) << k << ": the map's heights tilt it";
    }
    for (std::uint32_t tile = 0; tile < map->buffer.pageColumns * 3; ++tile)
      EXPECT_EQ(PageReadHolds(&map->buffer.pages[0][tile]), 0) << tile;
    map->threadStates = nullptr;
  }
}

// An evaluator's set with one place left: the filter's other pages are read
// with locks of their own, and the result is the same.
TEST_F(MapPageSetsTest, AGridInAnAlmostFullSetReadsWhatItReadsAlone) {
  auto colour = [](int x, int y) -> std::array<std::uint8_t, 4> {
    return {255, std::uint8_t(x % 251), std::uint8_t(y % 241), std::uint8_t((x * 7 + y * 3) % 256)};
  };
  TextureMapRec* map = GridMap("corner.img", ARGBFrame(300, 300, colour));
  MapBuffer& b = map->buffer;
  float alone[4] = {}, held[4] = {}, t[4];
  std::uint32_t seed = 5;
  SampleMapColor(&b, alone, 1, 128, 172, 16, 16, &seed);
  PageSet set{};
  for (int x : {10, 140, 270}) ASSERT_TRUE(GetMapColor(&b, x, 10, t, &set));  // three pages of the bottom row
  seed = 5;
  SampleMapColor(&b, held, 1, 128, 172, 16, 16, &seed, 1, &set);
  EXPECT_EQ(Bits(held, 4), Bits(alone, 4));
  EXPECT_NE(set.entries[3], nullptr) << "the last place took one of the grid's pages";
  ReleasePageSet(&set);
  for (int tile = 0; tile < 9; ++tile) EXPECT_EQ(PageReadHolds(&b.pages[0][tile]), 0) << tile;
}

TEST_F(MapPageSetsTest, TheFirstFourPagesStayHeldAndAFifthIsReleasedAtOnce) {
  // 640 x 1 at 32 bits: five tiles of 128 columns side by side.
  TextureMapRec* map = GridMap("wide.img", RGBFrame(640, 1, 3));
  CachePageEntry* pages = map->buffer.pages[0];
  ASSERT_NE(pages, nullptr);
  PageSet set{};
  float out[4];
  for (int tile = 0; tile < 5; ++tile) {
    ASSERT_TRUE(GetMapAlphaColor(&map->buffer, 128 * tile + 1, 0, out, &set));
    ASSERT_TRUE(GetMapAlphaColor(&map->buffer, 128 * tile + 2, 0, out, &set)) << "a held page serves again";
  }
  EXPECT_EQ(set.fetches, 10u);
  for (int tile = 0; tile < 4; ++tile) {
    EXPECT_EQ(set.entries[tile], &pages[tile]);
    EXPECT_EQ(PageReadHolds(&pages[tile]), 1) << "tile " << tile << " held once";
  }
  EXPECT_EQ(PageReadHolds(&pages[4]), 0) << "the fifth page is not held";
  ReleasePageSet(&set);
  for (int tile = 0; tile < 5; ++tile) EXPECT_EQ(PageReadHolds(&pages[tile]), 0) << tile;
  EXPECT_EQ(set.entries[0], nullptr);
}

// Box footprints read each texel from its own page: inside one page away
// from the image's corner, across tile edges and corners (up to four pages,
// all held), and over nine
// pages (the fifth and later read with a lock of their own), returning to
// a page after reading others on every row.
TEST_F(MapPageSetsTest, FootprintsOverManyPagesReadEveryTexelFromItsOwnPage) {
  // 300 x 300 at 32 bits: 3 x 3 tiles of 128 x 128; no two texels of the
  // window alike.
  auto colour = [](int x, int y) -> std::array<std::uint8_t, 4> {
    return {255, std::uint8_t(x % 251), std::uint8_t(y % 241), std::uint8_t((x * 7 + y * 3) % 256)};
  };
  TextureMapRec* map = GridMap("pages.img", ARGBFrame(300, 300, colour));
  MapBuffer& b = map->buffer;
  b.blurSamples = 0;  // the box for any footprint
  struct Case {
    const char* name;
    int x0, y0, side;  // the texels x0 .. x0 + side - 1, likewise in y
  } cases[] = {
      {"inside one page", 140, 150, 8},
      {"inside the last page", 260, 5, 6},
      {"over a tile corner", 126, 126, 4},
      {"over a vertical tile edge", 120, 20, 16},
      {"over all nine tiles", 20, 20, 260},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double want[3] = {0, 0, 0};
    for (int y = c.y0; y < c.y0 + c.side; ++y)
      for (int x = c.x0; x < c.x0 + c.side; ++x)
        for (int k = 0; k < 3; ++k) want[k] += ByteToUnitTable[colour(x, y)[1 + k]];
    std::uint32_t seed = 1;
    float out[4] = {};
    // A footprint from x0 to x0 + side: its last column and row weigh 0.
    const float centre[2] = {c.x0 + c.side / 2.0f, c.y0 + c.side / 2.0f};
    SampleMapColor(&b, out, 1, centre[0], centre[1], float(c.side), float(c.side), &seed);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[1 + k], want[k] / (c.side * c.side), 1e-5) << k;
    EXPECT_NEAR(out[0], 1, 1e-6);
    for (int tile = 0; tile < 9; ++tile) EXPECT_EQ(PageReadHolds(&b.pages[0][tile]), 0) << tile;
  }
}

TEST_F(MapPageSetsTest, FiltersHoldNoPageAfterTheyReturn) {
  TextureMapRec* map = GridMap("wide2.img", RGBFrame(640, 1, 3));
  std::uint32_t seed = 1;
  float out[4];
  SampleMapColor(&map->buffer, out, 1, 320, 0.5f, 640, 1, &seed);  // the grid, over all five tiles
  SampleMapColor(&map->buffer, out, 1, 128, 0.5f, 2, 1, &seed);    // the box, over two
  for (int tile = 0; tile < 5; ++tile) EXPECT_EQ(PageReadHolds(&map->buffer.pages[0][tile]), 0) << tile;

  // In an evaluator's set, the filters' pages stay held, once each, until
  // the evaluator releases it, however often its filters read them.
  PageSet set{};
  for (int k = 0; k < 3; ++k) {
    SampleMapColor(&map->buffer, out, 1, 128, 0.5f, 2, 1, &seed, 1, &set);
    float alpha = 0, weight = 1;
    SampleMapAlpha(&map->buffer, &alpha, &weight, 129, 0.5f, 2, 1, &seed, &set);
  }
  for (int tile : {0, 1}) EXPECT_EQ(PageReadHolds(&map->buffer.pages[0][tile]), 1) << tile;
  EXPECT_EQ(set.entries[2], nullptr);
  ReleasePageSet(&set);
  for (int tile : {0, 1}) EXPECT_EQ(PageReadHolds(&map->buffer.pages[0][tile]), 0) << tile;
}

// A sample's maps of one image (a colour and a bump map of one picture)
// read through one shared set: its page is locked once for both.  A map of
// another image, or a full set, starts it afresh, and nothing stays held
// once it is let go.
TEST_F(MapPageSetsTest, MapsOfOneImageShareTheirPagesAndOthersStartAfresh) {
  TextureMapRec* wide = GridMap("wide3.img", RGBFrame(640, 1, 3));  // five tiles side by side
  TextureMapRec* other = Checker(8, 8);
  const MapBuffer colour = wide->buffer, bump = wide->buffer;
  CachePageEntry* pages = wide->buffer.pages[0];
  auto holds = [&](int tile) { return PageReadHolds(&pages[tile]); };
  SharedMapPages shared;
  float out[4], weight = 1;
  std::uint32_t seed = 1;
  PageSet* set = shared.For(&colour);
  SampleMapColor(&colour, out, 1, 10, 0.5f, 1, 1, &seed, 1, set);
  ASSERT_EQ(shared.For(&bump), set);
  const float centres[][2] = {{9, 0.5f}, {11, 0.5f}};
  float heights[2];
  MapHeights(wide, centres, 2, 1, 1, 1, &seed, heights, set);
  EXPECT_EQ(holds(0), 1) << "both maps' reads took one lock";
  EXPECT_EQ(set->entries[1], nullptr);

  shared.For(&other->buffer);
  EXPECT_EQ(holds(0), 0) << "another image lets the set go";
  EXPECT_EQ(set->entries[0], nullptr);

  // Four tiles fill the set: the next operation finds it empty.
  set = shared.For(&colour);
  for (int tile = 0; tile < 4; ++tile) SampleMapAlpha(&colour, out, &weight, 128 * tile + 10, 0.5f, 1, 1, &seed, set);
  for (int tile = 0; tile < 4; ++tile) EXPECT_EQ(holds(tile), 1) << tile;
  shared.For(&bump);
  for (int tile = 0; tile < 4; ++tile) EXPECT_EQ(holds(tile), 0) << tile;

  SampleMapColor(&bump, out, 1, 10, 0.5f, 1, 1, &seed, 1, shared.For(&bump));
  EXPECT_EQ(holds(0), 1);
  shared.Release();
  EXPECT_EQ(holds(0), 0);
}

// Every operation of a map whose sample shares a set reads through that set:
// one with a set of its own would hold its pages on top of the shared ones,
// past the pages per thread the cache's pool is sized for, and threads that
// each hold their share can then wait on one another for a free page.
TEST_F(MapPageSetsTest, AMapsOperationsReadThroughTheSamplesSharedSet) {
  TextureMapRec* wide = GridMap("wide5.img", RGBFrame(640, 1, 3));  // five tiles side by side
  CachePageEntry* pages = wide->buffer.pages[0];
  MapThreadState state{};
  GroupAttributes attributes{};
  wide->threadStates = &state;
  wide->opacity = 1, wide->minBlur = 1, wide->flags |= kMapNoDepthRange;
  for (int k = 0; k < 4; ++k) wide->transform[5 * k] = 1;
  wide->scaleU = wide->scaleV = wide->scaleW = 1;
  struct Case {
    const char* name;
    std::uint32_t shaderMode, modeHigh;
    float clipThreshold;
    std::function<void(ShaderVarsRec&)> run;
  };
  const auto texture = [](ShaderVarsRec& v) { CalcTexture(&v, false, false, nullptr); };
  const auto bump = [](ShaderVarsRec& v) {
    float n[3] = {0, 0, -1};
    CalcBumpRGB(&v, &n[0], &n[1], &n[2]);
  };
  const Case cases[] = {
      {"clip on colour", 3, 0, 0.5f, texture},
      {"clip on alpha", 3 | (1u << 14), 0, 0.5f, texture},
      {"RGB bump", 27, 0, 0, bump},
      {"RGB bump by alpha", 27 | (1u << 14), 0, 0, bump},
      {"attribute colour", 10, 1, 0, [](ShaderVarsRec& v) { AlphaTexture(&v, true, 1); }},
      {"attribute alpha and colour", 10, 4, 0, [](ShaderVarsRec& v) { AlphaTexture(&v, true, 1); }},
      {"attribute alpha", 10, 5, 0, [](ShaderVarsRec& v) { AlphaTexture(&v, false, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wide->shaderMode = c.shaderMode, wide->modeHigh = c.modeHigh, wide->clipThreshold = c.clipThreshold;
    // What the sample shows: bit for bit the same through either set.
    auto sample = [&](PageSet* pages) {
      ShaderVarsRec v{};
      attributes = GroupAttributes{};
      v.attributes = &attributes, v.currentMap = wide, v.mapExposure = 1, v.mapPages = pages;
      v.opacity = 1, v.normal[2] = -1, v.facetNormal[2] = -1, v.view[2] = -1;
      ResetReactive(&v);
      state.flags = kMapCoversFacet, state.weight = 1;
      state.u = 138.3f, state.v = 0.5f, state.w = 0.5f, state.sw = state.sh = 1.5f;
      c.run(v);
      return Bits(&v.opacity, 1) + Bits(&v.mapAlpha, 1) + Bits(v.mapColour, 3) + Bits(v.normal, 3) +
             Bits(attributes.word, 3);
    };
    const std::string alone = sample(nullptr);
    SharedMapPages shared;
    PageSet* set = shared.For(&wide->buffer);
    float out[4];
    std::uint32_t seed = 1;
    SampleMapColor(&wide->buffer, out, 1, 10, 0.5f, 1, 1, &seed, 1, set);  // an earlier map's read
    EXPECT_EQ(sample(shared.For(&wide->buffer)), alone);
    EXPECT_EQ(set->entries[1], &pages[1]) << "the second tile went into the shared set";
    EXPECT_EQ(PageReadHolds(&pages[1]), 1);
    shared.Release();
    for (int tile = 0; tile < 5; ++tile) EXPECT_EQ(PageReadHolds(&pages[tile]), 0) << tile;
  }
  wide->threadStates = nullptr;
}

TEST_F(MapPageSetsTest, FootprintsOverACheckerGiveItsTexelsAndTheirMean) {
  TextureMapRec* map = Checker(8, 8);
  std::uint32_t seed = 5;
  float out[4] = {};
  SampleMapColor(&map->buffer, out, 0.5f, 1.5f, 3.5f, 0.5f, 0.5f, &seed);  // texel (1, 3): black
  EXPECT_EQ(Byte(out[1]), 0);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  SampleMapColor(&map->buffer, out, 1, 1.5f, 1.5f, 0.5f, 0.5f, &seed);  // texel (1, 1): black
  EXPECT_EQ(Byte(out[1]), 0);
  SampleMapColor(&map->buffer, out, 1, 2.5f, 1.5f, 0.5f, 0.5f, &seed);  // (2, 1): white
  EXPECT_EQ(Byte(out[1]), 255);
  EXPECT_EQ(seed, 5u) << "the box regime leaves the seed";
  // 2 x 2 texels: two black, two white.
  SampleMapColor(&map->buffer, out, 1, 4, 4, 2, 2, &seed);
  for (int k = 1; k < 4; ++k) EXPECT_NEAR(out[k], 0.5f, 1e-6) << k;
  EXPECT_FLOAT_EQ(out[0], 1);
}

TEST_F(MapPageSetsTest, LargeFootprintsTakeTheMapsGridAndRepeatFromTheSeed) {
  TextureMapRec* map = Checker(8, 8);
  map->buffer.repeatU = map->buffer.repeatV = 2;
  auto sample = [&](std::uint32_t seed) {
    float out[4] = {};
    SampleMapColor(&map->buffer, out, 1, 4, 4, 7, 7, &seed);  // 49 > 37.5
    return std::vector<float>{out[0], out[1], float(seed)};
  };
  EXPECT_EQ(sample(77), sample(77));
  EXPECT_NE(sample(77)[2], 77) << "the seed advanced";
  // A grid point reads one whole texel: the mean is a count of white texels
  // over the 25 points.
  const float grey = sample(77)[1] * 25;
  EXPECT_NEAR(grey, std::round(grey), 1e-4);
  EXPECT_FLOAT_EQ(sample(77)[0], 1) << "all 25 points are on a repeating map";
}

TEST_F(MapPageSetsTest, TheMaskedColourWeighsTexelsByAlpha) {
  // White texels at alpha 0: only the black ones count.
  TextureMapRec* map = Checker(8, 8, 0);
  std::uint32_t seed = 1;
  float out[4] = {};
  SampleMapMaskColor(&map->buffer, out, 1, 4, 4, 2, 2, &seed);
  EXPECT_EQ(Byte(out[1]), 0) << "the colour of the opaque half";
  EXPECT_FLOAT_EQ(out[0], 0.5f) << "alpha-weighted share";
  SampleMapColor(&map->buffer, out, 1, 4, 4, 2, 2, &seed);
  EXPECT_NEAR(out[1], 0.5f, 1e-6) << "the plain colour counts both";
  // One texel: its alpha times the weight.
  SampleMapMaskColor(&map->buffer, out, 0.8f, 2.5f, 1.5f, 0.5f, 0.5f, &seed);
  EXPECT_FLOAT_EQ(out[0], 0);
  SampleMapMaskColor(&map->buffer, out, 0.8f, 1.5f, 1.5f, 0.5f, 0.5f, &seed);
  EXPECT_FLOAT_EQ(out[0], 0.8f);
}

TEST_F(MapPageSetsTest, CoverageCountsTheFootprintOnTheMap) {
  TextureMapRec* map = Checker(8, 8);
  MapBuffer& b = map->buffer;
  std::uint32_t seed = 3;
  struct Case {
    const char* name;
    std::int32_t modeU, modeV;
    float u, v, sw, sh, share;
  } cases[] = {
      {"inside", 0, 0, 4, 4, 2, 2, 1},
      {"half over the right edge", 0, 0, 8, 4, 2, 2, 0.5f},
      {"wholly outside", 0, 0, 20, 4, 2, 2, 0},
      {"outside but repeated", 2, 1, 20, -30, 2, 2, 1},
      {"outside in v only, u repeats", 2, 0, 20, -30, 2, 2, 0},
      {"one texel outside", 0, 0, -0.5f, 4.5f, 0.5f, 0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.repeatU = c.modeU, b.repeatV = c.modeV;
    float value = -1;
    SampleMapValue(&b, &value, 0.5f, c.u, c.v, c.sw, c.sh, &seed);
    EXPECT_FLOAT_EQ(value, 0.5f * c.share);
  }
}

TEST_F(MapPageSetsTest, TheBackgroundShowsThroughTransparentTexels) {
  TextureMapRec* map = Checker(8, 8, 0);
  MapBuffer& b = map->buffer;
  b.backColour[1] = 1, b.backColour[2] = 0, b.backColour[3] = 0;  // red
  std::uint32_t seed = 1;
  float out[4] = {0, 0, 0, 1};  // what missing texels count as: blue
  SampleMapBackColor(&b, out, 2.5f, 1.5f, 0.5f, 0.5f, &seed);  // a white texel of alpha 0
  EXPECT_EQ(Byte(out[1]), 255);
  EXPECT_EQ(Byte(out[2]), 0);
  float half[4] = {0, 0, 0, 1};
  SampleMapBackColor(&b, half, 8, 4.5f, 2, 0.5f, &seed);  // half on texels (7, 4) white and nothing
  EXPECT_NEAR(half[1], 0.5f, 1e-6) << "the background of the transparent texel";
  EXPECT_NEAR(half[3], 0.5f, 1e-6) << "the preset of the missing one";
  b.noAlpha = 1;
  SampleMapBackColor(&b, out, 2.5f, 1.5f, 0.5f, 0.5f, &seed);
  EXPECT_EQ(Byte(out[2]), 255) << "an opaque map keeps its colour";
}

TEST_F(MapPageSetsTest, CompositingPutsTheFilteredMapOverTheDestination) {
  TextureMapRec* map = Checker(8, 8);
  MapBuffer& b = map->buffer;
  std::uint32_t seed = 1;
  struct Case {
    const char* name;
    float weight, dest[4], want[4];
  } cases[] = {
      // A white texel at 0.75 over grey at 0.5: alpha 1, c = 0.75 + 0.2 x 0.25.
      {"over a part", 0.75f, {0.5f, 0.2f, 0.2f, 0.2f}, {1, 0.8f, 0.8f, 0.8f}},
      {"a thin one", 0.25f, {0.5f, 0, 0, 0}, {0.75f, 1.0f / 3, 1.0f / 3, 1.0f / 3}},
      {"over nothing", 0.3f, {0, 0.9f, 0, 0}, {0.3f, 1, 1, 1}},
      {"nothing over", 0, {0.4f, 0.1f, 0.2f, 0.3f}, {0.4f, 0.1f, 0.2f, 0.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float dest[4];
    std::copy(c.dest, c.dest + 4, dest);
    CalcMapCompColor(&b, dest, 2.5f, 1.5f, 0.5f, 0.5f, c.weight, &seed);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(dest[k], c.want[k], 1e-6) << k;
  }
}

}  // namespace
