// Clip maps: the share of a footprint a map keeps, with grid points off the
// map counting as the share that came in, and the keep test of one point,
// by alpha or by luminance, nearest or interpolated.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "cache_fixture.h"
#include "renderer/Source/MapClip.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"

namespace {

constexpr std::uint32_t kAlphaMode = 1u << 13;

using Texel = std::array<std::uint8_t, 4>;

class MapClipTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
  }
  // GridMap's map with a state for one thread.
  TextureMapRec* Map(const std::string& name, const OwnFrame& f) {
    TextureMapRec* map = GridMap(name, f);
    map->threadStates = static_cast<MapThreadState*>(AllocateMemoryBlock(sizeof(MapThreadState)));
    *map->threadStates = MapThreadState{};
    return map;
  }
};

// Footprints in the interpolated mode (a grid without jitter, 5 x 1 texels
// so that the points sit on texel columns): below-threshold points count 0,
// points whose cell has no texel count the incoming share, and a footprint
// wholly off the map leaves the share as it came.  A missing texel of a
// cell counts 0 for alpha but the incoming share for luminance.
TEST_F(MapClipTest, AFootprintKeepsTheShareOfItsPointsAboveTheThreshold) {
  // Columns 0 and 1 transparent and black, 2 to 4 opaque and white.
  MapBuffer& stripes = Map("stripes.img", ARGBFrame(5, 5, [](int x, int) -> Texel {
                         const std::uint8_t c = x < 2 ? 0 : 255;
                         return {c, c, c, c};
                       }))->buffer;
  // Transparent and black everywhere.
  MapBuffer& clear = Map("clear.img", ARGBFrame(5, 5, [](int, int) -> Texel { return {0, 0, 0, 0}; }))->buffer;
  struct Case {
    const char* name;
    MapBuffer* map;
    bool alpha;
    float u, incoming, kept;
  } cases[] = {
      {"10 of 25 points below, by alpha", &stripes, true, 2.5f, 1, 0.6f},
      {"10 of 25 points below, by luminance", &stripes, false, 2.5f, 1, 0.6f},
      {"two columns off the map, by alpha", &clear, true, -0.5f, 1, 0.4f},
      {"two columns off the map, half a share coming in", &clear, true, -0.5f, 0.5f, 0.2f},
      {"a column whose cell misses a texel, by luminance", &clear, false, -0.5f, 1, 0.6f},
      {"wholly off the map", &clear, true, -10, 0.7f, 0.7f},
      {"wholly off the map, by luminance", &clear, false, 20, 0.3f, 0.3f},
  };
  for (const Case& c : cases) {
    c.map->interpolate = 1;
    float kept = c.incoming;
    std::uint32_t seed = 7;
    (c.alpha ? CalcMapClip : CalcMapClipColor)(c.map, 0.5f, &kept, c.u, 2.5f, 5, 1, &seed, nullptr);
    EXPECT_NEAR(kept, c.kept, 1e-5) << c.name;
  }
}

// In the point mode (the jittered grid), an opaque map keeps the whole
// footprint and a transparent one none of it.
TEST_F(MapClipTest, AnOpaqueMapKeepsEveryPointOfTheJitteredGrid) {
  MapBuffer& opaque = Map("opaque.img", ARGBFrame(5, 5, [](int, int) -> Texel { return {255, 9, 9, 9}; }))->buffer;
  MapBuffer& clear = Map("clear.img", ARGBFrame(5, 5, [](int, int) -> Texel { return {0, 255, 255, 255}; }))->buffer;
  for (std::uint8_t interpolate : {0, 1}) {
    float kept = 1;
    std::uint32_t seed = 11;
    opaque.interpolate = clear.interpolate = interpolate;  // footprints of 3 x 3 texels take the grid either way
    CalcMapClip(&opaque, 0.5f, &kept, 2.5f, 2.5f, 3, 3, &seed);
    EXPECT_NEAR(kept, 1, 1e-5);
    CalcMapClip(&clear, 0.5f, &kept, 2.5f, 2.5f, 3, 3, &seed);
    EXPECT_EQ(kept, 0);
  }
}

// The keep test of one point on a 2 x 1 map whose left texel is clear and
// white and whose right one is opaque and black, threshold 0.5: alpha and
// luminance disagree, the interpolated value follows the nearer texel, and
// a point off the map is kept.
TEST_F(MapClipTest, APointIsKeptByItsTexelsValueAndOffTheMap) {
  TextureMapRec* map = Map("pair.img", ARGBFrame(2, 1, [](int x, int) -> Texel {
                             return x == 0 ? Texel{0, 255, 255, 255} : Texel{255, 0, 0, 0};
                           }));
  map->clipThreshold = 0.5f;
  struct Case {
    bool alpha, interpolate;
    float u;
    bool kept;
  } cases[] = {
      {true, false, 0.4f, false}, {true, false, 0.6f, true},  {true, false, -3, true},
      {true, true, 0.4f, false},  {true, true, 0.6f, true},   {true, true, -3, true},
      {false, false, 0.4f, true}, {false, false, 0.6f, false}, {false, false, 7, true},
      {false, true, 0.4f, true},  {false, true, 0.6f, false},  {false, true, 7, true},
  };
  for (const Case& c : cases) {
    map->shaderMode = 3 | (c.alpha ? kAlphaMode : 0);
    map->buffer.interpolate = c.interpolate;
    MapThreadState& state = map->threadStates[0];
    state.flags = kMapCoversFacet | kMapTwoTangents;  // the coordinates are given
    state.u = c.u, state.v = 0, state.w = 0;
    EXPECT_EQ(CalcClipShadow(map, 0), c.kept)
        << (c.alpha ? "alpha" : "luminance") << (c.interpolate ? ", interpolated" : ", nearest") << " at u = " << c.u;
  }
}

}  // namespace
