// Photon area lights at shading points: which set-up a photon light's
// soft-shadow records take from its photon mode and what its photons hold,
// how such a light then lights the points on several threads, and the
// photons it stores.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/Source/lights/SoftShadowSetup.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "soft_shadow_bits.h"

namespace {

constexpr std::int32_t kThreads = 4;
constexpr std::uint32_t kCastsShadows = 0x200;  // attribute flags

// A 4 x 4 light of one cell at the origin shining along +y onto a floor at
// y = 3, over a bar at y = 1.5 whose shadow's penumbra crosses the floor
// along z; a photon light of the flags given, its records one per thread.
class PhotonAreaLightTest : public RayTracerTest {
 protected:
  void SetUp() override {
    RayTracerTest::SetUp();
    scene_ = std::make_unique<RayScene>();
    floor_ = scene_->AddGroup();
    floor_->attributeFlags = kCastsShadows;
    for (int k = 0; k < 3; ++k) floor_->attributes.word[k] = 0.5f;
    floor_->attributes.word[31] = 1;
    floor_->attributes.word[37] = 1;
    scene_->AddFacet(floor_, {{-10, 3, -10}, {10, 3, -10}, {10, 3, 10}, {-10, 3, 10}});
    GroupRec* bar = scene_->AddGroup();
    bar->attributeFlags = kCastsShadows;
    for (int k = 0; k < 3; ++k) bar->attributes.word[k] = 0.5f;
    bar->attributes.word[31] = 1;
    bar->attributes.word[37] = 1;
    scene_->AddFacet(bar, {{-3, 1.5, -0.6}, {3, 1.5, -0.6}, {3, 1.5, 0.2}, {-3, 1.5, 0.2}});
    scene_->Finish();
    UseThreads(kThreads);
    omp_set_num_threads(kThreads);
    BuildBSPTree();
    UseThreadRays(kThreads);
    ASSERT_EQ(InitThreads(), kThreads);
    gRenderScene.RayTracingActive = true;
  }
  void TearDown() override {
    FinishPhotonManager();
    FinishThreads();
    omp_set_num_threads(1);
    scene_.reset();
    RayTracerTest::TearDown();
  }

  // A fresh light with a photon entry of the flags; `secondFlags` beside
  // the rectangle's.  The records are not set up yet.
  void MakeLight(std::int32_t entryFlags, std::uint32_t secondFlags = 0, std::int32_t photons = 0) {
    FinishPhotonManager();
    InitPhotonManager();
    light_ = LightRec{};
    AimAlongY(&light_);
    light_.intensity = 1;
    light_.flags = kLightRayShadow;
    light_.secondFlags = kAreaRectangle | secondFlags;
    light_.threadSlots = slots_.data();
    ASSERT_TRUE(AllocateSoftShadowData(&light_));
    ASSERT_EQ(light_.area->records.Count(), std::uint32_t(kThreads));
    options_ = AreaOptions{};
    options_.mWidth = options_.mHeight = 4;
    options_.mNumSamples = options_.mNumSecondary = 1;
    FinishAreaOptions(&options_);
    light_.area->records[0].mOptions = &options_;
    PhotonLightEntry e;
    e.light = &light_;
    e.flags = entryFlags;
    e.photonCount = photons;
    e.bounces = 3;
    e.energyBias = 1;
    for (std::int32_t t = 0; t < kThreads; ++t) {
      float radius[2] = {0.1f, 0.1f};
      ASSERT_TRUE(PhotonLightEntry::SetupDistBlock(e.blocks.AppendNew(), radius));
    }
    light_.photonMapIndex = 0;
    ASSERT_TRUE(thePhotonManager.Lights().Append(std::move(e)));
    thePhotonManager.TakeMode(entryFlags);
  }

  // The same as a disc of radius 0.5 and 3 x 3 samples.
  void MakeDisc(std::int32_t entryFlags, std::uint32_t secondFlags = 0) {
    MakeLight(entryFlags, 0, 200000);
    light_.secondFlags = secondFlags;
    light_.flags |= kLightAreaValue;
    light_.softSize = 0.5f;
    light_.softSamples = 3;
    light_.area->records[0].mOptions = nullptr;
    thePhotonManager.Lights()[0].nearDistance = 1;
  }

  // The frame's set-up of the light: its records, then its portals once
  // the tree is built.
  void SetUpLight() {
    ASSERT_TRUE(SetupAreaLight(&light_));
    ASSERT_TRUE(SetupSoftShadowPortals(&light_));
  }

  // A point of the floor facing the light, shaded on the thread.
  ShaderVarsRec Point(double z, std::int32_t thread) const {
    ShaderVarsRec v{};
    v.position[0] = 0.25 * thread;
    v.position[1] = 3;
    v.position[2] = z;
    v.normal[1] = -1;
    v.baseNormal[1] = -1;
    v.opacity = 1;
    v.attributes = &floor_->attributes;
    v.threadIndex = std::uint32_t(thread);
    return v;
  }

  // A point's answer: whether it was lit, its thread's entry, the samples
  // that lit it and the record's sums.
  struct Lit {
    bool lit;
    float colour[3];
    std::int32_t samples;
    std::uint32_t sums;  // hash of the record's sums
    bool operator==(const Lit& o) const {
      return lit == o.lit && std::memcmp(colour, o.colour, sizeof colour) == 0 && samples == o.samples &&
             sums == o.sums;
    }
    friend void PrintTo(const Lit& l, std::ostream* os) {
      *os << (l.lit ? "lit " : "dark ") << l.colour[0] << " by " << l.samples << " samples";
    }
  };

  // Every thread at once samples its own points across the penumbra: what
  // each point got, by thread, in order.
  std::vector<std::vector<Lit>> LightPoints() {
    std::vector<std::vector<Lit>> out(kThreads);
    std::int32_t team = 0;
#pragma omp parallel num_threads(kThreads)
    {
      const std::int32_t t = omp_get_thread_num();
#pragma omp single
      team = omp_get_num_threads();
      for (int i = 0; i < 12; ++i) {
        ShaderVarsRec v = Point(-3 + 0.5 * i, t);
        const bool lit = InitSoftShadowPoint(&v, &light_) && SampleSoftShadow(&v, &light_, t);
        const CLightSoftShadowRec& r = light_.area->records[std::uint32_t(t)];
        Lit l{lit, {}, r.mAccDiffuse.count, SumsHash(2166136261u, r)};
        std::copy(slots_[std::size_t(t)].colour, slots_[std::size_t(t)].colour + 3, l.colour);
        out[std::size_t(t)].push_back(l);
      }
    }
    EXPECT_EQ(team, kThreads);
    return out;
  }

  // The stored photons (the bounced ones: no entry here stores direct
  // light) as a set, a hash of their records in sorted order (the threads
  // store them in any order), and their count.
  std::pair<std::uint32_t, std::uint32_t> PhotonsHash() const {
    std::vector<std::array<std::uint8_t, sizeof(PhotonRec)>> all;
    for (std::uint32_t i = 1; i <= thePhotonManager.Stored(); ++i) {
      PhotonRec p = thePhotonManager.Photon(i);
      p.flags &= ~(3u << kPhotonAxisShift);  // the tree's split, not the photon's
      std::array<std::uint8_t, sizeof(PhotonRec)> b;
      std::memcpy(b.data(), &p, b.size());
      all.push_back(b);
    }
    std::sort(all.begin(), all.end());
    std::uint32_t h = 2166136261u;
    for (const auto& b : all) h = BytesHash(h, b.data(), b.size());
    return {h, thePhotonManager.Stored()};
  }

  std::unique_ptr<RayScene> scene_;
  GroupRec* floor_ = nullptr;
  LightRec light_{};
  std::array<LightPixel, kThreads> slots_{};
  AreaOptions options_;
};

// Shading samples a photon light of mode 3 whose photons do not hold its
// direct light: it lights every point, on every thread, as the same light
// of mode 1, its records set up for the sampler.
TEST_F(PhotonAreaLightTest, AModeThreeLightWithoutStoredDirectLightLightsPointsAsInModeOne) {
  MakeLight(0);
  SetUpLight();
  const std::vector<std::vector<Lit>> modeOne = LightPoints();
  MakeLight(kPhotonMode3);
  SetUpLight();
  ShaderVarsRec v = Point(0, 0);
  ASSERT_EQ(EvalPhotonAmbient(&v, &light_), 0) << "its direct light is sampled";
  for (std::uint32_t t = 0; t < std::uint32_t(kThreads); ++t) {
    const CLightSoftShadowRec& r = light_.area->records[t];
    EXPECT_EQ(r.mThread, std::int32_t(t));
    EXPECT_EQ(r.mOptions->mFirstPassMin, 15.0f);
    EXPECT_GT(r.mPosList.Capacity(), 0u);
    EXPECT_GT(r.mAverage.mColor[0], 0.0f);
  }
  const std::vector<std::vector<Lit>> modeThree = LightPoints();
  EXPECT_EQ(modeThree, modeOne);
  // Every point takes the first pass's 15 samples of the one cell: all of
  // them light the point clear of the bar, some of them the penumbra's.
  for (const auto& points : modeThree) {
    EXPECT_EQ(points.back().samples, 15);
    std::int32_t partly = 0;
    for (const Lit& l : points) partly += l.lit && l.samples > 0 && l.samples < 15;
    EXPECT_GE(partly, 8);
  }
}

// Only a light whose photons stand in for its direct light at every point
// keeps the photon set-up (the cells alone); a light that shading samples
// takes the sampler's, whatever its mode.
TEST_F(PhotonAreaLightTest, OnlyLightsWhosePhotonsHoldTheirDirectLightKeepThePhotonSetUp) {
  struct Case {
    const char* name;
    std::int32_t entryFlags;
    std::uint32_t secondFlags;
    bool gi;
    bool sampler;
  };
  const Case cases[] = {
      {"mode 1", 0, 0, false, true},
      {"mode 1, stored direct light", kPhotonStoreDirect, 0, false, true},
      {"mode 1, baked", kPhotonBaked, 0, false, true},
      {"mode 3", kPhotonMode3, 0, false, true},
      {"mode 3, a GI light without the GI", kPhotonMode3, kAreaGILight, false, true},
      {"mode 3, stored direct light, taken by the GI", kPhotonMode3 | kPhotonStoreDirect, kAreaGILight, true, true},
      {"mode 3, stored direct light", kPhotonMode3 | kPhotonStoreDirect, 0, false, false},
      {"mode 3, no direct light", kPhotonMode3, kAreaNoDirectLight, false, false},
      {"mode 3, baked", kPhotonMode3 | kPhotonBaked, 0, false, false},
      {"mode 3, baked with stored direct light", kPhotonMode3 | kPhotonBaked | kPhotonStoreDirect, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeLight(c.entryFlags, c.secondFlags);
    gRenderScene.gActiveGI = c.gi;
    ASSERT_TRUE(SetupAreaLight(&light_));
    gRenderScene.gActiveGI = false;
    const AreaLightRec& a = *light_.area;
    // Both set-ups place the same one cell.
    ASSERT_EQ(a.records[0].mSamples.Count(), 1u);
    EXPECT_EQ(a.records[0].mSamples[0].mHalf[0], 2.0f);
    EXPECT_EQ(a.records[0].mOptions->mFirstPassMin > 0, c.sampler);
    EXPECT_EQ(a.records[0].mPosList.Capacity() > 0, c.sampler);
    EXPECT_EQ(a.records[kThreads - 1].mThread == kThreads - 1, c.sampler);
    EXPECT_EQ(a.records[kThreads - 1].mSamples.Count() == 1, c.sampler);
    // A light of the frame's lists (all but the baked lights of mode 3) is
    // sampled at a point exactly when its set-up is the sampler's.
    if (!thePhotonManager.AlwaysBaked(&light_) && !c.gi) {
      ShaderVarsRec v = Point(0, 0);
      EXPECT_EQ(EvalPhotonAmbient(&v, &light_) == 0, c.sampler);
    }
  }
}

// The photons read the cells, which the sampler's set-up leaves as the
// photon set-up placed them: a mode-3 rectangle stores the same photons
// either way, and the same as in mode 1.
TEST_F(PhotonAreaLightTest, TheSamplersSetUpKeepsTheRectanglesPhotons) {
  auto store = [&](std::int32_t flags, bool sampler) {
    MakeLight(flags, 0, 200000);
    options_.mNumSamples = options_.mNumSecondary = 16;
    if (sampler) {
      SetUpLight();
    } else {
      // What the photon route alone leaves.
      ASSERT_TRUE(SetupArea(&light_.area->records[0], &light_));
      ASSERT_TRUE(SetupSoftShadowPortals(&light_));
    }
    ASSERT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
  };
  store(kPhotonMode3, false);
  const auto photonOnly = PhotonsHash();
  ASSERT_GT(photonOnly.second, 10000u);
  store(kPhotonMode3, true);
  EXPECT_EQ(light_.area->records[0].mOptions->mFirstPassMin, 15.0f);
  EXPECT_EQ(PhotonsHash(), photonOnly);
  store(0, true);
  EXPECT_EQ(PhotonsHash(), photonOnly);
}

// A disc light's photons leave from its sample points, which only the
// sampler's set-up places: sampled at the points in mode 3, it stores the
// photons it stores in mode 1 and lights the point as there.
TEST_F(PhotonAreaLightTest, AModeThreeDiscSampledAtPointsStoresThePhotonsOfModeOne) {
  struct Result {
    std::pair<std::uint32_t, std::uint32_t> photons;
    float colour;
  };
  auto run = [&](std::int32_t flags) {
    MakeDisc(flags);
    SetUpLight();
    EXPECT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
    ShaderVarsRec v = Point(2.5, 0);
    const bool lit = InitSoftShadowPoint(&v, &light_) && SampleSoftShadow(&v, &light_, 0);
    return Result{PhotonsHash(), lit ? slots_[0].colour[0] : -1};
  };
  const Result modeOne = run(0);
  ASSERT_GT(modeOne.photons.second, 1000u);
  ASSERT_GT(modeOne.colour, 0.5f);
  const Result modeThree = run(kPhotonMode3);
  EXPECT_EQ(modeThree.photons, modeOne.photons);
  EXPECT_EQ(modeThree.colour, modeOne.colour);
}

// A disc whose photons hold its direct light keeps the photon set-up in
// mode 3, which places its points as well: it stores the photons of the
// same light in mode 1.
TEST_F(PhotonAreaLightTest, AModeThreeDiscWhosePhotonsHoldItsDirectLightStoresThePhotonsOfModeOne) {
  struct Case {
    const char* name;
    std::int32_t entryFlags;
    std::uint32_t secondFlags;
  };
  for (const Case& c : {Case{"stored direct light", kPhotonStoreDirect, 0},
                        Case{"no direct light", 0, std::uint32_t(kAreaNoDirectLight)}}) {
    SCOPED_TRACE(c.name);
    auto store = [&](std::int32_t mode) {
      MakeDisc(c.entryFlags | mode, c.secondFlags);
      SetUpLight();
      EXPECT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
      return PhotonsHash();
    };
    const auto modeOne = store(0);
    ASSERT_GT(modeOne.second, 1000u);
    EXPECT_EQ(store(kPhotonMode3), modeOne);
    EXPECT_EQ(light_.area->records[0].mPosList.Capacity(), 0u) << "the photon set-up";
  }
}

// A soft parallel light emits from its entry's rectangle through its
// angular size, its soft-shadow records notwithstanding: the photons of
// the same light without them, in every mode.
TEST_F(PhotonAreaLightTest, ASoftParallelLightStoresThePhotonsOfItsRectangle) {
  auto store = [&](std::int32_t flags, bool records) {
    MakeLight(flags, 0, 200000);
    light_.secondFlags = 0;
    light_.flags |= kLightParallel | kLightAreaValue;
    light_.softSize = 4;
    light_.softSamples = 3;
    light_.area->records[0].mOptions = nullptr;
    PhotonLightEntry& e = thePhotonManager.Lights()[0];
    e.sizeU = e.sizeV = 8;
    e.nearDistance = 1;
    if (records) {
      SetUpLight();
    } else {
      light_.area = nullptr;  // a parallel light without soft-shadow records
    }
    EXPECT_TRUE(thePhotonManager.StorePhotons()) << ErrorId();
    return PhotonsHash();
  };
  const auto alone = store(0, false);
  ASSERT_GT(alone.second, 1000u);
  for (std::int32_t flags : {0, kPhotonMode3, kPhotonMode3 | kPhotonStoreDirect}) {
    SCOPED_TRACE(flags);
    const auto withRecords = store(flags, true);
    if (flags & kPhotonStoreDirect)
      EXPECT_GT(withRecords.second, alone.second);
    else
      EXPECT_EQ(withRecords, alone);
  }
}

}  // namespace
