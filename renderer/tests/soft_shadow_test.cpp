// Soft-shadow lights: sample patterns, solid angles, the dropoff table, the
// per-frame set-up and its copies for the render threads, the binding of a
// thread's record to a point and the sampling that lights it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/AdaptiveSampler.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowPoint.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/Source/lights/SoftShadowSetup.h"
#include "renderer/services/errors/DebugText.h"
#include "light_doubles.h"
#include "renderer_fixture.h"
#include "soft_shadow_bits.h"

namespace {

constexpr std::int32_t kThreads = 4;

std::vector<std::string>& DebugLines() {
  static std::vector<std::string> lines;
  return lines;
}
void CollectDebug(std::string_view text) { DebugLines().emplace_back(text); }

// A light at the origin shining down eye +y: X along x, Y along -z, Z along +y.
class SoftShadowTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    savedThreads_ = RendererPreferences().threadCount;
    RendererPreferences().threadCount = kThreads;
    DebugLines().clear();
    SetDebugTextSink(CollectDebug);
    AimAlongY(&light_);
    light_.threadSlots = slots_;
    attributes_ = GroupAttributes{};
  }
  void TearDown() override {
    SetDebugTextSink(nullptr);
    RendererPreferences().threadCount = savedThreads_;
    gRenderScene.RayTracingActive = false;
    // A test that narrowed the lanes leaves the widest for the next.
    UseCellLanes(WidestCellLanes());
    RendererTest::TearDown();
  }

  // A w x h rectangle with the cell count, set up for the frame.
  CLightSoftShadowRec& AreaLight(float w, float h, std::int32_t samples) {
    EXPECT_TRUE(AllocateSoftShadowData(&light_));
    light_.secondFlags |= kAreaRectangle;
    CLightSoftShadowRec& r = light_.area->records[0];
    options_.mWidth = w, options_.mHeight = h;
    options_.mNumSamples = samples, options_.mNumSecondary = samples;
    FinishAreaOptions(&options_);
    r.mOptions = &options_;
    EXPECT_TRUE(SetupSoftShadowRecord(&r, &light_));
    return r;
  }

  // A w x h light of cells made by hand, each of the halves given centred
  // at its x on the light's axis, of its brightness in every channel.
  struct Cell {
    float x, bright;
  };
  CLightSoftShadowRec& CellRow(float w, float h, float hx, float hy, const std::vector<Cell>& cells) {
    EXPECT_TRUE(AllocateSoftShadowData(&light_));
    light_.secondFlags |= kAreaRectangle;
    CLightSoftShadowRec& r = light_.area->records[0];
    options_.mWidth = w, options_.mHeight = h;
    options_.mNumSamples = options_.mNumSecondary = std::int32_t(cells.size());
    options_.mFirstPassMin = 1;
    r.mOptions = &options_;
    r.mArea = w * h;
    // The row alone: a light set up before in the same test leaves its cells.
    r.mSamples.Clear();
    EXPECT_TRUE(r.mSamples.SetCapacity(std::uint32_t(cells.size())));
    for (const Cell& c : cells) {
      TSample* s = r.mSamples.AppendNew();
      s->mPos[0] = c.x;
      s->mHalf[0] = hx, s->mHalf[1] = hy;
      for (float& k : s->mColor) k = c.bright;
    }
    EXPECT_TRUE(Dup2Threads(&light_));
    return r;
  }

  // The bits `sample` gives through the record's lanes are those it gives
  // without them; the lanes are set up again after.
  template <class Sample>
  void ExpectLanesSampleAsCells(CLightSoftShadowRec& r, const Sample& sample) {
    ASSERT_TRUE(r.mLanes.Fits(r.mSamples.Data(), r.mSamples.Count(), LightCellFrame(&light_), r.mArea));
    const std::uint32_t lanes = sample();
    r.mLanes.Free();
    EXPECT_EQ(sample(), lanes);
    ASSERT_TRUE(Dup2Threads(&light_));
  }

  // A shading point of thread t at (x, y, z) with the normal towards the light.
  ShaderVarsRec& Point(double x, double y, double z, std::uint32_t t = 0, const float n[3] = nullptr) {
    ShaderVarsRec& v = vars_[t];
    v = ShaderVarsRec{};
    v.position[0] = x, v.position[1] = y, v.position[2] = z;
    const float up[3] = {0, -1, 0};
    for (int k = 0; k < 3; ++k) v.normal[k] = n ? n[k] : up[k];
    v.threadIndex = t;
    v.attributes = &attributes_;
    return v;
  }

  LightRec light_{};
  AreaOptions options_;
  LightPixel slots_[kThreads]{};
  ShaderVarsRec vars_[kThreads]{};
  GroupAttributes attributes_{};
  std::int32_t savedThreads_ = 0;
};

TEST_F(SoftShadowTest, HammersleyPointsOfSixteen) {
  // x steps by 1/16 from the first half step; y is the bit-reversed index.
  const float expected[16][2] = {{-0.46875f, -0.5f},    {-0.40625f, 0.0f},    {-0.34375f, -0.25f}, {-0.28125f, 0.25f},
                                 {-0.21875f, -0.375f},  {-0.15625f, 0.125f},  {-0.09375f, -0.125f}, {-0.03125f, 0.375f},
                                 {0.03125f, -0.4375f},  {0.09375f, 0.0625f},  {0.15625f, -0.1875f}, {0.21875f, 0.3125f},
                                 {0.28125f, -0.3125f},  {0.34375f, 0.1875f},  {0.40625f, -0.0625f}, {0.46875f, 0.4375f}};
  for (std::uint32_t i = 0; i < 16; ++i) {
    float p[2];
    PlaneHammersley(i, 16, p);
    EXPECT_FLOAT_EQ(p[0], expected[i][0]) << i;
    EXPECT_FLOAT_EQ(p[1], expected[i][1]) << i;
  }
}

TEST_F(SoftShadowTest, EightCellsOfAFourByTwoLight) {
  // Cut along x at the middle, then each square in two and each half square
  // in two again: the unit squares of the rectangle.
  const CLightSoftShadowRec& r = AreaLight(4, 2, 8);
  std::vector<std::pair<float, float>> centres;
  double area = 0;
  for (const TSample& s : r.mSamples) {
    EXPECT_FLOAT_EQ(s.mHalf[0], 0.5f);
    EXPECT_FLOAT_EQ(s.mHalf[1], 0.5f);
    centres.emplace_back(s.mPos[0], s.mPos[1]);
    area += 4.0 * s.mHalf[0] * s.mHalf[1];
  }
  std::sort(centres.begin(), centres.end());
  const std::vector<std::pair<float, float>> expected = {{-1.5f, -0.5f}, {-1.5f, 0.5f}, {-0.5f, -0.5f},
                                                         {-0.5f, 0.5f},  {0.5f, -0.5f},  {0.5f, 0.5f},
                                                         {1.5f, -0.5f},  {1.5f, 0.5f}};
  EXPECT_EQ(centres, expected);
  EXPECT_NEAR(area, 8, 1e-6);
}

TEST_F(SoftShadowTest, CountOptimizedOrdersTheFirstPass) {
  struct Case {
    std::uint32_t n;
    float amount;
    bool gi;
    std::int32_t firstPass;
  };
  // The minimum is 15, 20 for a GI light of a GI frame; the amount caps at 1.
  for (const Case& c : {Case{16, 1, false, 15}, Case{16, 0, false, 16}, Case{16, -1, false, 16},
                        Case{15, 1, false, 15}, Case{100, 0.5f, false, 58}, Case{100, 3, false, 15},
                        Case{100, 1, true, 20}}) {
    SCOPED_TRACE(testing::Message() << c.n << " at " << c.amount << (c.gi ? " (GI)" : ""));
    gRenderScene.gActiveGI = c.gi;
    LightRec l{};
    l.secondFlags = c.gi ? kAreaGILight : 0;
    TSamplesVec s;
    ASSERT_TRUE(s.SetCapacity(c.n));
    for (std::uint32_t i = 0; i < c.n; ++i) s.AppendNew()->mPos[0] = float(i);
    CountOptimized(&s, &l, c.amount);
    EXPECT_EQ(s.mFirstPass, c.firstPass);
    // A shortened first pass starts at the start, the middle and the end of the pattern.
    const bool moved = c.firstPass < std::int32_t(c.n);
    EXPECT_EQ(s[1].mPos[0], moved ? float(c.n / 2) : 1.0f);
    EXPECT_EQ(s[2].mPos[0], moved ? float(c.n - 1) : 2.0f);
    if (moved) {
      EXPECT_EQ(s[c.n / 2].mPos[0], 1.0f);
      EXPECT_EQ(s[c.n - 1].mPos[0], 2.0f);
    }
  }
  gRenderScene.gActiveGI = false;
}

TEST_F(SoftShadowTest, SolidAnglesOfCellsAndTheWholeLight) {
  CLightSoftShadowRec& r = AreaLight(1, 1, 4);
  // On the axis of a rectangle a x b at distance d: 4 asin(ab / sqrt((a² + 4d²)(b² + 4d²))).
  EXPECT_NEAR(SolidAngleScalar(r, 1), 4 * std::asin(1.0 / 5), 1e-4);
  EXPECT_NEAR(SolidAngleScalar(r, 1), 0.805432, 1e-4);
  EXPECT_NEAR(SolidAngleScalar(r, 100) * 1e4, 1.0, 1e-3);
  // A cell seen from a point of the light's frame: the same law, and far off area x cos / d².
  const double X[3] = {1, 0, 0}, Y[3] = {0, 0, -1}, Z[3] = {0, 1, 0}, O[3] = {0, 0, 0};
  TSample cell;
  cell.mHalf[0] = cell.mHalf[1] = 0.5f;
  const double below[3] = {0, 1, 0};
  EXPECT_NEAR(Quad2Solid(cell, below, X, Y, Z, O), 4 * std::asin(1.0 / 5), 1e-9);
  const double s = std::sqrt(0.5), aside[3] = {100 * s, 100 * s, 0};
  EXPECT_NEAR(Quad2Solid(cell, aside, X, Y, Z, O) * 1e4, s, 1e-3);
  // Its edge-vector sum points from the point to the cell and tends to the solid angle.
  cell.mHalf[0] = cell.mHalf[1] = 0.01f;
  double d[3];
  const double omega = SolidAngleDir(cell, below, X, Y, Z, O, d);
  EXPECT_NEAR(omega, Quad2Solid(cell, below, X, Y, Z, O), 1e-7);
  EXPECT_NEAR(std::abs(d[1]), 1, 1e-9);
}

TEST_F(SoftShadowTest, DropoffTableJoinsTheInverseSquareLaw) {
  DropoffRec d{};
  d.distance = 4;
  d.valueAtLight = 2;
  d.shape = 0.5;
  InitDropoffTable(&d);
  EXPECT_EQ(d.table[0], 2.0f);
  EXPECT_EQ(d.table[kDropoffTableSize - 1], 1.0f);
  for (int i = 1; i < kDropoffTableSize; ++i) {
    ASSERT_LE(d.table[i], 2.0f) << i;
    ASSERT_LE(std::abs(d.table[i] - d.table[i - 1]), 0.05f) << i;  // no jumps
  }
  // Continuous at D, then 1/d².
  EXPECT_NEAR(DropoffLookup(d, 4 - 1e-4), DropoffLookup(d, 4), 1e-3);
  EXPECT_DOUBLE_EQ(DropoffLookup(d, 4), 1);
  for (double x : {4.0, 5.0, 9.0, 40.0}) EXPECT_NEAR(DropoffLookup(d, x) / DropoffLookup(d, 2 * x), 4, 0.04) << x;
  // Without a far value the ratio reads the table no nearer than D / 10.
  d.farValue = 0;
  EXPECT_DOUBLE_EQ(DropoffRatio(d, 0.01), DropoffRatio(d, 0.4));
  EXPECT_DOUBLE_EQ(DropoffRatio(d, 4), 1);
  d.farValue = 3;
  EXPECT_DOUBLE_EQ(DropoffBlend(d, 4), 3);
  EXPECT_NEAR(DropoffBlend(d, 4 - 1e-6), 3, 1e-5);
}

TEST_F(SoftShadowTest, SetupDropoffCutsTheLightOffWhereItFades) {
  DropoffRec d{};
  d.distance = 2;
  d.valueAtLight = 1;
  light_.dropoff = &d;
  CLightSoftShadowRec& r = AreaLight(1, 1, 4);
  SetupDropoff(&light_);
  const double b = 2 * std::numbers::pi / SolidAngleScalar(r, 2);
  EXPECT_NEAR(d.farValue, b, 1e-9);
  ASSERT_TRUE(light_.flags & kLightRange);
  const double range = LightRange(&light_);
  // Beyond the range the light's share is below 1/512 of its value at D.
  EXPECT_NEAR(SolidAngleScalar(r, range) / (2 * std::numbers::pi) * b * 512, 1, 1e-3);
  // A rectangle of no size shows nothing from any distance: no far value to
  // scale by, no cut-off, and the search ends.
  light_.flags = 0;
  light_.rangeValue = 0;
  options_.mWidth = options_.mHeight = 0;
  SetupDropoff(&light_);
  EXPECT_FALSE(light_.flags & kLightRange);
  EXPECT_EQ(d.farValue, 1);
}

TEST_F(SoftShadowTest, RadialAndParallelSetUp) {
  ASSERT_TRUE(AllocateSoftShadowData(&light_));
  CLightSoftShadowRec& r = light_.area->records[0];
  light_.softSize = 1;
  light_.softSamples = 1;
  ASSERT_TRUE(SetupSoftShadowRecord(&r, &light_));
  // One sample, at the centre, the disc's own size.
  ASSERT_EQ(r.mSamples.Count(), 1u);
  EXPECT_FLOAT_EQ(float(r.mArea), float(std::numbers::pi));
  EXPECT_EQ(r.mSamples[0].mHalf[0], 1.0f);
  EXPECT_EQ(r.mSamples[0].mPos[0], 0.0f);
  EXPECT_EQ(r.mSamples[0].mPos[1], 0.0f);
  // Sixteen per side: the cells inside the disc, scaled to its radius.
  light_.softSamples = 16;
  ASSERT_TRUE(SetupSoftShadowRecord(&r, &light_));
  EXPECT_GT(r.mSamples.Count(), 150u);
  EXPECT_LT(r.mSamples.Count(), 256u);
  for (const TSample& s : r.mSamples) ASSERT_LE(std::hypot(s.mPos[0], s.mPos[1]), 1.0f + 1e-5f);
  // Every thread's copy holds the same samples in a block of its own.
  for (std::int32_t t = 1; t < kThreads; ++t) {
    const CLightSoftShadowRec& c = light_.area->records[std::uint32_t(t)];
    EXPECT_EQ(c.mThread, t);
    ASSERT_EQ(c.mSamples.Count(), r.mSamples.Count());
    EXPECT_NE(c.mSamples.Data(), r.mSamples.Data());
    EXPECT_EQ(c.mSamples[7].mPos[0], r.mSamples[7].mPos[0]);
  }
  // A parallel light keeps its cone and first pass only.
  light_.flags |= kLightParallel;
  light_.softSize = 2;
  light_.softSamples = 5;
  r.mOptimize = 1;
  const std::uint32_t before = r.mSamples.Count();
  ASSERT_TRUE(SetupSoftShadowRecord(&r, &light_));
  EXPECT_NEAR(r.mConeCos, std::cos(std::numbers::pi / 180), 1e-12);
  EXPECT_NEAR(r.mConeSinNeg, -std::sin(std::numbers::pi / 180), 1e-12);
  EXPECT_EQ(r.mSamples.mFirstPass, 15);
  EXPECT_EQ(r.mSamples.Count(), before);
}

// Allocations of the TVector hooks fail from the n-th on.
struct FailingHooks {
  static inline int left = 0;
  static void* Allocate(std::uint64_t size) { return left-- > 0 ? AllocateMemoryBlock(size) : nullptr; }
};

TEST_F(SoftShadowTest, ACopyWithoutMemoryFailsTheFrame) {
  AreaLight(2, 2, 16);
  const TVectorHooks saved = TVectorAllocator();
  // Each copy takes two blocks (samples and positions): the third copy fails.
  FailingHooks::left = 4;
  TVectorAllocator() = {FailingHooks::Allocate, ReleaseMemoryBlock};
  const bool copied = Dup2Threads(&light_);
  FailingHooks::left = 4;
  const bool portals = SetupSoftShadowPortals(&light_);
  TVectorAllocator() = saved;
  EXPECT_FALSE(copied);
  EXPECT_FALSE(portals);
  EXPECT_EQ(ErrorId(), "RSHD 1");
  EXPECT_EQ(light_.area->records[3].mSamples.Count(), 0u);
  // With memory every copy is whole.
  EXPECT_TRUE(Dup2Threads(&light_));
  for (std::uint32_t t = 1; t < kThreads; ++t) EXPECT_EQ(light_.area->records[t].mSamples.Count(), 16u);
}

TEST_F(SoftShadowTest, AThreadWithoutItsRecordLeavesThePointUnlit) {
  AreaLight(2, 2, 16);
  for (std::int32_t thread : {kThreads, -1}) {
    SCOPED_TRACE(thread);
    DebugLines().clear();
    ShaderVarsRec& v = Point(0, 2, 0);
    v.threadIndex = std::uint32_t(thread);
    EXPECT_EQ(ThreadRecord(&light_, thread), nullptr);
    EXPECT_FALSE(InitSoftShadowPoint(&v, &light_));
    EXPECT_FALSE(SampleSoftShadow(&v, &light_, thread));
    float c[3], d[3];
    EXPECT_FALSE(SoftShadowResultDiffuse(&light_, c, d, thread));
    EXPECT_FALSE(DebugLines().empty());
    // No other thread's record was bound to the point.
    for (const CLightSoftShadowRec& r : light_.area->records) EXPECT_EQ(r.mVars, nullptr);
  }
  // A record numbered for another thread is not taken either.
  light_.area->records[2].mThread = 1;
  EXPECT_EQ(ThreadRecord(&light_, 2), nullptr);
  EXPECT_EQ(DebugLines().back(), "invalid light");
}

TEST_F(SoftShadowTest, TranslucencyAroundAShadowRay) {
  ASSERT_TRUE(AllocateSoftShadowData(&light_));
  CLightSoftShadowRec& r = light_.area->records[0];
  ShaderVarsRec& v = Point(0, 1, 0);
  r.mVars = &v;
  r.mTranslucent = 1;
  struct Case {
    const char* name;
    float b, t, D;   // translucency, base, depth
    float sum;       // measured thickness over one ray
    float x;         // cosine
    float front, through;
  };
  const Case cases[] = {
      {"lit in front", 0.5f, 0.25f, 1, 0, 0.5f, 1 + 0.75f, 0.25f},
      {"from behind, nothing measured", 0.5f, 0.25f, 1, 0, -0.5f, 1.75f, 0.25f + 0.75f * 0.5f},
      {"from behind, thicker than the depth", 0.5f, 0.25f, 1, 2, -0.5f, 1.75f, 1},
      // No translucency lets nothing through: blocked, not divided by zero.
      {"no translucency", 0, 0.25f, 1, 0.5f, -0.5f, 0, 0},
      // No depth to measure against: as if nothing was measured.
      {"no depth", 0.5f, 0.25f, 0, 0.5f, -0.5f, 1.75f, 0.25f + 0.75f * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    attributes_.word[kWordTranslucency] = c.b;
    attributes_.word[kWordTranslucencyBase] = c.t;
    attributes_.word[kWordTranslucencyDepth] = c.D;
    BegTransluc(&r);
    ASSERT_EQ(v.thickness, &r.mTransluc);
    r.mTransluc = {c.sum, 1};
    float C[3] = {1, 1, 1}, C2[3] = {9, 9, 9};
    EndTransluc(&r, C, C2, c.x);
    EXPECT_EQ(v.thickness, nullptr);
    EXPECT_FLOAT_EQ(C[0], c.front);
    EXPECT_FLOAT_EQ(C2[0], c.through);
  }
  SoftShadowAccum a;
  const double n[3] = {0, -1, 0};
  Close(&a, n);
  EXPECT_EQ(a.cosine, 0);
  const double up[3] = {0, -2, 0};
  const float colour[3] = {1, 3, 2};
  AddC(&a, up, colour);
  AddC(&a, up, colour);
  Close(&a, n);
  EXPECT_EQ(a.count, 2);
  EXPECT_FLOAT_EQ(a.cosine, 1);
  EXPECT_FLOAT_EQ(a.colour[1], 6);
}

// The unshadowed light of a point d below the centre of a w x h light: the
// mean cosine of the cells over the rectangle.
double MeanCosine(double w, double h, double d) {
  const int n = 400;
  double sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = (i + 0.5) / n * w - w / 2, z = (j + 0.5) / n * h - h / 2;
      sum += d / std::sqrt(x * x + z * z + d * d);
    }
  return sum / (n * n);
}

TEST_F(SoftShadowTest, AnAreaLightLightsAPointAsItsCellsDo) {
  AreaLight(4, 4, 64);
  for (double d : {1.0, 3.0}) {
    SCOPED_TRACE(d);
    ShaderVarsRec& v = Point(0.1, d, -0.2);
    ASSERT_TRUE(InitSoftShadowPoint(&v, &light_));
    ASSERT_TRUE(SampleAreaLightNoShadow(&v, &light_));
    const LightPixel& e = slots_[0];
    EXPECT_GT(e.cosine, 0.9f);
    EXPECT_NEAR(e.colour[0] * e.cosine, MeanCosine(4, 4, d), 0.05 * MeanCosine(4, 4, d));
    float c[3], dir[3];
    ASSERT_TRUE(SoftShadowResultDiffuse(&light_, c, dir, 0));
    EXPECT_NEAR(c[0], e.colour[0] * e.cosine, 1e-5);
    EXPECT_LT(dir[1], -0.9f);
    // The same point samples the same way.
    const float first = e.colour[0];
    ASSERT_TRUE(SampleAreaLightNoShadow(&v, &light_));
    EXPECT_EQ(e.colour[0], first);
  }
  // Sampled after a ray's point was bound, or after the point moved without
  // a new binding, the point is lit as if bound afresh.
  ShaderVarsRec& v = Point(0.1, 1, -0.2);
  ASSERT_TRUE(InitSoftShadowPoint(&v, &light_));
  ASSERT_TRUE(SampleAreaLightNoShadow(&v, &light_));
  const float fresh = slots_[0].colour[0];
  ShaderVarsRec ray = v;
  ray.position[1] = 3;
  ASSERT_TRUE(InitSoftShadowPoint(&ray, &light_));
  ASSERT_TRUE(SampleAreaLightNoShadow(&v, &light_));
  EXPECT_EQ(slots_[0].colour[0], fresh);
  v.position[1] = 3;
  ASSERT_TRUE(SampleAreaLightNoShadow(&ray, &light_));
  const float far = slots_[0].colour[0];
  ASSERT_TRUE(InitSoftShadowPoint(&v, &light_));
  v.position[1] = 1;
  ASSERT_TRUE(SampleAreaLightNoShadow(&v, &light_));
  EXPECT_EQ(slots_[0].colour[0], fresh);
  EXPECT_NE(far, fresh);
  // Above the light's plane nothing of a one-sided light arrives.
  ShaderVarsRec& above = Point(0, -1, 0);
  EXPECT_FALSE(InitSoftShadowPoint(&above, &light_));
}

// The cells' weights, directions and cosines and the light's entry, to the
// bit, for cell counts that fill the sampler's lanes of four and leave one,
// two and three spare, at points under, beside and past the light: the hash
// was taken from the sampler as it weighed each cell on its own.
TEST_F(SoftShadowTest, AnAreaLightsCellsKeepEveryBit) {
  std::uint32_t h = 2166136261u;
  for (const std::int32_t samples : {7, 9, 10, 16}) {
    SCOPED_TRACE(samples);
    const CLightSoftShadowRec& r = AreaLight(3, 2, samples);
    ASSERT_EQ(r.mSamples.Count(), std::uint32_t(samples));
    for (const auto& p : {std::array<double, 3>{0.1, 1, -0.2}, {2.5, 0.5, 1.25}, {-4, 3, 0.7}}) {
      ShaderVarsRec& v = Point(p[0], p[1], p[2]);
      ASSERT_TRUE(InitSoftShadowPoint(&v, &light_));
      ASSERT_TRUE(SampleAreaLightNoShadow(&v, &light_));
      const LightPixel& e = slots_[0];
      h = BytesHash(h, e.colour, sizeof e.colour);
      h = BytesHash(h, e.direction, sizeof e.direction);
      h = BytesHash(h, &e.cosine, sizeof e.cosine);
      for (const TSample& s : r.mSamples) {
        h = BytesHash(h, s.mDir, sizeof s.mDir);
        for (const double* x : {&s.mDist, &s.mSolid, &s.mWeight, &s.mCosRecv}) h = BytesHash(h, x, sizeof *x);
      }
    }
  }
  EXPECT_EQ(h, 1833404468u);
}

// Shadowed samples near the surface's horizon, to the bit: points whose
// plane cuts a cell of the light, so that some of its jittered targets fall
// just in front of the plane and some behind it, and points that see the
// light low over their surface.  The hash was taken from the sampler as it
// divided each target's cosine out.
TEST_F(SoftShadowTest, ShadowedTargetsNearTheHorizonKeepEveryBit) {
  // Four unit cells along x; the plane of a tilted point at height 1 meets
  // the light's at 0.8 past the point, inside the third cell.
  const CLightSoftShadowRec& r = CellRow(4, 1, 0.5f, 0.5f, {{-1.5f, 1}, {-0.5f, 1}, {0.5f, 1}, {1.5f, 1}});
  const float l = std::sqrt(1 + 0.8f * 0.8f);
  const float tilted[3] = {-1 / l, -0.8f / l, 0};
  const float down[3] = {0, -1, 0};
  std::vector<std::pair<std::array<double, 3>, const float*>> cases;
  for (int i = 0; i < 24; ++i) {
    cases.push_back({{0.01 * i - 0.1, 1, 0.02 * i - 0.2}, tilted});
    cases.push_back({{2.2 + 0.03 * i, 0.02 + 0.004 * i, 0.01 * i}, down});
  }
  std::uint32_t h = 2166136261u;
  std::int32_t lit = 0;
  for (const auto& [at, normal] : cases) {
    ShaderVarsRec& v = Point(at[0], at[1], at[2], 0, normal);
    const bool sampled = InitSoftShadowPoint(&v, &light_) && SampleSoftShadow(&v, &light_, 0);
    h = BytesHash(h, &sampled, 1);
    const LightPixel& e = slots_[0];
    h = BytesHash(h, e.colour, sizeof e.colour);
    h = BytesHash(h, e.direction, sizeof e.direction);
    const SoftShadowAccum& a = r.mAccDiffuse;
    h = BytesHash(h, &a.count, sizeof a.count);
    h = BytesHash(h, a.colour, sizeof a.colour);
    lit += sampled ? a.count : 0;
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(h, 3673181166u);
}

// A point whose surface sees the whole light well above its horizon takes
// its targets without testing each against the horizon; one that sees some
// of the light low, or whose horizon cuts it, tests every target.
TEST_F(SoftShadowTest, OnlyAPointThatSeesTheLightWellAboveItsHorizonSkipsTheTargetsTest) {
  CLightSoftShadowRec& r = AreaLight(4, 4, 16);
  const float up[3] = {0, -1, 0};
  const float k = float(std::sqrt(0.5));
  const float tilted[3] = {k, -k, 0};  // its horizon meets the light's plane at x = 0 from (1, 1, 0)
  struct Case {
    const char* name;
    std::array<double, 3> at;
    const float* normal;
    std::uint32_t flags;
    bool clear;
  };
  for (const Case& c : {Case{"under the light", {0.1, 1, -0.2}, up, 0, true},
                        Case{"far beside it, the light a degree up", {60, 1, 0}, up, 0, false},
                        Case{"its horizon through the light", {1, 1, 0}, tilted, 0, false},
                        Case{"lit from both sides", {0.1, 1, -0.2}, up, kLitBothSides, false}}) {
    SCOPED_TRACE(c.name);
    ShaderVarsRec& v = Point(c.at[0], c.at[1], c.at[2], 0, c.normal);
    v.groupFlags = c.flags;
    ASSERT_TRUE(InitSoftShadowPoint(&v, &light_));
    SampleSoftShadow(&v, &light_, 0);
    EXPECT_EQ(r.mClearOfHorizon != 0, c.clear);
  }
  // A point shaded from several positions: each must see the light well up.
  for (const bool far : {false, true}) {
    SCOPED_TRACE(far);
    const TPosFacet positions[2] = {{{0.1, 1, -0.2}, nullptr}, {{far ? 60 : 0.3, 1, 0.1}, nullptr}};
    ShaderVarsRec& v = Point(0.1, 1, -0.2);
    InitPointGI(&r, &v, &light_, up, 7, positions, 2);
    SampleBound(&r, &light_, true);
    EXPECT_EQ(r.mClearOfHorizon != 0, !far);
  }
}

TEST_F(SoftShadowTest, AGrazingPointGetsNoLight) {
  // Two cells seen from (1, 1, 0): one exactly in the surface's plane, one behind it.
  CLightSoftShadowRec& r = CellRow(4, 1, 1, 0.5f, {{0, 1}, {2, 1}});
  const float k = float(std::sqrt(0.5));
  const float n[3] = {-k, k, 0};
  ShaderVarsRec& v = Point(1, 1, 0, 0, n);
  v.groupFlags = kLitBothSides;
  InitPoint(&r, &v, &light_);
  slots_[0] = LightPixel{};
  EXPECT_FALSE(SampleBound(&r, &light_, false));
  // The mean direction lies in the surface: no light rather than 0 / 0.
  EXPECT_EQ(r.mAccDiffuse.count, 1);
  EXPECT_EQ(r.mAccDiffuse.cosine, 0);
  for (float c : slots_[0].colour) EXPECT_EQ(c, 0);
}

// A two-sided light with a range and a dropoff, of the default emission
// exponents (0: the factor grows without bound towards the light's plane),
// seen from back-lit points on its plane or just off it: the cells' weights
// there met 0 x infinity, and the NaN reached the point's ambient light.
TEST_F(SoftShadowTest, PointsOnALightsPlaneGetNoNaN) {
  DropoffRec d{};
  d.distance = 2;
  d.valueAtLight = 1;
  light_.dropoff = &d;
  options_.mTwoSided = 1;
  const CLightSoftShadowRec& r = AreaLight(1, 1, 4);
  InitDropoffTable(&d);
  light_.flags |= kLightRange;
  SetupDropoff(&light_);
  const float up[3] = {0, -1, 0}, along[3] = {1, 0, 0};
  struct Case {
    const char* name;
    std::array<double, 3> at;
    const float* normal;
  } const cases[] = {
      {"on its edge", {0.5, 0, 0}, up},           {"on its corner", {0.5, 0, 0.5}, up},
      {"on a cell's corner", {0.25, 0, 0.25}, up}, {"at its centre", {0, 0, 0}, along},
      {"just off its edge", {0.5, 1e-12, 0}, along},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShaderVarsRec& v = Point(c.at[0], c.at[1], c.at[2], 0, c.normal);
    v.groupFlags = kLitBothSides;
    slots_[0] = LightPixel{};
    ASSERT_TRUE(InitSoftShadowPoint(&v, &light_));
    SampleAreaLightNoShadow(&v, &light_);
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(std::isfinite(v.ambient[k]));
      EXPECT_TRUE(std::isfinite(slots_[0].colour[k]));
      EXPECT_TRUE(std::isfinite(r.mAccDiffuse.colour[k]) && std::isfinite(r.mAccSecond.colour[k]));
    }
  }
  light_.dropoff = nullptr;
}

TEST_F(SoftShadowTest, ACellOfManyTurnsIsSampledOnceInEachOfItsSubCells) {
  // A row of unit cells seen from far below, one of them far brighter: it
  // takes all turns but the dim cells' group.  Ten cells, the first a
  // hundred times brighter: nine turns, three by three sub-cells (more than
  // are weighed at once).  A hundred cells, the middle one ten thousand
  // times brighter: ninety-nine turns, nine by eleven sub-cells (many
  // batches of those weighed at once).  With shadow rays and without, the
  // sub-cells carry the bright cell's light once between them; the sums to
  // the bit: the hash was taken from the sampler as it sampled each
  // sub-cell on its own.
  struct Case {
    int cells, bright, turns;
    float colour;  // the bright cell's share, then the dim ones'; the cosines are 1 to within 1e-5
  };
  std::uint32_t h = 2166136261u;
  for (const Case c : {Case{10, 0, 9, 100.0f / 10 + 9.0f / 10}, Case{100, 50, 99, 10000.0f / 100 + 99.0f / 100}}) {
    std::vector<Cell> cells;
    for (int i = 0; i < c.cells; ++i)
      cells.push_back({float(i) - 0.5f * float(c.cells - 1), i == c.bright ? float(c.cells * c.cells) : 1.0f});
    CLightSoftShadowRec& r = CellRow(float(c.cells), 1, 0.5f, 0.5f, cells);
    for (const bool shadows : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.cells << " cells, shadows " << shadows);
      ShaderVarsRec& v = Point(0, 1000, 0);
      InitPoint(&r, &v, &light_);
      ASSERT_TRUE(SampleBound(&r, &light_, shadows));
      EXPECT_EQ(r.mAccDiffuse.count, c.turns + c.cells - 1);
      for (float x : r.mAccDiffuse.colour) EXPECT_NEAR(x, c.colour, 1e-4f * c.colour);
      h = SumsHash(h, r);
    }
  }
  EXPECT_EQ(h, 2242773077u);
}

// A cell whose centre lies behind the point's surface takes the turns of
// its share of the emission, and the point the light of those of its
// sub-cells in front.  Three cells two wide, the budget 16: the first lies
// wholly behind, the second's centre behind and its right half in front
// (its five turns two by two sub-cells, two of them lit), the third in
// front (its sixteen turns four by four sub-cells, all lit).
TEST_F(SoftShadowTest, ACellFacingAwayLightsThePointThroughItsSubCellsInFront) {
  CLightSoftShadowRec& r = CellRow(6, 1, 1, 0.5f, {{-1, 1}, {1, 1}, {3, 1}});
  options_.mFirstPassMin = 16;
  const float east[3] = {1, 0, 0};
  for (const bool shadows : {false, true}) {
    SCOPED_TRACE(shadows);
    ShaderVarsRec& v = Point(1.2, 0.3, 0, 0, east);
    InitPoint(&r, &v, &light_);
    ASSERT_TRUE(SampleBound(&r, &light_, shadows));
    EXPECT_EQ(r.mAccDiffuse.count, 16 + 2);
  }
}

// Long rows of bright cells (one turn of the budget or several) and dim
// ones (groups through a representative), with and without shadow rays,
// for a plain point and one lit from both sides: the turns come by the
// dozen, groups stay pending from one dozen to the next, and the last one
// fires with the row's end.  Every entry, sum and sample count to the bit:
// the hash was taken from the sampler as it walked a row in one pass.
TEST_F(SoftShadowTest, LongRowsOfCellsKeepEveryBit) {
  const float pattern[] = {1, 0.05f, 0.05f, 3, 0.05f, 1, 0.2f};
  std::uint32_t h = 2166136261u;
  std::int32_t samples = 0;
  for (const int n : {40, 63, 64, 65, 97, 130}) {
    SCOPED_TRACE(n);
    std::vector<Cell> cells;
    for (int i = 0; i < n; ++i) cells.push_back({0.1f * float(i) - 0.05f * float(n - 1), pattern[i % 7]});
    const CLightSoftShadowRec& r = CellRow(0.1f * float(n), 1, 0.05f, 0.5f, cells);
    for (const std::uint32_t flags : {0u, std::uint32_t(kLitBothSides)})
      for (const bool shadows : {false, true})
        for (const auto& p : {std::array<double, 3>{0, 1, 0}, {0.7, 2, 0.3}}) {
          ShaderVarsRec& v = Point(p[0], p[1], p[2]);
          v.groupFlags = flags;
          ASSERT_TRUE(InitSoftShadowPoint(&v, &light_));
          const bool lit = shadows ? SampleSoftShadow(&v, &light_, 0) : SampleAreaLightNoShadow(&v, &light_);
          h = BytesHash(h, &lit, 1);
          const LightPixel& e = slots_[0];
          h = BytesHash(h, e.colour, sizeof e.colour);
          h = BytesHash(h, e.direction, sizeof e.direction);
          h = SumsHash(h, r);
          samples += r.mAccDiffuse.count + r.mAccSecond.count;
        }
  }
  EXPECT_GT(samples, 0);
  EXPECT_EQ(h, 2640939161u);
}

// Every bit a point's sampling leaves: the light's entry, the sums, the
// record's seed and each cell's weighing, random state and position.
std::uint32_t SampledBits(const CLightSoftShadowRec& r, const LightPixel& e) {
  std::uint32_t h = BytesHash(2166136261u, e.colour, sizeof e.colour);
  h = BytesHash(h, e.direction, sizeof e.direction);
  h = BytesHash(h, &e.cosine, sizeof e.cosine);
  h = SumsHash(h, r);
  h = BytesHash(h, &r.mSeed, sizeof r.mSeed);
  for (const TSample& s : r.mSamples) {
    h = BytesHash(h, s.mDir, sizeof s.mDir);
    for (const double* x : {&s.mDist, &s.mSolid, &s.mWeight, &s.mCosRecv}) h = BytesHash(h, x, sizeof *x);
    h = BytesHash(h, &s.mRand, sizeof s.mRand);
    const std::ptrdiff_t at = s.mRef ? s.mRef - r.mPositions : -1;
    h = BytesHash(h, &at, sizeof at);
  }
  return h;
}

// The lanes the set-up gives a rectangular light's cells weigh them to the
// bit as the cells themselves do: cell counts that fill the lanes and that
// leave spare ones, points shaded from one position and from several (each
// cell from the next in turn), lit on one side and on both, without shadow
// rays and with them (whose targets step the cells' random states).
TEST_F(SoftShadowTest, TheCellsLanesWeighThemAsTheCellsDo) {
  for (const std::int32_t samples : {37, 100}) {
    CLightSoftShadowRec& r = AreaLight(4, 3, samples);
    for (const std::uint32_t count : {1u, 3u})
      for (const std::uint32_t flags : {0u, std::uint32_t(kLitBothSides)})
        for (const bool shadows : {false, true})
          for (const auto& p : {std::array<double, 3>{0.3, 1, -0.2}, {3.5, 0.4, 1.5}}) {
            SCOPED_TRACE(testing::Message() << samples << " cells, " << count << " positions, flags " << flags
                                            << ", shadows " << shadows << " at " << p[0]);
            std::vector<TPosFacet> positions;
            for (std::uint32_t k = 0; k < count; ++k)
              positions.push_back({{p[0] + 0.01 * k, p[1] + 0.005 * k, p[2] - 0.02 * k}, nullptr});
            const float n[3] = {0, -1, 0};
            auto sample = [&] {
              ShaderVarsRec& v = Point(p[0], p[1], p[2]);
              v.groupFlags = flags;
              InitPointGI(&r, &v, &light_, n, 77, positions.data(), count);
              EXPECT_TRUE(SampleBound(&r, &light_, shadows));
              return SampledBits(r, slots_[0]);
            };
            ExpectLanesSampleAsCells(r, sample);
          }
  }
}

// A point at a cell's very centre, on the light's plane, lit from both
// sides: that cell has no direction and no weight, through the lanes as
// without them, and the walk takes the other cells' turns alike.
TEST_F(SoftShadowTest, ACellAtThePointWeighsAsWithoutTheLanes) {
  CLightSoftShadowRec& r = CellRow(6, 1, 0.5f, 0.5f, {{-2, 1}, {-1, 0.5f}, {0, 1}, {1, 2}, {2, 1}});
  const float along[3] = {1, 0, 0};
  for (const bool shadows : {false, true}) {
    SCOPED_TRACE(shadows);
    auto sample = [&] {
      ShaderVarsRec& v = Point(0, 0, 0, 0, along);
      v.groupFlags = kLitBothSides;
      InitPoint(&r, &v, &light_);
      EXPECT_TRUE(SampleBound(&r, &light_, shadows));
      EXPECT_GT(r.mAccDiffuse.count + r.mAccSecond.count, 0);
      return SampledBits(r, slots_[0]);
    };
    ExpectLanesSampleAsCells(r, sample);
  }
}

// Every width of lanes the processor has weighs the cells to the same bits:
// the record's own cells through their lanes and without them, for counts
// that take one block, fill the widest lanes and leave spare ones, and the
// sub-cells of a cell of many turns, a batch and a few or many batches.
TEST_F(SoftShadowTest, EveryWidthOfLanesWeighsTheCellsToTheSameBits) {
  const auto eachWidth = [](const auto& sample) {
    std::uint32_t widest = 0;
    for (const CellLaneWidth w : CellLaneWidths()) {
      UseCellLanes(w);
      const std::uint32_t bits = sample();
      if (w == WidestCellLanes())
        widest = bits;
      else
        EXPECT_EQ(bits, widest) << int(w) << " lanes";
    }
  };
  const float n[3] = {0, -1, 0};
  for (const std::int32_t samples : {1, 7, 8, 9, 100}) {
    CLightSoftShadowRec& r = AreaLight(4, 3, samples);
    for (const std::uint32_t count : {1u, 3u})
      for (const auto& p : {std::array<double, 3>{0.3, 1, -0.2}, {3.5, 0.4, 1.5}}) {
        SCOPED_TRACE(testing::Message() << samples << " cells, " << count << " positions at " << p[0]);
        std::vector<TPosFacet> positions;
        for (std::uint32_t k = 0; k < count; ++k)
          positions.push_back({{p[0] + 0.01 * k, p[1] + 0.005 * k, p[2] - 0.02 * k}, nullptr});
        const auto sample = [&] {
          ShaderVarsRec& v = Point(p[0], p[1], p[2]);
          InitPointGI(&r, &v, &light_, n, 77, positions.data(), count);
          EXPECT_TRUE(SampleBound(&r, &light_, false));
          return SampledBits(r, slots_[0]);
        };
        ASSERT_TRUE(r.mLanes.Fits(r.mSamples.Data(), r.mSamples.Count(), LightCellFrame(&light_), r.mArea));
        eachWidth(sample);
        r.mLanes.Free();
        eachWidth(sample);
        ASSERT_TRUE(Dup2Threads(&light_));
      }
  }
  // The bright first cell takes most of the budget: its sub-cells are
  // weighed in a batch and a few, or in many batches.
  std::vector<Cell> cells;
  for (int i = 0; i < 10; ++i) cells.push_back({float(i) - 4.5f, i == 0 ? 100.0f : 1.0f});
  CLightSoftShadowRec& r = CellRow(10, 1, 0.5f, 0.5f, cells);
  for (const float budget : {1.0f, 100.0f})
    for (const bool shadows : {false, true}) {
      SCOPED_TRACE(testing::Message() << "budget " << budget << ", shadows " << shadows);
      options_.mFirstPassMin = budget;
      eachWidth([&] {
        ShaderVarsRec& v = Point(0.3, 40, 0.2);
        InitPoint(&r, &v, &light_);
        EXPECT_TRUE(SampleBound(&r, &light_, shadows));
        EXPECT_GE(r.mAccDiffuse.count, 9 + 9);
        return SampledBits(r, slots_[0]);
      });
    }
}

// Lanes no longer of the record's cells or of the light's frame are not
// read: a point sampled after the light moved or lost cells without a new
// set-up is lit as after one.
TEST_F(SoftShadowTest, LanesOfAnotherFrameOrOtherCellsAreNotRead) {
  struct Case {
    const char* name;
    void (*change)(LightRec& light, CLightSoftShadowRec& r);
  };
  const Case cases[] = {
      {"moved", [](LightRec& l, CLightSoftShadowRec&) { l.position[0] += 0.5; }},
      {"turned", [](LightRec& l, CLightSoftShadowRec&) { std::swap(l.matrix[0].m[0][0], l.matrix[0].m[0][2]); }},
      {"fewer cells", [](LightRec&, CLightSoftShadowRec& r) { ASSERT_TRUE(r.mSamples.SetCapacity(13)); }},
  };
  const LightRec original = light_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    light_.position[0] = original.position[0];
    light_.matrix[0] = original.matrix[0];
    CLightSoftShadowRec& r = AreaLight(3, 2, 16);
    auto sample = [&] {
      ShaderVarsRec& v = Point(0.4, 1.5, 0.3);
      EXPECT_TRUE(InitSoftShadowPoint(&v, &light_));
      EXPECT_TRUE(SampleAreaLightNoShadow(&v, &light_));
      return SampledBits(r, slots_[0]);
    };
    const std::uint32_t before = sample();
    c.change(light_, r);
    const std::uint32_t changed = sample();
    ASSERT_TRUE(Dup2Threads(&light_));
    EXPECT_EQ(changed, sample());
    EXPECT_NE(changed, before);
  }
}

// Back light, translucency and a shadow catcher's unshadowed light take the
// samples the plain diffuse light takes, each into a sum of its own.
TEST_F(SoftShadowTest, BackLightTranslucencyAndTheUnshadowedLightTakeThePlainLightsSamples) {
  CLightSoftShadowRec& r = AreaLight(3, 2, 16);
  for (int k = 0; k < 3; ++k) attributes_.word[24 + k] = 1;  // the back light's colour
  // The same point facing the light, then facing away and lit on both sides.
  const float away[3] = {0, 1, 0};
  ShaderVarsRec& front = Point(0.4, 2, 0.3);
  InitPoint(&r, &front, &light_);
  ASSERT_TRUE(SampleBound(&r, &light_, false));
  const SoftShadowAccum lit = r.mAccDiffuse;
  ASSERT_GT(lit.count, 0);
  EXPECT_EQ(r.mAccSecond.count, 0);
  ShaderVarsRec& back = Point(0.4, 2, 0.3, 0, away);
  back.groupFlags = kLitBothSides;
  InitPoint(&r, &back, &light_);
  SampleBound(&r, &light_, false);
  EXPECT_EQ(r.mAccDiffuse.count, 0);
  // Every cell is taken as often, each sample's light through its cosine.
  EXPECT_EQ(r.mAccSecond.count, lit.count);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(r.mAccSecond.colour[k], lit.colour[k]);

  // Translucent, letting half through: half in front (exactly, a power of
  // two), half behind.
  light_.internalFlags |= kLightTranslucentShadows;
  attributes_.word[kWordTranslucency] = 1;
  attributes_.word[kWordTranslucencyBase] = 0.5f;
  ShaderVarsRec& translucent = Point(0.4, 2, 0.3);
  translucent.groupFlags = kTranslucentSurface;
  InitPoint(&r, &translucent, &light_);
  ASSERT_TRUE(SampleBound(&r, &light_, false));
  EXPECT_EQ(r.mAccDiffuse.count, lit.count);
  EXPECT_EQ(r.mAccSecond.count, lit.count);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r.mAccDiffuse.colour[k], lit.colour[k] / 2);
    EXPECT_GT(r.mAccSecond.colour[k], 0);
  }
  light_.internalFlags &= ~kLightTranslucentShadows;

  // A shadow catcher's point also sums the light before shadows: far below
  // the light every cosine is 1 to within 1e-5, and the two sums agree.
  ShaderVarsRec& caught = Point(0, 1000, 0);
  caught.groupFlags = 0x1000;  // the shadow catcher reads the unshadowed light
  InitPoint(&r, &caught, &light_);
  ASSERT_TRUE(SampleBound(&r, &light_, false));
  for (int k = 0; k < 3; ++k) {
    EXPECT_GT(slots_[0].unshadowedColour[k], 0);
    EXPECT_NEAR(slots_[0].unshadowedColour[k], r.mAccDiffuse.colour[k], 1e-4 * r.mAccDiffuse.colour[k]);
  }
}

TEST_F(SoftShadowTest, TheAdaptiveSamplerPlacesCellsByTheMapsEnergy) {
  // A 64 x 64 map centred under the light at one pixel per unit.
  const int side = 64;
  MapPlacement place;
  place.centreX = place.centreY = 32;
  struct Case {
    const char* name;
    float bright, dim;  // the top-left quadrant's value and the others'
  };
  for (const Case& c : {Case{"uniform", 1, 1}, Case{"one bright quadrant", 10, 0.1f}}) {
    SCOPED_TRACE(c.name);
    std::vector<float> rgb(std::size_t(side) * side * 3);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        for (int k = 0; k < 3; ++k) rgb[(std::size_t(y) * side + x) * 3 + k] = (x < 32 && y < 32 ? c.bright : c.dim) * (k + 1) / 3;
    CAdaptiveSampler sampler;
    ASSERT_TRUE(sampler.SetPixels(0, 0, side, side, rgb.data(), place));
    TSamplesVec samples;
    ASSERT_TRUE(samples.SetCapacity(16));
    for (int i = 0; i < 16; ++i) samples.AppendNew();
    ASSERT_TRUE(sampler.Exec(&samples));
    int inBright = 0;
    float area = 0;
    for (const TSample& s : samples) {
      // Where the cell's light comes from: the energy-weighted centre of its pixels.
      double ex = 0, ey = 0, e = 0;
      for (int y = int(s.mPos[1] - s.mHalf[1]) + 32; y < int(s.mPos[1] + s.mHalf[1]) + 32; ++y)
        for (int x = int(s.mPos[0] - s.mHalf[0]) + 32; x < int(s.mPos[0] + s.mHalf[0]) + 32; ++x) {
          const double v = x < 32 && y < 32 ? c.bright : c.dim;
          ex += v * x, ey += v * y, e += v;
        }
      if (ex / e < 32 && ey / e < 32) ++inBright;
      area += 4 * s.mHalf[0] * s.mHalf[1];
      // A cell's colour is the mean of its pixels: blue at full value.
      EXPECT_GE(s.mColor[2], c.dim * 0.99f);
      EXPECT_LE(s.mColor[2], c.bright * 1.01f);
    }
    EXPECT_NEAR(area, side * side, 1);
    // 0.9 of blue's mean over the map, the brightest channel.
    EXPECT_FLOAT_EQ(samples.mColorScale, 0.9f * (c.bright + 3 * c.dim) / 4);
    if (c.bright == c.dim) {
      // Equal but for the whole pixels the cuts fall on: within a tenth.
      for (const TSample& s : samples) EXPECT_NEAR(4 * s.mHalf[0] * s.mHalf[1], side * side / 16.0f, 25.6f);
    } else {
      EXPECT_GE(inBright, 12);
    }
  }
}

// The cells of a light placed by its map's energy light a point as cells of
// the pattern coloured by the map do, on the scale of the map's brightest
// channel: its mean over the map gives 1 / 0.9 of the light's intensity.  So
// does the light's average and a photon's colour.  Under a bright quadrant of
// the map a point gets the quadrant's light, not that of a dim one.
TEST_F(SoftShadowTest, AMapDrivenLightLightsAsItsMapShows) {
  const int side = 64;
  // 64 x 64 texels over the light's 4 x 4 units; block row r is texel row r.
  MapPlacement place;
  place.centreX = place.centreY = 32;
  place.scaleX = place.scaleY = 16;
  struct Case {
    const char* name;
    float bright, dim;  // the quadrant at light x < 0, y < 0 and the others
  };
  // Points under two quadrants across from each other and far below.
  const double points[3][3] = {{-1, 0.3, 1}, {1, 0.3, -1}, {0.1, 2, -0.2}};
  for (const Case& c : {Case{"uniform", 0.5f, 0.5f}, Case{"one bright quadrant", 1, 0.1f}}) {
    SCOPED_TRACE(c.name);
    auto value = [&](double x, double y) { return x < 0 && y < 0 ? c.bright : c.dim; };
    CLightSoftShadowRec& r = AreaLight(4, 4, 256);
    light_.intensity = 2;
    for (float& k : light_.colour) k = 2;
    // The reference: the pattern's cells, each of the map's colour under it.
    for (TSample& s : r.mSamples)
      for (float& k : s.mColor) k = 2 * value(s.mPos[0], s.mPos[1]);
    ASSERT_TRUE(Dup2Threads(&light_));
    auto lit = [&](const double* p) {
      ShaderVarsRec& v = Point(p[0], p[1], p[2]);
      EXPECT_TRUE(InitSoftShadowPoint(&v, &light_));
      EXPECT_TRUE(SampleAreaLightNoShadow(&v, &light_));
      return double(slots_[0].colour[0] * slots_[0].cosine);
    };
    double reference[3];
    for (int k = 0; k < 3; ++k) reference[k] = lit(points[k]);
    std::vector<float> rgb(std::size_t(side) * side * 3);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        for (int k = 0; k < 3; ++k) rgb[(std::size_t(y) * side + x) * 3 + k] = value(x - 32, y - 32);
    CAdaptiveSampler sampler;
    ASSERT_TRUE(sampler.SetPixels(0, 0, side, side, rgb.data(), place));
    ASSERT_TRUE(sampler.Exec(&r.mSamples));
    TextureMapRec map{};
    r.mMap = &map;
    InitAreaAvrg(&r, &light_);
    ASSERT_TRUE(Dup2Threads(&light_));
    // The brightest channel's mean over the map.
    const double mean = (c.bright + 3 * c.dim) / 4;
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(lit(points[k]), reference[k] / (0.9 * mean), 0.05 * reference[k] / (0.9 * mean));
    }
    // One of the two near points lies under the bright quadrant.
    if (c.bright != c.dim) EXPECT_GT(std::max(reference[0], reference[1]), 2 * std::min(reference[0], reference[1]));
    // The average's brightest channel is three quarters of the intensity.
    for (float k : r.mAverage.mColor) EXPECT_NEAR(k, 0.75f * 2, 1e-5f);
    if (c.bright == c.dim) {
      float photon[3] = {r.mSamples[0].mColor[0], r.mSamples[0].mColor[1], r.mSamples[0].mColor[2]};
      ScaleMapColor(r, photon);
      for (float k : photon) EXPECT_NEAR(k, 1 / 0.9f, 1e-4f);
    }
    r.mMap = nullptr;
  }
}

TEST_F(SoftShadowTest, APixelsSamplesSpreadOverItsCoveredSubSamples) {
  AreaLight(2, 2, 16);
  auto group = std::make_unique<GroupRec>();
  group->samplingGrid = 2;
  Facet facet{};
  facet.group = group.get();
  facet.depthPlane[2] = 2;
  gRenderScene.RayTracingActive = true;
  ShaderVarsRec& v = Point(0, 2, 0);
  v.group = group.get();
  v.facet = &facet;
  v.blockX = 40, v.blockY = 20;
  CLightSoftShadowRec& r = light_.area->records[0];
  // Bit i * 2 + j of the mask is the sub-sample in row i, column j of the pixel.
  struct Case {
    std::uint8_t mask;
    std::vector<std::pair<int, int>> subSamples;  // column, row from the pixel's origin
  };
  std::uint8_t mask = 0;
  v.sampleMask = &mask;
  for (const Case& c : {Case{0x9, {{0, 0}, {1, 1}}}, Case{0x6, {{1, 0}, {0, 1}}}, Case{0, {}}}) {
    SCOPED_TRACE(int(c.mask));
    DebugLines().clear();
    mask = c.mask;
    InitPoint(&r, &v, &light_);
    InitPosFacet(&r);
    ASSERT_EQ(r.mPositionCount, c.subSamples.size());
    for (std::size_t i = 0; i < c.subSamples.size(); ++i) {
      double p[3];
      ScreenToFacetPoint(&facet, &p[0], &p[1], &p[2], 40 + c.subSamples[i].first, 20 + c.subSamples[i].second);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(r.mPositions[i].position[k], p[k]) << i;
      EXPECT_EQ(r.mPositions[i].facet, &facet);
    }
    EXPECT_EQ(!DebugLines().empty() && DebugLines().back() == "empty InitPosFacet", c.subSamples.empty());
  }
  // With no sub-sample covered the point is sampled from itself.
  EXPECT_TRUE(SampleAreaLightNoShadow(&v, &light_));
  // A ray's point, or a frame without the ray tracer, stands for itself.
  v.parent = &v;
  InitPosFacet(&r);
  ASSERT_EQ(r.mPositionCount, 1u);
  EXPECT_EQ(r.mPositions[0].position[1], 2);
}

TEST_F(SoftShadowTest, ALightTextureFiltersEverySampleOfAnAreaLight) {
  AreaLight(4, 4, 16);
  auto maps = std::make_unique<GroupRec>();
  ShaderVarsRec& v = Point(0, 2, 0);
  ASSERT_TRUE(InitSoftShadowPoint(&v, &light_));
  ASSERT_TRUE(SampleAreaLightNoShadow(&v, &light_));
  const float plain = slots_[0].colour[0] * slots_[0].cosine;
  light_.maps = maps.get();
  light_.secondFlags |= kAreaMapInGI;
  struct Case {
    float sample[4];  // alpha, red, green, blue
    bool lit;
    float share;
  };
  for (const Case& c : {Case{{1, 0.5f, 0.5f, 0.5f}, true, 0.5f}, Case{{0.5f, 0, 0, 0}, true, 0.5f},
                        Case{{1, 0, 0, 0}, false, 0}}) {
    SCOPED_TRACE(c.sample[1]);
    gLights = LightDoubles{};
    std::vector<std::int32_t> modes;
    gLights.mapGroup = [&](GroupRec* holder, std::int32_t mode, const double*, float* out) {
      EXPECT_EQ(holder, maps.get());
      modes.push_back(mode);
      std::copy(c.sample, c.sample + 4, out);
    };
    EXPECT_EQ(SampleAreaLightNoShadow(&v, &light_), c.lit);
    // Once per sample taken, by direction.
    if (c.lit) {
      EXPECT_EQ(modes.size(), std::size_t(light_.area->records[0].mAccDiffuse.count));
    }
    EXPECT_FALSE(modes.empty());
    for (std::int32_t m : modes) EXPECT_EQ(m, 3);
    if (c.lit) {
      EXPECT_NEAR(slots_[0].colour[0] * slots_[0].cosine, plain * c.share, 1e-4 * plain);
    }
  }
  gLights = LightDoubles{};
}

TEST_F(SoftShadowTest, CellsTakeTheLightTextureAveragedOverThem) {
  // Red where the texture covers the light (x < 0), the light's own colour elsewhere.
  auto maps = std::make_unique<GroupRec>();
  light_.maps = maps.get();
  light_.intensity = 2;
  for (float& c : light_.colour) c = 0.5f;
  std::vector<std::int32_t> modes;
  gLights.mapGroup = [&](GroupRec*, std::int32_t mode, const double* xyz, float* out) {
    modes.push_back(mode);
    if (xyz[0] < 0) out[0] = 1, out[1] = 1;
  };
  const CLightSoftShadowRec& r = AreaLight(4, 4, 16);
  gLights = LightDoubles{};
  EXPECT_EQ(modes.size(), 16u * 32u);
  for (std::int32_t m : modes) ASSERT_EQ(m, 2);
  for (const TSample& s : r.mSamples) {
    SCOPED_TRACE(s.mPos[0]);
    const float red = s.mPos[0] < 0 ? 2.0f : 0.5f, other = s.mPos[0] < 0 ? 0.0f : 0.5f;
    EXPECT_FLOAT_EQ(s.mColor[0], red);
    EXPECT_FLOAT_EQ(s.mColor[1], other);
  }
  // The light's mean follows its cells.
  EXPECT_FLOAT_EQ(r.mAverage.mColor[0], (2.0f + 0.5f) / 2);
}

}  // namespace
