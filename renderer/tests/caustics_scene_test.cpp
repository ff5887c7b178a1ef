// Caustics built light by light over small scenes: a glass slab and a glass
// sphere over a floor, a mirror, spot and point lights, hidden creators, and
// hostile sizes and densities.  The maps are read back with CPhotonMap::Eval.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/CausticsManager.h"
#include "renderer/Source/RayTracer/CausticsMap.h"
#include "renderer/Source/RayTracer/CausticsTest.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"

namespace {

// Eye space here: the light shines along +z from depth 0, the floor lies at
// depth `floorZ` facing the light.
class CausticsSceneTest : public RayTracerTest {
 protected:
  void SetUp() override {
    RayTracerTest::SetUp();
    scene_ = std::make_unique<RayScene>();
    ParallelLight(&light_, 2500);
    ASSERT_TRUE(InitFilter(-1.953));
  }
  void TearDown() override {
    FinishCaustics();
    theRayFrame = RayTracerFrame{};
    gRenderScene.lights = nullptr;
    scene_.reset();
    RayTracerTest::TearDown();
  }
  static void ParallelLight(LightRec* l, float density) {
    *l = LightRec{};
    l->flags = kLightParallel;
    l->colour[0] = l->colour[1] = l->colour[2] = 1;
    l->direction[2] = -1;  // towards where it shines from
    l->matrix[0].m[0][0] = 1;
    l->photonReals[0] = density;
  }
  static void PointLight(LightRec* l, float density, double x, double y, double z) {
    ParallelLight(l, density);
    l->flags = 0;
    l->position[0] = x, l->position[1] = y, l->position[2] = z;
    l->photonReals[1] = 5;  // the reference distance: the groups here have no position
  }
  GroupRec* Floor(double z, double half = 4) {
    GroupRec* g = scene_->AddGroup();
    for (int k = 0; k < 3; ++k) g->attributes.word[k] = 0.8f;
    g->attributes.word[31] = 1;
    g->attributes.word[68] = 1;  // receives refraction caustics
    g->attributes.word[75] = 1;  // and reflection caustics
    scene_->AddFacet(g, {{-half, -half, z}, {-half, half, z}, {half, half, z}, {half, -half, z}});
    return g;
  }
  static void Glass(GroupRec* g, float size = 1) {
    g->attributes.word[31] = 0;
    g->attributes.word[37] = 1.5f;
    g->attributes.word[65] = 1;    // refraction intensity
    g->attributes.word[66] = size; // photon size
    g->attributes.word[67] = 1;    // exponent
  }
  // A slab of glass from depth z0 to z1, `half` wide each way.
  GroupRec* Slab(double z0, double z1, double half) {
    GroupRec* g = scene_->AddGroup();
    Glass(g);
    scene_->AddBox(g, -half, half, z0, z1);
    return g;
  }
  // A sphere about (0, 0, cz) with smooth vertex normals.
  GroupRec* Sphere(double cz, double R, int rings = 48, int segments = 96) {
    GroupRec* g = scene_->AddGroup(0, 4096);
    Glass(g);
    g->flags |= kGroupStoresNormals;
    g->normalOffset = sizeof(Coord);
    std::vector<Coord*> grid((rings + 1) * segments);
    for (int r = 0; r <= rings; ++r)
      for (int k = 0; k < segments; ++k) {
        const double th = M_PI * r / rings, ph = 2 * M_PI * k / segments;
        const double n[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
        auto& rec = coords_.emplace_back();
        auto* c = reinterpret_cast<Coord*>(rec.data());
        *c = Coord{};
        for (int a = 0; a < 3; ++a) {
          c->eyePosition[a] = c->position[a] = (a == 2 ? cz : 0) + R * n[a];
          const float f = static_cast<float>(n[a]);
          std::memcpy(rec.data() + sizeof(Coord) + 4 * a, &f, 4);
        }
        grid[r * segments + k] = c;
      }
    scene_->AddRingFacets(g, grid, rings, segments);
    // The scene's bounds count the sphere.
    scene_->AddCoord(-R, -R, cz - R);
    scene_->AddCoord(R, R, cz + R);
    return g;
  }
  // The tree and the main thread's ray records.
  void Finish(std::int32_t threads = 1) {
    scene_->AddCoord(0, 0, 0);  // the light's plane lies in the scene
    scene_->Finish();
    UseThreads(threads);
    BuildBSPTree();
    pool_.assign(9, RayRecord{});
    poolTable_ = {pool_.data()};
    depth_ = {0};
    RayTracerFrame& f = theRayFrame;
    f.recursionDepth = 8;
    f.threadCount = 1;
    f.rayPools = poolTable_.data();
    f.poolDepth = depth_.data();
  }
  bool Exec(LightRec* l) {
    manager_.light = l;
    return manager_.Exec();
  }
  // The sum of the group's maps of the light at a point.
  static float At(GroupRec* g, const LightRec* l, double x, double y, double z, int channel = 0) {
    float sum = 0;
    const double p[3] = {x, y, z};
    for (PhotonMapNode* n = g->photonMaps; n; n = n->next) {
      if (n->map->light != l) continue;
      float c[3] = {0, 0, 0};
      if (n->map->Eval(g, p, c, 0)) sum += c[channel];
      EXPECT_FALSE(std::isnan(c[0]) || std::isnan(c[1]) || std::isnan(c[2]));
    }
    return sum;
  }
  static std::uint32_t MapCount() {
    std::uint32_t n = 0;
    for (CPhotonMap* m = gCausticMaps; m; m = m->next) ++n;
    return n;
  }
  static std::uint32_t Photons(const LightRec* l) {
    std::uint32_t n = 0;
    for (CPhotonMap* m = gCausticMaps; m; m = m->next)
      if (m->light == l) n += m->photons.Count();
    return n;
  }
  // The peak along x at the floor and the distance at which it halves.
  struct Profile {
    double peakX;
    float peak;
    double halfRadius;
  };
  static Profile Along(GroupRec* floor, const LightRec* l, double z, double R, int channel = 0) {
    Profile p{0, 0, 0};
    std::vector<float> v;
    for (int i = -200; i <= 200; ++i) v.push_back(At(floor, l, i * R / 100, 0, z, channel));
    for (int i = 0; i < int(v.size()); ++i)
      if (v[i] > p.peak) p.peak = v[i], p.peakX = (i - 200) * R / 100;
    for (int i = 200; i < int(v.size()); ++i)
      if (v[i] < p.peak / 2) {
        p.halfRadius = (i - 200) * R / 100;
        break;
      }
    return p;
  }

  std::unique_ptr<RayScene> scene_;
  std::deque<std::array<unsigned char, sizeof(Coord) + 16>> coords_;
  LightRec light_{};
  CCausticsManager manager_;
  std::vector<RayRecord> pool_;
  std::vector<RayRecord*> poolTable_;
  std::vector<std::uint32_t> depth_;
};

TEST_F(CausticsSceneTest, AFlatSlabPassesTheLightColourTimesItsIntensityAndTheReceiveFactor) {
  GroupRec* floor = Floor(10);
  Slab(4, 5, 1);
  floor->attributes.word[68] = 0.5f;
  Finish();
  ASSERT_TRUE(Exec(&light_));
  EXPECT_EQ(MapCount(), 1u);
  EXPECT_EQ(gCausticMaps->group->attributes.word[65], 1);
  for (double x : {-0.5, 0.0, 0.3}) {
    const float v = At(floor, &light_, x, 0.2, 10);
    EXPECT_GE(v, 0.8f * 0.5f) << x;
    EXPECT_LE(v, 1.0f * 0.5f) << x;
  }
  // Beyond the slab no caustic arrives.
  EXPECT_EQ(At(floor, &light_, 2.5, 0, 10), 0);

  // A transparent receiver both stores the photons and passes them on.
  FinishCaustics();
  ASSERT_TRUE(InitFilter(-1.953));
  GroupRec* slab = gRenderScene.firstGroup->next;
  floor->photonMaps = slab->photonMaps = nullptr;
  slab->attributes.word[68] = 1;
  ASSERT_TRUE(Exec(&light_));
  EXPECT_GT(At(slab, &light_, 0, 0.2, 5), 0.8f);
  EXPECT_GE(At(floor, &light_, 0, 0.2, 10), 0.8f * 0.5f);
}

TEST_F(CausticsSceneTest, AGlassSphereFocusesTheLightUnderItsCentre) {
  const double R = 1;
  light_.photonReals[0] = 2500;  // 100 cells across the sphere
  GroupRec* floor = Floor(5 + 1.5 * R);
  Sphere(5, R);
  Finish();
  ASSERT_TRUE(Exec(&light_));
  const Profile near = Along(floor, &light_, 5 + 1.5 * R, R);
  EXPECT_LE(std::abs(near.peakX), 0.05 * R);
  EXPECT_GE(near.peak, 4.0f);  // the slab's value is at most 1

  // Further down the focus spreads.
  FinishCaustics();
  ASSERT_TRUE(InitFilter(-1.953));
  scene_ = std::make_unique<RayScene>();
  coords_.clear();
  GroupRec* low = Floor(5 + 3 * R);
  Sphere(5, R);
  Finish();
  ASSERT_TRUE(Exec(&light_));
  const Profile far = Along(low, &light_, 5 + 3 * R, R);
  EXPECT_LT(far.peak, near.peak);
  EXPECT_GT(far.halfRadius, near.halfRadius);
}

TEST_F(CausticsSceneTest, DispersedPhotonsCarryTheSpectrumAndBlueBendsMost) {
  const double R = 1;
  GroupRec* floor = Floor(5 + 1.5 * R);
  GroupRec* glass = Sphere(5, R);
  glass->attributes.word[97] = 0.1f;  // dispersion
  float spectrum[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  light_.photonKind = 1;
  light_.photonColours = spectrum;
  Finish();
  ASSERT_TRUE(Exec(&light_));
  // Every photon is one of the three colours.
  for (CPhotonMap* m = gCausticMaps; m; m = m->next)
    for (std::uint32_t i = 0; i < m->photons.Count(); ++i) {
      const float* p = m->photons[i].power;
      EXPECT_EQ((p[0] > 0) + (p[1] > 0) + (p[2] > 0), 1);
    }
  const Profile red = Along(floor, &light_, 5 + 1.5 * R, R, 0);
  const Profile blue = Along(floor, &light_, 5 + 1.5 * R, R, 2);
  EXPECT_GT(red.peak, blue.peak);
  EXPECT_LT(red.halfRadius, blue.halfRadius);
}

TEST_F(CausticsSceneTest, AMirrorThrowsAReflectionCausticOntoAWall) {
  // A mirror at 45 degrees turns the light towards +x, onto a wall at x = 3.
  GroupRec* wall = scene_->AddGroup();
  wall->attributes.word[31] = 1;
  wall->attributes.word[75] = 1;
  scene_->AddFacet(wall, {{3, -2, 2}, {3, 2, 2}, {3, 2, 8}, {3, -2, 8}});
  GroupRec* mirror = scene_->AddGroup();
  mirror->attributes.word[31] = 1;
  for (int k = 12; k < 15; ++k) mirror->attributes.word[k] = 0.5f;  // reflection colour
  mirror->attributes.word[69] = 1, mirror->attributes.word[73] = 1, mirror->attributes.word[74] = 1;
  scene_->AddFacet(mirror, {{-0.5, -0.5, 4.5}, {0.5, -0.5, 5.5}, {0.5, 0.5, 5.5}, {-0.5, 0.5, 4.5}});
  Finish();
  ASSERT_TRUE(Exec(&light_));
  ASSERT_EQ(MapCount(), 1u);
  EXPECT_EQ(gCausticMaps->kind, 2);
  const float v = At(wall, &light_, 3, 0, 5);
  EXPECT_GT(v, 0.5f * 0.8f);
  EXPECT_LT(v, 0.5f * 1.05f);
  EXPECT_EQ(At(wall, &light_, 3, 0, 7.5), 0);
}

TEST_F(CausticsSceneTest, TotalInternalReflectionGoesOnOnlyWithTheFresnelFlag) {
  // A prism: light enters its top face (z = 4) straight, is totally
  // reflected by the 45 degree face z = x + 5 towards +x and leaves through
  // the face x = 1 onto a wall at x = 3.
  GroupRec* wall = scene_->AddGroup();
  wall->attributes.word[31] = 1;
  wall->attributes.word[68] = 1;
  scene_->AddFacet(wall, {{3, -2, 3}, {3, 2, 3}, {3, 2, 8}, {3, -2, 8}});
  GroupRec* prism = scene_->AddGroup();
  Glass(prism);
  scene_->AddFacet(prism, {{-1, -1, 4}, {-1, 1, 4}, {1, 1, 4}, {1, -1, 4}});
  scene_->AddFacet(prism, {{-1, -1, 4}, {1, -1, 6}, {1, 1, 6}, {-1, 1, 4}});
  scene_->AddFacet(prism, {{1, -1, 4}, {1, 1, 4}, {1, 1, 6}, {1, -1, 6}});
  scene_->AddFacet(prism, {{-1, -1, 4}, {1, -1, 4}, {1, -1, 6}});
  scene_->AddFacet(prism, {{-1, 1, 4}, {1, 1, 6}, {1, 1, 4}});
  Finish();
  ASSERT_TRUE(Exec(&light_));
  EXPECT_EQ(At(wall, &light_, 3, 0, 5), 0);
  FinishCaustics();
  ASSERT_TRUE(InitFilter(-1.953));
  wall->photonMaps = prism->photonMaps = nullptr;
  prism->attributes.SetBits(55, 0x200);
  ASSERT_TRUE(Exec(&light_));
  EXPECT_GT(At(wall, &light_, 3, 0, 5), 0.8f);
}

TEST_F(CausticsSceneTest, ASpotLightEmitsNothingOutsideItsOuterCone) {
  GroupRec* floor = Floor(10);
  Slab(4, 5, 3);
  PointLight(&light_, 400, 0, 0, 0);
  light_.flags = kLightSpot;
  light_.cone = static_cast<float>(std::cos(20 * M_PI / 180));
  light_.edge = static_cast<float>(std::cos(10 * M_PI / 180));
  Finish();
  ASSERT_TRUE(Exec(&light_));
  ASSERT_GT(Photons(&light_), 100u);
  const double limit = std::tan(20 * M_PI / 180);
  for (CPhotonMap* m = gCausticMaps; m; m = m->next)
    for (std::uint32_t i = 0; i < m->photons.Count(); ++i) {
      const float* p = m->photons[i].position;
      // Refracted twice by parallel faces, the photon keeps its direction
      // but is shifted inwards; it stays inside the cone.
      EXPECT_LE(std::hypot(p[0], p[1]) / p[2], limit * 1.001) << i;
    }
  // Inside the inner cone the light is at full strength (the cells spread
  // over four times their area from the reference distance 5 to the floor
  // at 10); between the cones it fades.
  const float centre = At(floor, &light_, 0, 0, 10);
  EXPECT_GT(centre, 0.2f);
  EXPECT_LT(centre, 0.3f);
  EXPECT_GT(centre, 1.3f * At(floor, &light_, 10 * std::tan(15 * M_PI / 180), 0, 10));
}

TEST_F(CausticsSceneTest, TheSecondLightBuildsOnlyItsOwnMaps) {
  GroupRec* floor = Floor(10);
  Slab(4, 5, 1);
  LightRec second;
  ParallelLight(&second, 900);
  second.index = 1;
  Finish();
  ASSERT_TRUE(Exec(&light_));
  CPhotonMap* first = gCausticMaps;
  const std::uint32_t cubes = first->cubes.Count();
  ASSERT_GT(cubes, 0u);
  ASSERT_TRUE(Exec(&second));
  EXPECT_EQ(MapCount(), 2u);
  EXPECT_EQ(gCausticMaps->light, &second);
  EXPECT_EQ(gCausticMaps->next, first);
  EXPECT_EQ(first->cubes.Count(), cubes);
  EXPECT_GT(At(floor, &light_, 0, 0, 10), 0.8f);
  EXPECT_GT(At(floor, &second, 0, 0, 10), 0.8f);
}

TEST_F(CausticsSceneTest, ACreatorHiddenByAnOpaquePlateEmitsNothing) {
  Floor(10);
  Slab(4, 5, 1);
  GroupRec* plate = scene_->AddGroup();
  plate->attributes.word[31] = 1;
  scene_->AddFacet(plate, {{-3, -3, 2}, {-3, 3, 2}, {3, 3, 2}, {3, -3, 2}});
  PointLight(&light_, 400, 0, 0, 0);
  Finish();
  ASSERT_TRUE(Exec(&light_));
  EXPECT_EQ(Photons(&light_), 0u);
  // Under a parallel light the plate hides the slab as well.
  ParallelLight(&light_, 400);
  ASSERT_TRUE(Exec(&light_));
  EXPECT_EQ(Photons(&light_), 0u);
}

TEST_F(CausticsSceneTest, LightsAndCreatorsThatTakeNoPartDoNothing) {
  GroupRec* floor = Floor(10);
  GroupRec* slab = Slab(4, 5, 1);
  Finish();
  struct Case {
    const char* name;
    float density;
    float size;
    bool excluded;
  } const cases[] = {
      {"no photon density", 0, 1, false},
      {"photon size 0", 2500, 0, false},
      {"photon size -1", 2500, -1, false},
      {"the creator excludes the light", 2500, 1, true},
  };
  std::uint8_t mask[4] = {0x80, 0, 0, 0};  // light 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FinishCaustics();
    ASSERT_TRUE(InitFilter(-1.953));
    floor->photonMaps = slab->photonMaps = nullptr;
    light_.photonReals[0] = c.density;
    slab->attributes.word[66] = c.size;
    slab->lightExclusion = c.excluded ? mask : nullptr;
    ASSERT_TRUE(Exec(&light_));
    EXPECT_EQ(MapCount(), 0u);
    EXPECT_EQ(floor->photonMaps, nullptr);
  }
  slab->lightExclusion = nullptr;
}

TEST_F(CausticsSceneTest, HostileSizesAndDensitiesStayFiniteOrFailAsMemory) {
  GroupRec* floor = Floor(10);
  GroupRec* slab = Slab(4, 5, 1);
  Finish();
  // A photon size of 0.01: a radius below a cell, the probe finds nothing.
  slab->attributes.word[66] = 0.01f;
  ASSERT_TRUE(Exec(&light_));
  EXPECT_EQ(At(floor, &light_, 0, 0, 10), 0);
  // A density of 10^-6 with the creator a unit from a point light: cells
  // wider than twice the distance.
  slab->attributes.word[66] = 1;
  PointLight(&light_, 1e-6f, 0, 0, 3);
  ASSERT_TRUE(Exec(&light_));
  At(floor, &light_, 0, 0, 10);
}

TEST_F(CausticsSceneTest, ACreatorTooWideForItsGridFailsAsMemoryDoes) {
  Floor(10);
  Slab(4, 5, 5e5);  // 10^6 wide
  Finish();
  ParallelLight(&light_, 1e4);
  EXPECT_FALSE(Exec(&light_));
  EXPECT_EQ(manager_.parallelBuffers, nullptr);
  EXPECT_EQ(MapCount(), 0u);
}

// Aborts the job at the first chunk asked for in the phase whose progress
// scale is `scale`: 100 while preparing, the photon count while creating
// photons, the map count while building maps.
struct AbortingHooks {
  static inline std::uint64_t scale = 0;
  static void* Allocate(std::uint64_t size) {
    if (CausticsProgress.scale == scale) UESetAborted(true);
    return AllocateMemoryBlock(size);
  }
};

TEST_F(CausticsSceneTest, AnAbortEndsEveryPhaseWithinAStep) {
  Floor(10);
  Slab(4, 5, 1);
  Finish();
  const TVectorHooks saved = TVectorAllocator();
  for (int n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    const std::uint64_t scales[] = {0, 100, 10000, 1};  // 10^4 cells, one map
    FinishCaustics();
    ASSERT_TRUE(InitFilter(-1.953));
    TVectorAllocator() = {AbortingHooks::Allocate, ReleaseMemoryBlock};
    AbortingHooks::scale = scales[n];
    EXPECT_FALSE(Exec(&light_));
    TVectorAllocator() = saved;
    EXPECT_TRUE(UEAborted());
    EXPECT_EQ(manager_.parallelBuffers, nullptr);
    // An abort while creating photons stops at the next shown step (one
    // hundredth of the photons, with one photon per cell).
    if (n == 2) { EXPECT_LE(Photons(&light_), 2500u * 4 / 100 + 1); }
    if (n == 3) { EXPECT_EQ(gCausticMaps->cubes.Count(), 0u); }
    UESetAborted(false);
  }
}

}  // namespace
