// Light customisation: the direct curve on a rendered light, and the
// per-thread bounced lists of reverse illumination.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <omp.h>

#include "gi_box_scene.h"
#include "gi_cgil_builder.h"
#include "glass_scene.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "override_fixture.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/lights/LightCustomCurve.h"
#include "renderer/Source/lights/LightCustomize.h"
#include "renderer/bridge/HostRecord.h"

namespace {

// Points of a curve: (x1, y1) then (x2, y2).
struct Points {
  float x1, y1, x2, y2;
};
// Below 0.9998 the value is halved; a bounce curve that doubles below 0.4.
constexpr Points kHalving = {0.9998f, 0.4999f, 0.9999f, 1};
constexpr Points kDoubling = {0.4f, 0.8f, 0.9f, 0.95f};

ByteWriter& CurveRecord(ByteWriter& w, const Points& p) { return w.F32(p.x1).F32(p.y1).F32(p.x2).F32(p.y2); }

// Renders a job on two threads; its frame's pixels.
class CustomJobTest : public JobFolderTest {
 protected:
  std::vector<std::uint8_t> RenderJob(const ControlJobFile& file) {
    HostRecordSet32(kHRThreadCount, 2);
    WriteBytes(job_ + "job.ccn", file.Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    EXPECT_EQ(JobError(), "none");
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &w, &h));
    return rgba;
  }
};

class CustomFramesTest : public CustomJobTest {
 protected:
  std::vector<std::uint8_t> Render(const LightFields& light) { return RenderJob(lit_scene::Job(job_, {light})); }
};

// A point light whose light falls off with its range: its 'CSTD' curve
// halves what it gives the ground (the ambient light stays the floor).
TEST_F(CustomFramesTest, ADirectCurveOfOneHalfHalvesAPointLightsLight) {
  const LightFields plainLight = lit_scene::PointLight(-2, -3, 5, 12);
  LightFields curved = plainLight;
  ByteWriter cstd, ext;
  CurveRecord(cstd, kHalving);
  ext.Text("CSTD").BE32(16).Append(cstd.Bytes());
  curved.extension = ext.Bytes();
  const std::vector<std::uint8_t> plain = Render(plainLight);
  const std::vector<std::uint8_t> half = Render(curved);
  ASSERT_EQ(plain.size(), std::size_t(lit_scene::kWidth * lit_scene::kHeight * 4));
  ASSERT_EQ(half.size(), plain.size());
  // The ground shows 0.8 x max(ambient 0.1, direct light).
  const int floor = int(std::lround(255 * 0.8 * 0.1));
  int compared = 0;
  const int W = lit_scene::kWidth, H = lit_scene::kHeight;
  auto at = [&](const std::vector<std::uint8_t>& p, int x, int y) { return int(p[4 * std::size_t(y * W + x)]); };
  for (int y = 1; y + 1 < H; ++y)
    for (int x = 1; x + 1 < W; ++x) {
      const double direct = at(plain, x, y);
      if (direct / 2 < floor + 3 || direct >= 250) continue;
      // Pixels across an edge (the horizon, the cube's shadow) mix sub-samples
      // some of which show the ambient floor: only smooth ground is compared.
      bool smooth = true;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
        smooth = smooth && std::abs(at(plain, x + dx, y + dy) - int(direct)) <= 3;
      if (!smooth) continue;
      ++compared;
      EXPECT_NEAR(at(half, x, y), direct / 2, 1.0) << "pixel " << x << ", " << y;
    }
  EXPECT_GT(compared, 500);
}

class BouncedFramesTest : public CustomJobTest {
 protected:
  std::vector<std::uint8_t> Render(bool curve, bool gi, float accuracy = 1) {
    std::vector<LightFields> lights = gi_box::Lights();
    if (curve) {
      ByteWriter cstb, ext;
      CurveRecord(cstb, kDoubling);
      ext.Append(lights[0].extension).Text("CSTB").BE32(16).Append(cstb.Bytes());
      lights[0].extension = ext.Bytes();
    }
    CgilValues bounce = BounceCgil(48, 0);
    bounce.reverseAccuracy = accuracy;
    return RenderJob(glass_scene::ObjectJob(job_, gi_box::Objects(), gi_box::Frame(lights, gi ? &bounce : nullptr)));
  }
};

// A 'CSTB' curve that doubles small values doubles what the light's bounce
// adds to the box; the light's direct light stays as it was.  At the highest
// accuracy the GI casts more rays where the bounce is bright: their shares
// count as those of the rays they refine.
TEST_F(BouncedFramesTest, ABouncedCurveOfTwoDoublesTheLightsBounceAndLeavesItsDirectLight) {
  for (const float accuracy : {1.0f, 7.0f}) {
    SCOPED_TRACE(accuracy);
    const std::vector<std::uint8_t> direct = Render(false, false, accuracy);
    const std::vector<std::uint8_t> directCurved = Render(true, false, accuracy);
    ASSERT_EQ(direct.size(), std::size_t(gi_box::kWidth * gi_box::kHeight * 4));
    ASSERT_EQ(directCurved, direct);
    const std::vector<std::uint8_t> plain = Render(false, true, accuracy);
    const std::vector<std::uint8_t> doubled = Render(true, true, accuracy);
    ASSERT_EQ(plain.size(), direct.size());
    ASSERT_EQ(doubled.size(), direct.size());
    double added = 0, addedTwice = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
      // Channels that reach white cannot show the whole doubling.
      if (i % 4 == 3 || doubled[i] >= 250) continue;
      added += double(plain[i]) - direct[i];
      addedTwice += double(doubled[i]) - direct[i];
    }
    ASSERT_GT(added, 1000) << "the GI adds too little to compare";
    EXPECT_NEAR(addedTwice / added, 2.0, 0.25);
  }
}

class BouncedListsTest : public OverrideTest {
 protected:
  void SetUp() override {
    OverrideTest::SetUp();
    savedThreads_ = RendererPreferences().threadCount;
    savedBias_ = gRevIllumBias;
    SetRevIllumBias(1, 1, 1);
  }
  void TearDown() override {
    FinishLightCustomizeData();
    RendererPreferences().threadCount = savedThreads_;
    gRevIllumBias = savedBias_;
    OverrideTest::TearDown();
  }
  // The lists for `threads` render threads, one bounced entry per curve.
  void Read(std::int32_t threads, const std::vector<Points>& curves) {
    RendererPreferences().threadCount = threads;
    ASSERT_TRUE(InitLightCustomizeData());
    ByteWriter w;
    for (const Points& p : curves) CurveRecord(w, p);
    Open(w, false);
    lights_.assign(curves.size(), LightRec{});
    for (LightRec& l : lights_) ASSERT_TRUE(ReadLightCustomBouncedData(&l));
  }
  // One GI point of `rays` rays on the thread: ray k gets shares[k] of the light.
  static void Gather(const LightRec& light, std::int32_t thread, const std::vector<float>& shares) {
    OpenCustomRevIllum(std::int32_t(shares.size()), thread);
    for (std::size_t k = 0; k < shares.size(); ++k) {
      SetCustomRevIllumRayIndex(std::int32_t(k), thread);
      const float s[3] = {shares[k], shares[k], shares[k]};
      AddCustomRevIllumShare(&light, thread, s);
    }
    CloseCustomRevIllum(thread);
  }
  static float CurveGain(const Points& p, float v) {
    double d[4] = {p.x1, p.y1, p.x2, p.y2};
    ClampCustomCurvePoints(d);
    LightCustomCurve c;
    InitCustomCurve(&c, d);
    return CustomCurveGain(c, v);
  }

  std::int32_t savedThreads_ = 1;
  RevIllumBias savedBias_;
  std::vector<LightRec> lights_;
};

TEST_F(BouncedListsTest, ThereIsAListForEveryRenderThreadEvenPast256) {
  Read(300, {kDoubling});
  ASSERT_EQ(CustomBouncedListCount(), 300);
  ASSERT_TRUE(AllocCustomRevIllumBuffers(2));
  Gather(lights_[0], 299, {0.1f, 0.3f});
  CustomBouncedView view{};
  ASSERT_TRUE(ViewCustomBounced(299, lights_[0].bouncedEntry, 1, &view));
  EXPECT_TRUE(view.active);
  EXPECT_FLOAT_EQ(view.sum[0], 0.2f);
  EXPECT_NEAR(view.gain[0], 2.0f, 1e-4f);
  // Thread 0 saw nothing of it.
  ASSERT_TRUE(ViewCustomBounced(0, lights_[0].bouncedEntry, 1, &view));
  EXPECT_FALSE(view.active);
}

// Each light reaches its own entry after the lists grew past their first room.
TEST_F(BouncedListsTest, ALightKeepsItsEntryWhenTheListsGrow) {
  std::vector<Points> curves;
  for (int i = 0; i < 40; ++i) curves.push_back({0.2f + 0.01f * float(i), 0.1f + 0.015f * float(i), 0.95f, 0.97f});
  Read(2, curves);
  ASSERT_TRUE(AllocCustomRevIllumBuffers(1));
  OpenCustomRevIllum(1, 1);
  SetCustomRevIllumRayIndex(0, 1);
  for (std::size_t i = 0; i < lights_.size(); ++i) {
    const float s[3] = {0.05f + 0.001f * float(i), 0.05f, 0.05f};
    AddCustomRevIllumShare(&lights_[i], 1, s);
  }
  CloseCustomRevIllum(1);
  for (std::size_t i = 0; i < lights_.size(); ++i) {
    CustomBouncedView view{};
    ASSERT_TRUE(ViewCustomBounced(1, lights_[i].bouncedEntry, 0, &view)) << "light " << i;
    EXPECT_FLOAT_EQ(view.sum[0], 0.05f + 0.001f * float(i)) << "light " << i;
    EXPECT_NEAR(view.gain[0], CurveGain(curves[i], view.sum[0]), 1e-5f) << "light " << i;
  }
}

// Thread -1 is the calling thread: two threads gathering at once keep apart.
TEST_F(BouncedListsTest, TheCallersOwnThreadWhenNoneIsNamed) {
  Read(2, {kDoubling});
  ASSERT_TRUE(AllocCustomRevIllumBuffers(1));
  int ran = 0;
#pragma omp parallel num_threads(2) reduction(+ : ran)
  {
    const float share = omp_get_thread_num() == 0 ? 0.1f : 0.3f;
    Gather(lights_[0], -1, {share});
    ran = 1;
  }
  ASSERT_EQ(ran, 2) << "the machine gave fewer than two threads";
  CustomBouncedView a{}, b{};
  ASSERT_TRUE(ViewCustomBounced(0, lights_[0].bouncedEntry, 0, &a));
  ASSERT_TRUE(ViewCustomBounced(1, lights_[0].bouncedEntry, 0, &b));
  EXPECT_FLOAT_EQ(a.sum[0], 0.1f);
  EXPECT_FLOAT_EQ(b.sum[0], 0.3f);
}

TEST_F(BouncedListsTest, RaysAreCorrectedByTheGainOfTheLightsMeanShare) {
  Read(1, {kDoubling});
  ASSERT_TRUE(AllocCustomRevIllumBuffers(3));
  struct Case {
    const char* name;
    std::vector<float> shares;
    float giScale;
    std::int32_t ray;
    float colour, expected;
  } cases[] = {
      // mean 0.2, gain 2: the ray's share 0.3 counts twice.
      {"a ray's share is doubled", {0.1f, 0.3f, 0.2f}, 1, 1, 0.5f, 0.8f},
      {"at the GI scale", {0.1f, 0.3f, 0.2f}, 2, 1, 1.0f, 1.6f},
      {"a share below 1e-4 is left alone", {0.3f, 0.00005f, 0.3f}, 1, 1, 0.5f, 0.5f},
      {"no active entry changes nothing", {0, 0, 0}, 1, 0, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRevIllumBias(c.giScale, 1, 1);
    Gather(lights_[0], 0, c.shares);
    float colour[3] = {c.colour, c.colour, c.colour};
    ApplyCustomRevIllum(colour, c.ray, 0);
    for (float v : colour) EXPECT_NEAR(v, c.expected, 1e-4f);
  }
  // A point that cast no ray: no share, no correction, nothing undefined.
  OpenCustomRevIllum(0, 0);
  CloseCustomRevIllum(0);
  CustomBouncedView view{};
  ASSERT_TRUE(ViewCustomBounced(0, lights_[0].bouncedEntry, 0, &view));
  EXPECT_FALSE(view.active);
  for (float s : view.sum) EXPECT_EQ(s, 0.0f);
  for (float g : view.gain) EXPECT_TRUE(std::isfinite(g));
  float colour[3] = {0.5f, 0.5f, 0.5f};
  ApplyCustomRevIllum(colour, 0, 0);
  for (float v : colour) EXPECT_EQ(v, 0.5f);
}

// Once its photons are baked, a light's share of a GI ray's hit is the
// hit's ambient light beyond the ambient lights', times the surface colour.
TEST_F(BouncedListsTest, ABakedLightsShareIsTheAmbientBeyondTheAmbientLights) {
  Read(1, {kDoubling});
  ASSERT_TRUE(AllocCustomRevIllumBuffers(1));
  SetCustomRevIllumBaked(&lights_[0]);
  ASSERT_EQ(CustomRevIllumBakedIndex(0), 0);
  const std::int32_t entry = CustomRevIllumBakedIndex(0);
  LightRec* const savedLights = gRayBufferLights;
  gRayBufferLights = nullptr;
  const float savedAmbient[3] = {gRenderScene.ambientColour[0], gRenderScene.ambientColour[1],
                                 gRenderScene.ambientColour[2]};
  for (float& a : gRenderScene.ambientColour) a = 0.1f;
  GroupAttributes material{};
  material.word[0] = 0.5f, material.word[1] = 0.25f, material.word[2] = 1;
  ShaderVarsRec v{};
  v.attributes = &material;
  for (float& a : v.ambient) a = 0.3f;
  OpenCustomRevIllum(1, 0);
  SetCustomRevIllumRayIndex(0, 0);
  CalcShadeRayBuffer(&v);
  gRayBufferLights = savedLights;
  std::copy(savedAmbient, savedAmbient + 3, gRenderScene.ambientColour);
  CloseCustomRevIllum(0);
  CustomBouncedView view{};
  ASSERT_TRUE(ViewCustomBounced(0, entry, 0, &view));
  const float expected[3] = {0.1f, 0.05f, 0.2f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(view.ray[k], expected[k], 1e-6f) << k;
    EXPECT_NEAR(view.sum[k], expected[k], 1e-6f) << k;
  }
}

}  // namespace
