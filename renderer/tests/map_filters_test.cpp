// Maps seen through a footprint and looked up by direction: the box filter's
// texel shares, the jittered grid of large footprints, cube faces read
// across their edges, and the look-ups of reflection and environment maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapGrid.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/ReflectionLookup.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"

namespace {

std::uint32_t Advance(std::uint32_t s) { return s * 1103515245u + 12345u; }
int Byte(float c) { return int(std::lround(c * 255)); }

class MapFiltersTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
  }
  // A loaded w x h map of RGBFrame's pixels: red the tag, green x, blue the
  // row from the top; no edge repetition.
  TextureMapRec* Map(const std::string& name, std::int16_t w, std::int16_t h, std::uint8_t tag,
                     std::uint32_t projection = 0) {
    TextureMapRec* map = GridMap(name, RGBFrame(w, h, tag), projection);
    for (int k = 0; k < 4; ++k) map->transform[5 * k] = 1;
    map->offsetU = map->offsetV = 0, map->scaleU = map->scaleV = 1;
    map->minBlur = 0;
    return map;
  }
  // A cube of six 2 x 2 faces, face f's red 10 (f + 1).
  MapBuffer Cube(std::int16_t size = 2) {
    MapBuffer cube{};
    for (int f = 0; f < 6; ++f) {
      TextureMapRec* face = Map("face" + std::to_string(f) + "-" + std::to_string(size) + ".img", size, size,
                                std::uint8_t(10 * (f + 1)), 4);
      if (f == 0) cube = face->buffer;
      cube.pages[f] = face->buffer.pages[0];
    }
    cube.faceCount = 6;
    return cube;
  }
};

TEST_F(MapFiltersTest, TheBoxWeighsTexelsByTheirShareOfTheFootprint) {
  TextureMapRec* map = Map("grid.img", 4, 3, 100);
  struct Case {
    const char* name;
    float u, v, sw, sh;
    int green;    // x 255; -1: not looked at
    float share;  // of the weight 0.8
  } cases[] = {
      {"inside one texel", 2.5f, 1.5f, 0.5f, 0.5f, 2, 1},
      {"half each of two texels", 2.0f, 1.5f, 1.0f, 0.5f, -1, 1},
      {"over the right edge", 4.0f, 1.5f, 1.0f, 0.5f, 3, 0.5f},
      {"a quarter of a corner", 0.0f, 0.0f, 1.0f, 1.0f, 0, 0.25f},
      {"wholly outside", 10.0f, 1.5f, 1.0f, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float out[4] = {9, 9, 9, 9};
    std::uint32_t seed = 7;
    SampleMapColor(&map->buffer, out, 0.8f, c.u, c.v, c.sw, c.sh, &seed);
    EXPECT_EQ(seed, 7u);
    EXPECT_NEAR(out[0], 0.8f * c.share, 1e-6f);
    if (c.green >= 0) EXPECT_EQ(Byte(out[2]), c.green);
    if (c.share > 0) EXPECT_EQ(Byte(out[1]), 100);
  }
  // Two texels, half each: the mean of green 1 and 2.
  float out[4];
  std::uint32_t seed = 0;
  SampleMapColor(&map->buffer, out, 1, 2.0f, 1.5f, 1.0f, 0.5f, &seed);
  EXPECT_NEAR(out[2] * 255, 1.5f, 1e-4f);
  // Rows: v = 0 is the bottom row, the image's third.
  SampleMapColor(&map->buffer, out, 1, 0.5f, 0.5f, 0.2f, 0.2f, &seed);
  EXPECT_EQ(Byte(out[3]), 2);

  // The in/out weights take the covered share; nothing covered leaves 0.
  // The texels' alpha was made from their colour: red 100 is the brightest.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float weight = 0.8f, alpha = 9, colour[4] = {9, 9, 9, 9};
    SampleMapAlphaColor(&map->buffer, colour, &weight, c.u, c.v, c.sw, c.sh, &seed);
    EXPECT_NEAR(weight, 0.8f * c.share, 1e-6f);
    if (c.share > 0) EXPECT_EQ(Byte(colour[0]), 100);
    weight = 0.8f;
    SampleMapAlpha(&map->buffer, &alpha, &weight, c.u, c.v, c.sw, c.sh, &seed);
    EXPECT_NEAR(weight, 0.8f * c.share, 1e-6f);
    if (c.share > 0) EXPECT_EQ(Byte(alpha), 100);
  }
}

// The box's texel span takes its floors two at a time: each lane is the
// clamped floor, whole and fractional, either side of zero and past the
// bounds.
TEST(TexelFloors, AreTheClampedFloorsOfBothLanes) {
  const double k = kLastTexelIndex;
  const double values[] = {0.0, -0.0, 0.25, 2.5, 3.0, -0.5, -1.0, -1.5, -2.75, 1e-300, -1e-300,
                           k - 0.5, k + 0.5, -k + 0.5, -k - 0.5, 1e12, -1e12, 4503599627370497.0};
  for (double lo : values) {
    for (double hi : values) {
      SCOPED_TRACE(testing::Message() << lo << ", " << hi);
      const __m128d f = TexelFloors(_mm_set_pd(hi, lo));
      EXPECT_EQ(_mm_cvtsd_f64(f), std::clamp(std::floor(lo), -k, k));
      EXPECT_EQ(_mm_cvtsd_f64(_mm_unpackhi_pd(f, f)), std::clamp(std::floor(hi), -k, k));
    }
  }
}

// An HDR map's options bend the filtered colour through their curve; a single
// texel is returned as read.
TEST_F(MapFiltersTest, FilteredColoursOfAnHDRMapTakeItsCurve) {
  TextureMapRec* map = Map("hdr.img", 4, 3, 100);
  HDROptions options{2, 0, 1, 1e4f, 0, 1, 0.5f, 0.25f, 2};
  struct Case {
    const char* name;
    float u, v, sw, sh;
    bool bent;
  } cases[] = {
      {"half each of two texels", 2.0f, 1.5f, 1.0f, 0.5f, true},
      {"the jittered grid", 2.0f, 1.5f, 6.0f, 7.0f, true},
      {"inside one texel", 2.5f, 1.5f, 0.5f, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float plain[4], bent[4], weight = 1;
    std::uint32_t seed = 5;
    map->buffer.hdri = nullptr;
    SampleMapColor(&map->buffer, plain, 1, c.u, c.v, c.sw, c.sh, &seed);
    seed = 5;
    map->buffer.hdri = &options;
    SampleMapColor(&map->buffer, bent, 1, c.u, c.v, c.sw, c.sh, &seed);
    const float red = plain[1];
    if (c.bent) ModulateHDRI(&options, &plain[1], &plain[2], &plain[3], 1.0f);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(bent[k], plain[k]) << k;
    // Red 100 lies below the knee: the curve moves it.
    if (c.bent) EXPECT_LT(plain[1], red - 0.01f);
    seed = 5;
    SampleMapAlphaColor(&map->buffer, bent, &weight, c.u, c.v, c.sw, c.sh, &seed);
    if (c.bent) EXPECT_FLOAT_EQ(bent[1], plain[1]);
  }
  map->buffer.hdri = nullptr;
}

TEST_F(MapFiltersTest, LargeFootprintsTakeTheJitteredGrid) {
  TextureMapRec* map = Map("flat.img", 4, 3, 100);
  map->buffer.repeatU = map->buffer.repeatV = 2;
  struct Case {
    const char* name;
    float sw, sh;
    bool grid;
  } cases[] = {
      {"6 x 7 is past the reach of 37.5", 6, 7, true},
      {"5 x 7 is within it", 5, 7, false},
      // Thin: a small area over a great many texels.
      {"a long thin footprint", 1e6f, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t seed = 1234;
    float out[4] = {0, 0, 0, 0}, weight = 1;
    SampleMapAlphaColor(&map->buffer, out, &weight, 2, 1.5f, c.sw, c.sh, &seed);
    EXPECT_EQ(seed, c.grid ? Advance(Advance(1234)) : 1234u);
    EXPECT_NEAR(weight, 1, 1e-5f);  // the map repeats: everything is covered
    EXPECT_EQ(Byte(out[1]), 100);
  }
  // A damaged record's sample count is held to a grid of 64 x 64.
  map->buffer.blurSamples = 65535;
  std::uint32_t many = 3;
  float weight = 1, colour[4] = {0, 0, 0, 0};
  SampleMapAlphaColor(&map->buffer, colour, &weight, 2, 1.5f, 1000, 1000, &many);
  EXPECT_NEAR(weight, 1, 1e-5f);
  EXPECT_EQ(Byte(colour[1]), 100);
  map->buffer.blurSamples = 5;

  // Without repetition a grid over the map's corner covers about a quarter.
  map->buffer.repeatU = map->buffer.repeatV = 0;
  std::uint32_t seed = 99;
  float out[4] = {0, 0, 0, 0};
  SampleMapColor(&map->buffer, out, 1, 0, 0, 7, 7, &seed);
  EXPECT_GT(out[0], 0.1f);
  EXPECT_LT(out[0], 0.4f);
  EXPECT_EQ(Byte(out[1]), 100);
}

TEST_F(MapFiltersTest, CubeFacesAreReadAcrossTheirEdges) {
  const MapBuffer cube = Cube();
  struct Case {
    std::int32_t face;
    std::int64_t x, y;
    bool valid;
    std::int32_t toFace;
    std::int64_t toX, toRow;  // the row as stored, from the top
  } cases[] = {
      {0, 1, 0, true, 0, 1, 1},    // inside: only the row turns over
      {0, -1, 0, true, 3, 1, 1},   // face 0's left edge is face 3's right
      {4, 0, 2, true, 0, 1, 0},    // face 4 above its edge: face 0, x mirrored
      {1, 0, -1, true, 5, 0, 0},
      {0, -1, -1, false, 0, 0, 0},  // x crosses first, then y lies outside face 3
      {2, -3, 0, false, 0, 0, 0},   // too far for one crossing
      {7, -1, 0, false, 0, 0, 0},   // no such face
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "face " << c.face << " at " << c.x << ", " << c.y);
    std::int64_t x = c.x, y = c.y;
    std::int32_t face = c.face;
    ASSERT_EQ(CheckMapPos(&cube, x, y, face), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(face, c.toFace);
    EXPECT_EQ(x, c.toX);
    EXPECT_EQ(y, c.toRow);
  }
  float texel[4] = {0, 0, 0, 0};
  ASSERT_TRUE(GetMapCubicColor(&cube, -1, 0, 0, texel));
  EXPECT_EQ(Byte(texel[1]), 40);
  EXPECT_FALSE(GetMapCubicColor(&cube, 0, 0, 6, texel));

  // A footprint over face 0's left edge: half face 3, half face 0.
  float out[4] = {1, 0, 0, 0};
  std::uint32_t seed = 0;
  CalcMapCubicColor(&cube, 0, out, 0, 0.5f, 1, 0.5f, &seed);
  EXPECT_NEAR(out[1] * 255, 25, 1e-3f);
  EXPECT_EQ(out[0], 1);
  // Beyond every face the preset colour stays.
  float preset[4] = {1, 0.5f, 0.5f, 0.5f};
  CalcMapCubicColor(&cube, 0, preset, -5, -5, 0.5f, 0.5f, &seed);
  EXPECT_EQ(preset[1], 0.5f);
}

// Every edge of every face of a 3 x 3 cube, one texel beyond it, lands on
// the neighbour's texel that the crossing table names (map y upward), and
// reads that texel; a corner outside in x and y crosses in x and then lies
// outside the new face.
TEST_F(MapFiltersTest, EachFaceEdgeCrossesOntoItsNeighbour) {
  const MapBuffer cube = Cube(3);
  struct Case {
    std::int32_t face;
    std::int64_t x, y;
    std::int32_t toFace;
    std::int64_t toX, toY;
  } cases[] = {
      {0, -1, 0, 3, 2, 0}, {0, 3, 0, 2, 0, 0}, {0, 0, -1, 5, 2, 0}, {0, 0, 3, 4, 2, 2},
      {1, -1, 0, 2, 2, 0}, {1, 3, 0, 3, 0, 0}, {1, 0, -1, 5, 0, 2}, {1, 0, 3, 4, 0, 0},
      {2, -1, 0, 0, 2, 0}, {2, 3, 0, 1, 0, 0}, {2, 2, -1, 5, 0, 2}, {2, 0, 3, 4, 0, 2},
      {3, -1, 0, 1, 2, 0}, {3, 3, 0, 0, 0, 0}, {3, 0, -1, 5, 2, 2}, {3, 0, 3, 4, 2, 0},
      {4, -1, 0, 2, 2, 2}, {4, 3, 0, 3, 0, 2}, {4, 0, -1, 1, 0, 2}, {4, 0, 3, 0, 2, 2},
      {5, -1, 1, 2, 1, 0}, {5, 3, 0, 3, 2, 0}, {5, 0, -1, 0, 2, 0}, {5, 0, 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "face " << c.face << " at " << c.x << ", " << c.y);
    std::int64_t x = c.x, y = c.y;
    std::int32_t face = c.face;
    ASSERT_TRUE(CheckMapPos(&cube, x, y, face));
    EXPECT_EQ(face, c.toFace);
    EXPECT_EQ(x, c.toX);
    EXPECT_EQ(y, 2 - c.toY) << "the stored row counts from the top";
    float crossed[4] = {0, 0, 0, 0}, direct[4] = {0, 0, 0, 0};
    ASSERT_TRUE(GetMapCubicColor(&cube, c.x, c.y, c.face, crossed));
    ASSERT_TRUE(GetMapCubicColor(&cube, c.toX, c.toY, c.toFace, direct));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(crossed[k], direct[k]);
  }
  for (std::int32_t f = 0; f < 6; ++f)
    for (const auto& [x, y] : {std::pair{-1, -1}, std::pair{3, 3}, std::pair{-1, 3}, std::pair{3, -1}}) {
      std::int64_t X = x, Y = y;
      std::int32_t face = f;
      EXPECT_FALSE(CheckMapPos(&cube, X, Y, face)) << "face " << f << " at " << x << ", " << y;
    }
}

TEST_F(MapFiltersTest, RaysLookEnvironmentMapsUpByDirection) {
  // A sphere over a 4 x 3 image: a full turn across, the poles at the top
  // and bottom edges.
  TextureMapRec* sphere = Map("sky.img", 4, 3, 100, 3);
  sphere->offsetU = 2, sphere->scaleU = float(4 / (2 * std::numbers::pi));
  sphere->offsetV = 1.5f, sphere->scaleV = float(3 / std::numbers::pi);
  const float eye[3] = {0, 0, 0};
  struct Case {
    const char* name;
    std::uint32_t projection;
    float r[3];
    float alpha;  // for weight 0.5
    int green, blue;
  } cases[] = {
      {"straight ahead", 3, {0, 0, -1}, 0.5f, 2, 1},
      {"a quarter turn right", 3, {1, 0, 0}, 0.5f, 3, 1},
      {"30 degrees up", 3, {0, 0.5f, -0.8660254f}, 0.5f, 2, 0},
      {"the upper hemisphere of a probe", 7, {0, 0.5f, -0.8660254f}, 0.5f, 2, 0},
      {"below a probe's horizon: black", 7, {0, -0.5f, -0.8660254f}, 0.5f, 0, 0},
      {"a cylinder: v follows the height", 2, {0, 0.5f, -0.8660254f}, 0.5f, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sphere->projection = c.projection;
    float out[4] = {9, 9, 9, 9};
    std::uint32_t seed = 0;
    ASSERT_TRUE(ReflectionLookupRT(sphere, eye, c.r, 0.5f, &seed, out));
    EXPECT_EQ(out[0], c.alpha);
    EXPECT_EQ(Byte(out[1]), c.green || c.blue ? 100 : 0);
    EXPECT_EQ(Byte(out[2]), c.green);
    EXPECT_EQ(Byte(out[3]), c.blue);
  }
  // A screen-aligned map is never looked up by a ray.
  sphere->projection = 5;
  float out[4] = {9, 9, 9, 9};
  std::uint32_t seed = 0;
  const float ahead[3] = {0, 0, -1};
  EXPECT_FALSE(ReflectionLookupRT(sphere, eye, ahead, 1, &seed, out));

  // A cube map picks the face the direction points to most.
  TextureMapRec cube{};
  TextureMapRec* cubic = &cube;
  cubic->buffer = Cube();
  cubic->projection = 4;
  for (int k = 0; k < 4; ++k) cubic->transform[5 * k] = 1;
  cubic->offsetU = cubic->offsetV = 1, cubic->scaleU = cubic->scaleV = 1;
  struct Face {
    float r[3];
    int red;
  } faces[] = {{{0, 0, 1}, 20}, {{0, 0, -1}, 10}, {{-1, 0, 0.1f}, 30}, {{1, 0.2f, 0}, 40}, {{0, 1, 0}, 50},
               {{0.1f, -1, 0}, 60}};
  for (const Face& f : faces) {
    SCOPED_TRACE(f.red);
    float colour[4] = {0, 0, 0, 0};
    ASSERT_TRUE(ReflectionLookupRT(cubic, eye, f.r, 1, &seed, colour));
    EXPECT_EQ(Byte(colour[1]), f.red);
  }
  // A vertical cross has no lower half below its offset.
  cubic->projection = 9;
  cubic->offsetW = 0;
  float colour[4] = {0, 0, 0, 0};
  const float down[3] = {0.1f, -1, 0};
  ASSERT_TRUE(ReflectionLookupRT(cubic, eye, down, 1, &seed, colour));
  EXPECT_EQ(colour[1], 0);
  EXPECT_EQ(colour[0], 1);
}

TEST_F(MapFiltersTest, TheSkyTakesAMapsAlphaOrItsCoveredShare) {
  TextureMapRec* map = Map("flat.img", 4, 3, 100);
  // Coordinates are texels of the used rectangle: (2.5, 1.5) is texel (2, 1).
  float out[4] = {1, 0, 0, 0};
  std::uint32_t seed = 0;
  CalcMapSkyColorAlpha(map, out, 2.5f, 1.5f, 0.5f, 0.5f, &seed);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(Byte(out[2]), 2);
  EXPECT_EQ(Byte(out[3]), 1);
  // An alpha map gives its alpha as grey, the caller's alpha as weight.
  map->buffer.noAlpha = 0;
  map->shaderMode = 1u << 13;
  float grey[4] = {0.5f, 0, 0, 0};
  CalcMapSkyColorAlpha(map, grey, 2.5f, 1.5f, 0.5f, 0.5f, &seed);
  EXPECT_EQ(grey[0], 0.5f);
  EXPECT_EQ(grey[1], grey[3]);
  EXPECT_EQ(grey[2], grey[3]);
  // Outside the map nothing is covered.
  float none[4] = {1, 0, 0, 0};
  map->shaderMode = 0;
  CalcMapSkyColorAlpha(map, none, 20, 1.5f, 0.5f, 0.5f, &seed);
  EXPECT_EQ(none[0], 0);
}

}  // namespace

namespace {

TEST_F(MapFiltersTest, DamagedDirectionsAndMapsReadNothing) {
  TextureMapRec* map = Map("sky.img", 4, 3, 100, 3);
  const float eye[3] = {0, 0, 0};
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const float directions[][3] = {{nan, 0, -1}, {0, inf, 0}, {0, 0, 0}, {inf, -inf, nan}};
  for (const std::uint32_t projection : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 200u}) {
    map->projection = projection;
    for (const auto& r : directions) {
      SCOPED_TRACE(testing::Message() << "projection " << projection << " direction " << r[0] << " " << r[1] << " "
                                      << r[2]);
      float out[4] = {9, 9, 9, 9};
      std::uint32_t seed = 0;
      ASSERT_TRUE(ReflectionLookupRT(map, eye, r, 0.5f, &seed, out));
      // Black of the weight, or a texel of the map: never a value from nowhere.
      for (float c : out) EXPECT_TRUE(std::isfinite(c));
      EXPECT_LE(out[0], 0.5f);
    }
  }
  // Footprints that are not finite, or huge, cover nothing or stay bounded.
  float out[4] = {9, 9, 9, 9};
  std::uint32_t seed = 5;
  SampleMapColor(&map->buffer, out, 1, nan, 1, 1, 1, &seed);
  EXPECT_EQ(out[0], 0);
  SampleMapColor(&map->buffer, out, 1, 2, 1.5f, inf, 1, &seed);
  EXPECT_EQ(out[0], 0);
  SampleMapColor(&map->buffer, out, 1, 2, 1.5f, 1e30f, 1e30f, &seed);
  EXPECT_TRUE(std::isfinite(out[0]));
  // A cube with a face that was never loaded reads nothing there.
  MapBuffer cube = map->buffer;
  for (int f = 1; f < 6; ++f) cube.pages[f] = nullptr;
  float texel[4] = {7, 7, 7, 7};
  EXPECT_FALSE(GetMapCubicColor(&cube, 1, 1, 3, texel));
  EXPECT_EQ(texel[0], 7);
  // A used rectangle of no width has no texels.
  cube.useRect.right = cube.useRect.left;
  std::int64_t x = 0, y = 0;
  std::int32_t face = 0;
  EXPECT_FALSE(CheckMapPos(&cube, x, y, face));
}

}  // namespace
