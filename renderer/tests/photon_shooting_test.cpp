// Photons traced through small scenes: what is stored where, and the
// irradiance the stored photons give back under a point light.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/Source/photons/PhotonShooting.h"

namespace {

// Floors are squares of half size `half` at depth z facing the eye; the
// light sits at depth 10 - h above the first floor's centre.
class PhotonShootingTest : public RayTracerTest {
 protected:
  void SetUp() override {
    RayTracerTest::SetUp();
    scene_ = std::make_unique<RayScene>();
    light_.colour[0] = light_.colour[1] = light_.colour[2] = 1;
    light_.intensity = 1;
    light_.direction[2] = 1;
    light_.matrix[0].m[0][0] = 1;
  }
  void TearDown() override {
    FinishPhotonManager();
    FinishThreads();
    omp_set_num_threads(1);
    theRayFrame = RayTracerFrame{};
    scene_.reset();
    RayTracerTest::TearDown();
  }
  GroupRec* Floor(double z, double half, float diffuse = 0.5f, float opacity = 1) {
    GroupRec* g = scene_->AddGroup();
    for (int k = 0; k < 3; ++k) g->attributes.word[k] = diffuse;
    g->attributes.word[31] = opacity;
    g->attributes.word[37] = 1;
    scene_->AddFacet(g, {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}});
    return g;
  }
  // The tree, the threads' pools and queue, and the light's entry.
  PhotonLightEntry& Finish(std::int32_t threads, std::int32_t flags, std::int32_t photons, float nearDistance,
                           std::int32_t bounces = 0, float energy = 0, float radius = 0.1f) {
    scene_->Finish();
    UseThreads(threads);
    omp_set_num_threads(threads);
    BuildBSPTree();
    UseThreadRays(threads);
    EXPECT_EQ(InitThreads(), threads);
    InitPhotonManager();
    PhotonLightEntry e;
    e.light = &light_;
    e.flags = flags;
    e.photonCount = photons;
    e.nearDistance = nearDistance;
    e.bounces = bounces;
    e.energyBias = energy;
    for (std::int32_t t = 0; t < threads; ++t) {
      float r[2] = {radius, radius};
      EXPECT_TRUE(PhotonLightEntry::SetupDistBlock(e.blocks.AppendNew(), r));
    }
    light_.photonMapIndex = 0;
    EXPECT_TRUE(thePhotonManager.Lights().Append(std::move(e)));
    thePhotonManager.TakeMode(flags);
    return thePhotonManager.Lights()[0];
  }
  void Light(double x, double y, double z) {
    light_.position[0] = x, light_.position[1] = y, light_.position[2] = z;
  }
  // The light's photon irradiance at a point of the floor at depth z.
  float Irradiance(GroupRec* floor, double x, double y, double z) {
    ShaderVarsRec v{};
    v.position[0] = x, v.position[1] = y, v.position[2] = z;
    v.normal[2] = -1;
    v.baseNormal[2] = -1;
    v.group = floor;
    v.threadIndex = 0;
    float c[3] = {0, 0, 0};
    thePhotonManager.IrradGet(&v, &light_, c, 0);
    return c[0];
  }
  float StoredPower() const {
    double sum = 0;
    for (std::uint32_t i = 1; i <= thePhotonManager.Stored(); ++i) {
      float c[3];
      DecodePower(thePhotonManager.Photon(i).power, c);
      sum += c[0];
    }
    return float(sum);
  }

  std::unique_ptr<RayScene> scene_;
  LightRec light_{};
};

TEST_F(PhotonShootingTest, APointLightOverAFloorGivesItsInverseSquareIrradiance) {
  GroupRec* floor = Floor(10, 50);
  const double h = 2, D = 1;
  Light(0, 0, 10 - h);
  Finish(4, kPhotonMode3 | kPhotonStoreDirect, 1000000, float(D));
  ASSERT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
  EXPECT_GT(thePhotonManager.Stored(), 450000u);
  // Every stored photon lies on the floor, stored at its first hit.
  for (std::uint32_t i = 1; i <= thePhotonManager.Stored(); i += 997) {
    ASSERT_FLOAT_EQ(thePhotonManager.Photon(i).position[2], 10);
    ASSERT_TRUE(PhotonFirstHit(thePhotonManager.Photon(i)));
  }
  float foot = 0, slanted = 0;
  for (int i = 0; i < 16; ++i) {
    const double a = i * 0.39269908, r = 0.05;
    foot += Irradiance(floor, r * std::cos(a), r * std::sin(a), 10) / 16;
    slanted += Irradiance(floor, h + r * std::cos(a), r * std::sin(a), 10) / 16;
  }
  EXPECT_NEAR(foot, (D / h) * (D / h), 0.05 * (D / h) * (D / h));
  EXPECT_NEAR(foot / slanted, 2.83, 0.05 * 2.83);
  // Beyond the photons' reach there is nothing.
  EXPECT_EQ(Irradiance(floor, 0, 0, 30), 0);
}

TEST_F(PhotonShootingTest, AnAreaLightOverAFloorLightsItAsItsRectangleIsSeen) {
  // A 2 x 2 light at height 2 facing the floor, measured at near distance 1:
  // at the foot its photons give the ratio of the rectangle's solid angles
  // there and at the near distance (a point light would give 1/4).  A
  // one-sided light sends its photons out to 88° from its axis only.
  const double h = 2, D = 1;
  const double cos88 = std::cos(88 * std::numbers::pi / 180);
  for (std::int32_t twoSided : {0, 1}) {
    SCOPED_TRACE(twoSided ? "two-sided" : "one-sided");
    scene_ = std::make_unique<RayScene>();
    GroupRec* floor = Floor(10, 50);
    Light(0, 0, 10 - h);
    light_.direction[2] = -1;  // shines along +Z, towards the floor
    light_.area = nullptr;
    ASSERT_TRUE(AllocateSoftShadowData(&light_));
    AreaOptions options;
    options.mWidth = options.mHeight = 2;
    options.mNumSamples = 256;
    options.mTwoSided = twoSided;
    CLightSoftShadowRec& r = light_.area->records[0];
    r.mOptions = &options;
    light_.secondFlags = 0x8;
    ASSERT_TRUE(SetupArea(&r, &light_));
    const std::int32_t N = 1000000;
    PhotonLightEntry& e = Finish(4, kPhotonMode3 | kPhotonStoreDirect, N, float(D));
    ASSERT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
    // The lists expect the photons of a unit of area at the near distance.
    const double density = N / 4.0 * AreaSolidAngle(r, D) / (2 * std::numbers::pi) * (twoSided ? 0.5 : 1);
    EXPECT_NEAR(e.blocks[0].lists[0].expected, 0.01 * std::numbers::pi * density, 1e-3 * density);
    // Every photon left the light's rectangle downwards (or upwards, two-sided).
    const std::uint32_t n = thePhotonManager.Stored();
    EXPECT_NEAR(double(n), twoSided ? N / 2.0 : N, 0.02 * N);
    float foot = 0;
    for (int i = 0; i < 16; ++i) {
      const double a = i * 0.39269908, radius = 0.05;
      foot += Irradiance(floor, radius * std::cos(a), radius * std::sin(a), 10) / 16;
    }
    const double expect = AreaSolidAngle(r, h) / AreaSolidAngle(r, D) / (twoSided ? 1 : 1 - cos88);
    EXPECT_NEAR(foot, expect, 0.05 * expect);
    FinishPhotonManager();
    FinishThreads();
  }
}

TEST_F(PhotonShootingTest, AnAreaLightOfNoSizeStoresNothing) {
  GroupRec* floor = Floor(10, 50);
  Light(0, 0, 8);
  light_.direction[2] = -1;
  ASSERT_TRUE(AllocateSoftShadowData(&light_));
  AreaOptions options;
  options.mWidth = 0;
  CLightSoftShadowRec& r = light_.area->records[0];
  r.mOptions = &options;
  light_.secondFlags = 0x8;
  ASSERT_TRUE(SetupArea(&r, &light_));
  Finish(2, kPhotonMode3 | kPhotonStoreDirect, 10000, 1);
  ASSERT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
  EXPECT_EQ(thePhotonManager.Stored(), 0u);
  EXPECT_EQ(Irradiance(floor, 0, 0, 10), 0);
}

// Sizes and exponents from a damaged control file: every stored photon
// carries a finite power and the irradiance stays a number.
TEST_F(PhotonShootingTest, AnAreaLightOfHostileSizeOrExponentsStoresOnlyFinitePhotons) {
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    const char* name;
    float width, height, falloffU, falloffV;
  };
  const Case cases[] = {
      {"NaN width", nan, 2, 0, 0},
      {"infinite height", 2, inf, 0, 0},
      {"huge both", 1e30f, 1e30f, 0, 0},
      {"huge and tiny", 1e20f, 1e-20f, 0, 0},
      {"plain", 2, 2, 0, 0},
      {"negative exponents", 2, 2, -1, -1},
      {"exponent 0 against 2", 2, 2, 0, 2},
      {"NaN exponent", 2, 2, nan, 1},
      {"infinite exponent", 2, 2, inf, inf},
      {"negative infinite exponent", 2, 2, -inf, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroupRec* floor = Floor(10, 50);
    light_ = LightRec{};
    light_.colour[0] = light_.colour[1] = light_.colour[2] = 1;
    light_.intensity = 1;
    light_.matrix[0].m[0][0] = 1;
    Light(0, 0, 8);
    light_.direction[2] = -1;  // towards the floor
    ASSERT_TRUE(AllocateSoftShadowData(&light_));
    AreaOptions options;
    options.mWidth = c.width;
    options.mHeight = c.height;
    options.mFalloffU = c.falloffU;
    options.mFalloffV = c.falloffV;
    options.mNumSamples = 16;
    FinishAreaOptions(&options);
    CLightSoftShadowRec& r = light_.area->records[0];
    r.mOptions = &options;
    light_.secondFlags = 0x8;
    ASSERT_TRUE(SetupArea(&r, &light_));
    Finish(2, kPhotonMode3 | kPhotonStoreDirect, 4000, 1);
    const bool stored = thePhotonManager.StorePhotons();
    if (stored) {
      EXPECT_TRUE(std::isfinite(StoredPower())) << StoredPower();
      const float e = Irradiance(floor, 0, 0, 10);
      EXPECT_TRUE(std::isfinite(e)) << e;
    } else {
      EXPECT_NE(ErrorId(), "none");
    }
    FinishPhotonManager();
    FinishThreads();
    theRayFrame = RayTracerFrame{};
    scene_ = std::make_unique<RayScene>();
    UEInitialize();
  }
}

TEST_F(PhotonShootingTest, AnEmptySceneStoresNothingAndLightsNothing) {
  Light(0, 0, 8);
  Finish(4, kPhotonMode3 | kPhotonStoreDirect, 20000, 1, 3, 1);
  ASSERT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
  EXPECT_EQ(thePhotonManager.Stored(), 0u);
  EXPECT_EQ(Irradiance(nullptr, 0, 0, 10), 0);
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(PhotonShootingTest, SurfacesPassAbsorbAndBounce) {
  struct Case {
    const char* name;
    float upperDiffuse, upperOpacity;  // a second floor between the light and the first
    std::int32_t flags, bounces;
    float energy;
    // What the stored photons show.
    bool anyStored, allOnLower, allFirstHit;
  };
  const Case cases[] = {
      {"opacity 0 passes without a bounce", 0.5f, 0, kPhotonStoreDirect, 0, 0, true, true, true},
      // Photons up are absorbed at once, photons down end there after a bounce.
      {"black surface absorbs", 0, 1, kPhotonStoreDirect, 5, 1, true, true, true},
      {"direct light not stored", 0.5f, 1, 0, 5, 1, true, false, false},
      {"bounces 0 end at the first hit", 0.5f, 1, kPhotonStoreDirect, 0, 1, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_ = std::make_unique<RayScene>();
    Floor(10, 50);
    Floor(8, 50, c.upperDiffuse, c.upperOpacity);
    Light(0, 0, 9);  // between the floors: half the photons go up
    Finish(2, c.flags, 20000, 0.5f, c.bounces, c.energy);
    ASSERT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
    const std::uint32_t n = thePhotonManager.Stored();
    EXPECT_EQ(n > 0, c.anyStored) << n;
    bool lower = true, first = true;
    for (std::uint32_t i = 1; i <= n; ++i) {
      const PhotonRec& p = thePhotonManager.Photon(i);
      lower = lower && p.position[2] == 10;
      first = first && PhotonFirstHit(p);
    }
    if (!c.anyStored) continue;
    EXPECT_EQ(lower, c.allOnLower);
    EXPECT_EQ(first, c.allFirstHit);
    FinishPhotonManager();
    FinishThreads();
  }
}

TEST_F(PhotonShootingTest, NearTheLightPhotonsAreThinnedAndStrengthened) {
  Floor(10, 1000);
  Light(0, 0, 9.5);  // nearer than the near distance
  Finish(4, kPhotonStoreDirect, 100000, 1);
  ASSERT_TRUE(thePhotonManager.StorePhotons());
  const std::uint32_t n = thePhotonManager.Stored();
  // Of the photons that reach the floor (half, their polar cosines c
  // uniform) one in min(1, 0.5 / c^2) is stored, with the power of all.
  const double kept = 50000 * (std::sqrt(0.5) + 0.5 * (1 / std::sqrt(0.5) - 1));
  EXPECT_NEAR(double(n), kept, 0.01 * kept);
  const float reaching = 50000 * (128 * 2 / 255.0f);
  EXPECT_NEAR(StoredPower(), reaching, 0.03 * reaching);
}

TEST_F(PhotonShootingTest, AParallelLightWithASpreadButNoRectangleStoresFinitePower) {
  Floor(10, 50);
  Light(0, 0, 5);
  light_.flags = kLightParallel;
  light_.softSize = 10;
  light_.direction[2] = -1;  // shines along +Z
  // Without its rectangle the light's density is 10^11 a unit area: a list
  // radius at the least keeps its lists to a few dozen photons.
  Finish(2, kPhotonStoreDirect, 1000, 1, 0, 0, 0.00001f);
  ASSERT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
  ASSERT_GT(thePhotonManager.Stored(), 0u);
  for (std::uint32_t i = 1; i <= thePhotonManager.Stored(); ++i) {
    float c[3];
    DecodePower(thePhotonManager.Photon(i).power, c);
    ASSERT_NEAR(c[0], 1, 0.01) << i;
  }
}

TEST_F(PhotonShootingTest, ABudgetExhaustedWhileSizingStoringOrBalancingIsOneReport) {
  Floor(10, 50);
  Light(0, 0, 8);
  // Allocations of the pass: the eight lists of four threads, the photon
  // block table and block, the balance's two work arrays.
  for (std::int64_t successes : {0, 8, 9, 10, 11}) {
    SCOPED_TRACE(successes);
    UEInitialize();
    Finish(4, kPhotonStoreDirect, 4000, 1);
    FailAllocationAfter(successes);
    EXPECT_FALSE(thePhotonManager.StorePhotons());
    FailAllocationAfter(-1);
    EXPECT_EQ(ErrorId(), "PHMP 1");
    FinishPhotonManager();
    FinishThreads();
  }
}

}  // namespace
