// The caustics maps: the filter table, the probe's normalisation and the
// lookup through the cubes around a point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/CausticsGeometry.h"
#include "renderer/Source/RayTracer/CausticsManager.h"
#include "renderer/Source/RayTracer/CausticsMap.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer_fixture.h"

namespace {

// Checks photon maps without a scene: photons are stored at chosen points, built into a map and
// looked up again, so the expected values can be worked out by hand. SetUp builds the filter table
// that weights the photons, and its entries double as expected results. Fill takes a map through
// Init, Store and Build in that order, and At reads it back through Eval. Other tests call
// CCausticsManager::BuildProbe directly, with the cell sizes set by hand.
class CausticsMapTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    ASSERT_TRUE(InitFilter(-1.953));
    group_.attributes.word[65] = 1;  // refraction intensity, exponent and receive factor
    group_.attributes.word[67] = 1;
    group_.attributes.word[68] = 1;
  }
  void TearDown() override {
    FinishCaustics();
    RendererTest::TearDown();
  }
  // A kind-1 map of radius 1 normalised to 1 holding the photons of power 1.
  void Fill(CPhotonMap* map, std::initializer_list<std::initializer_list<double>> at, double radius = 1) {
    map->Init(&group_, 1, nullptr, radius);
    const float one[3] = {1, 1, 1};
    for (const auto& p : at) {
      const double q[3] = {p.begin()[0], p.begin()[1], p.begin()[2]};
      // A failed ASSERT returns from Fill only; the calling test carries on with a half-filled
      // map.
      ASSERT_TRUE(map->Store(q, one));
    }
    ASSERT_TRUE(map->Build());
    // Set by hand after Build, in place of a probe's result, so that with the group's factors at 1
    // a lookup returns the bare sum of filter weights.
    map->normalisation = 1;
  }
  // Returns the first channel, or -1 for a miss. That keeps a miss apart from a photon found with
  // weight 0, which returns 0.
  float At(CPhotonMap* map, double x, double y, double z, std::uint32_t thread = 0, bool* found = nullptr) {
    const double p[3] = {x, y, z};
    float c[3] = {-1, -1, -1};
    const bool f = map->Eval(&group_, p, c, thread);
    if (found) *found = f;
    return f ? c[0] : -1;
  }
  GroupRec group_{};
};

TEST_F(CausticsMapTest, TheFilterFallsFromOneToNothingOverTheSquaredRadius) {
  EXPECT_DOUBLE_EQ(gCausticFilter[0], 1);
  // The table is indexed by squared distance, 10000 steps to the squared radius. Halfway, 1 - (1 -
  // e^-0.9765) / (1 - e^-1.953) = 1 - 0.6234 / 0.8582 = 0.2736.
  EXPECT_NEAR(gCausticFilter[5000], 0.2736, 1e-4);
  EXPECT_NEAR(gCausticFilter[10000], 0, 1e-12);
  // One table for the frame: a second call keeps it.
  double* table = gCausticFilter;
  ASSERT_TRUE(InitFilter(-1.953));
  EXPECT_EQ(gCausticFilter, table);
}

TEST_F(CausticsMapTest, TheNormalisationFollowsTheRatioOfRadiusToCell) {
  auto norm = [](double cell, double size) {
    CCausticsManager m;
    m.cellSize = cell;
    m.cellSizeOverPi = cell / 3.141592653589793;
    double n = -1;
    EXPECT_TRUE(m.BuildProbe(size, &n));
    EXPECT_EQ(gCausticMaps, nullptr);  // the probe left the list
    return n;
  };
  // Sizes are GetPhotonRadius values: 20 x the photon size.
  const double a = norm(1, 20), b = norm(0.25, 20), big = norm(1, 40);
  EXPECT_GT(a, 10);
  // The radius is size x cell / pi, so both a and b span 20 / pi = 6.37 cells and must agree
  // although their cells differ fourfold. Size 40 doubles the radius, which covers about four
  // times as many cells; the bound of 3 leaves room for the coarse grid.
  EXPECT_NEAR(b / a, 1, 1e-4);
  EXPECT_GT(big, 3 * a);
  // A probe whose radius is not above 0 cannot be had.
  double n = -1;
  CCausticsManager m;
  m.cellSize = 1;
  m.cellSizeOverPi = 1 / 3.141592653589793;
  EXPECT_FALSE(m.BuildProbe(0, &n));
  EXPECT_FALSE(m.BuildProbe(-1, &n));
}

TEST_F(CausticsMapTest, LookupsFindThePhotonsOfTheCubesAroundThePoint) {
  struct Case {
    const char* name;
    std::initializer_list<std::initializer_list<double>> photons;
    double x, y, z;
    bool found;
    float value;
  };
  // Half the radius is a quarter of the squared radius: 0.25 x 10000 = entry 2500. Likewise 0.1
  // away gives 0.01 x 10000 = entry 100 in the last case, whose photon at (5, 5, 5) is out of
  // reach.
  const float half = static_cast<float>(gCausticFilter[2500]);
  const Case cases[] = {
      {"an empty map", {}, 0, 0, 0, false, -1},
      {"a photon at the point", {{0.5, 0.5, 0.5}}, 0.5, 0.5, 0.5, true, 1},
      {"half the radius away", {{0.5, 0.5, 0.5}}, 1.0, 0.5, 0.5, true, half},
      {"one cube outside the photons (the widened bounds)", {{0.9, 0.5, 0.5}}, 1.4, 0.5, 0.5, true, half},
      {"exactly the radius away counts with weight 0", {{0.5, 0.5, 0.5}}, 1.5, 0.5, 0.5, true, 0},
      {"beyond the radius", {{0.5, 0.5, 0.5}}, 1.6, 0.5, 0.5, false, -1},
      {"two cubes outside the bounds", {{0.5, 0.5, 0.5}}, 2.5, 0.5, 0.5, false, -1},
      {"-0.5 radius lies in cube -1", {{-0.5, 0.5, 0.5}}, -0.5, 0.5, 0.5, true, 1},
      {"photons of several cubes add up", {{0.9, 0.5, 0.5}, {1.1, 0.5, 0.5}, {5, 5, 5}}, 1.0, 0.5, 0.5, true,
       2 * static_cast<float>(gCausticFilter[100])},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPhotonMap map;
    Fill(&map, c.photons);
    bool found = false;
    const float v = At(&map, c.x, c.y, c.z, 0, &found);
    EXPECT_EQ(found, c.found);
    if (c.found) { EXPECT_NEAR(v, c.value, 1e-5); }
  }
}

TEST_F(CausticsMapTest, CubesOfNegativeCoordinatesSortBelowTheOthers) {
  CPhotonMap map;
  Fill(&map, {{-0.5, 0, 0}, {0.5, 0, 0}, {-1.5, 0, 0}, {0.1, -3, 0}});
  std::int32_t key[3];
  map.CubeOf(-0.5, 0, 0, key);
  // Cubes are numbered by rounding down. Truncation would put -0.5 and 0.5 both in cube 0 and
  // leave three cubes instead of four.
  EXPECT_EQ(key[0], -1);
  ASSERT_EQ(map.cubes.Count(), 4u);
  for (std::uint32_t i = 1; i < map.cubes.Count(); ++i) {
    const PhotonCube &a = map.cubes[i - 1], &b = map.cubes[i];
    EXPECT_TRUE(a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z))));
  }
  // The bounds are the occupied cubes widened by one on each side: x runs from cube -2 to 0,
  // giving -3 and 1, and the lowest y cube, -3, gives -4.
  EXPECT_EQ(map.bounds[0], -3);
  EXPECT_EQ(map.bounds[3], 1);
  EXPECT_EQ(map.bounds[1], -4);
}

TEST_F(CausticsMapTest, ThreadsKeepTheirOwnCubeCaches) {
  // Set before Fill, because the map gets its caches, one per thread, while it is being prepared.
  HostRecordSet32(kHRThreadCount, 2);
  CPhotonMap map;
  Fill(&map, {{0.5, 0.5, 0.5}, {10.5, 0.5, 0.5}});
  ASSERT_EQ(map.caches.Count(), 2u);
  EXPECT_FLOAT_EQ(At(&map, 0.5, 0.5, 0.5, 0), 1);
  EXPECT_FLOAT_EQ(At(&map, 10.5, 0.5, 0.5, 1), 1);
  EXPECT_EQ(map.caches[0].key[0], 0);
  EXPECT_EQ(map.caches[1].key[0], 10);
  EXPECT_FLOAT_EQ(At(&map, 0.5, 0.5, 0.5, 0), 1);
  // A thread beyond the caches still gets its answer.
  EXPECT_FLOAT_EQ(At(&map, 10.5, 0.5, 0.5, 7), 1);
  HostRecordSet32(kHRThreadCount, 1);
}

TEST_F(CausticsMapTest, TheExponentShapesTheNormalisedSumAndNoNormalisationGivesNothing) {
  CPhotonMap map;
  Fill(&map, {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}});
  map.normalisation = 2;
  EXPECT_FLOAT_EQ(At(&map, 0.5, 0.5, 0.5), 2);  // exponent 1: linear
  map.exponent = 0.5;
  // The sum of 4 is divided first and then raised: (4 / 2)^0.5. Raising first would give 4^0.5 / 2
  // = 1.
  EXPECT_FLOAT_EQ(At(&map, 0.5, 0.5, 0.5), std::sqrt(2.0f));
  // A probe that found no photon within the radius gives no scale, not an
  // infinite caustic.
  bool found = true;
  map.normalisation = 0;
  At(&map, 0.5, 0.5, 0.5, 0, &found);
  EXPECT_FALSE(found);
  // NaN fails every ordered comparison, so a guard written as "not above 0" catches it while
  // "equal to 0" would let it through.
  map.normalisation = std::numeric_limits<double>::quiet_NaN();
  At(&map, 0.5, 0.5, 0.5, 0, &found);
  EXPECT_FALSE(found);
}

TEST_F(CausticsMapTest, ASmallPhotonSizeGivesAProbeWithNoScale) {
  CCausticsManager m;
  m.cellSize = 1;
  m.cellSizeOverPi = 1 / 3.141592653589793;
  double n = -1;
  ASSERT_TRUE(m.BuildProbe(20 * 0.01, &n));  // a radius of 0.064 cells
  // Unlike a size of 0, a tiny radius still lets BuildProbe succeed, so callers must look at the
  // scale as well as the result. The negated form accepts NaN too.
  EXPECT_FALSE(n > 0);
}

}  // namespace
