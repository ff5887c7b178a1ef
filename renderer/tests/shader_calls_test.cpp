// The per-sample calls of a shader instance: when the library is called, the
// call code it sees, and how its results are blended into the sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "later_stage_doubles.h"
#include "renderer/Source/CalcColorStages.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "shader_fixture.h"

namespace {

// Drives a probe shader that returns the results set in its ProbeParameters and notes in probe_
// what each call showed it. All tests share one group and one sample, v_, whose surface block is
// attributes_. The probe's call count runs on through a test, so a test with several calls either
// compares differences or expects the running total.
class ShaderCallsTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    file_ = ShaderFile("probe");
    group_ = Group();
    v_.attributes = &attributes_;
    v_.group = group_;
    v_.threadIndex = 0;
    v_.normal[2] = 1;
    v_.view[2] = 1;
    v_.lightsOn = 1;
  }
  void TearDown() override {
    // gJob is global, so a map generation flag left on would change the call code seen by later
    // tests.
    gJob.glowSourceFrame = false;
    ShaderTest::TearDown();
  }
  ShaderInstance* Make(const ProbeParameters& p, const Override& o = Override{}) {
    // Opens a further instance on the same group at each call. A failure is only recorded here, as
    // an ASSERT cannot be used in a function that returns a value, so the caller still receives
    // the null.
    ShaderInstance* s = Open(group_, file_, p, o);
    EXPECT_NE(s, nullptr);
    return s;
  }
  // The flags and needs words of thread 0's record, which every call restores.
  void ExpectRestored(const ShaderInstance* s, std::uint32_t flags, std::uint32_t needs) {
    // A call puts its own flags and needs into the record while it runs. If they stayed there, the
    // next call would start from the wrong words.
    EXPECT_EQ(s->threadRecords[0].resultFlags, flags);
    EXPECT_EQ(s->threadRecords[0].needs, needs);
  }

  std::int32_t file_ = 0;
  GroupRec* group_ = nullptr;
  GroupAttributes attributes_{};
  ShaderVarsRec v_{};
};

// The strength is the amount times a linear fall-off, (extent - |x|) / extent. At x = 0.5 with
// extent 1 that is 0.5, at x = -1 it is 0 and the library is not called at all. An extent of 0
// sets no limit, so x = 100 still gets the full result.
TEST_F(ShaderCallsTest, NoCallWithoutStrengthAndTheExtentFallsOff) {
  struct Case {
    const char* name;
    float amount;
    float extent;
    double x;
    int calls;
    float green;
  } const cases[] = {
      {"amount 0", 0, 0, 0, 0, 0},
      {"outside the extent", 1, 1, 2, 0, 0},
      {"on its edge", 1, 1, -1, 0, 0},
      {"half way out", 1, 1, 0.5, 1, 0.5f},
      {"no extent", 1, 0, 100, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeParameters p = Probed(kShaderColourResult);
    p.colour[1] = 1;
    Override o;
    o.amount = c.amount;
    o.extent[0] = c.extent;
    ShaderInstance* s = Make(p, o);
    attributes_ = GroupAttributes{};
    v_.position[0] = c.x;
    const int before = probe_.shadeCalls;
    ShaderShade(s, &v_);
    EXPECT_EQ(probe_.shadeCalls - before, c.calls);
    EXPECT_FLOAT_EQ(attributes_.word[1], c.green);
  }
}

TEST_F(ShaderCallsTest, ResultsBlendByTheStrengthIntoTheSurfaceOrTheLitSample) {
  ProbeParameters p = Probed(kShaderColourResult | kShaderScalarResult | kShaderAddedColour);
  p.colour[1] = 1;
  p.scalar = 0.5f;
  p.added[2] = 0.4f;
  Override o;
  o.amount = 0.5f;
  ShaderInstance* surface = Make(p, o);
  attributes_.word[0] = 1;
  attributes_.word[30] = 1;
  ShaderShade(surface, &v_);
  // Each result moves the old value by the strength: red goes 1 + (0 - 1) x 0.5 = 0.5 and word 30
  // goes 1 + (0.5 - 1) x 0.5 = 0.75. The added colour is scaled but replaces nothing: 0.4 x 0.5 =
  // 0.2.
  EXPECT_FLOAT_EQ(attributes_.word[0], 0.5f);
  EXPECT_FLOAT_EQ(attributes_.word[1], 0.5f);
  EXPECT_FLOAT_EQ(attributes_.word[30], 0.75f);
  EXPECT_FLOAT_EQ(v_.colour[2], 0.2f);  // added
  ExpectRestored(surface, p.flags, 0x400008);

  // A shader that lights the sample gives the lit colour.
  p.flags |= kShaderUsesLighting;
  // A second instance is opened because the changed flags have to be in place when the shader is
  // opened. With lighting in use, the colour goes to v_.colour and the scalar to v_.alpha instead
  // of words 0-2 and 30.
  ShaderInstance* lit = Make(p, o);
  v_.colour[0] = 1;
  // Clears the 0.2 added by the first call, so that the blue read below comes from this call
  // alone.
  v_.colour[2] = 0;
  v_.alpha = 1;
  ShaderShade(lit, &v_);
  EXPECT_FLOAT_EQ(v_.colour[0], 0.5f);
  EXPECT_FLOAT_EQ(v_.colour[1], 0.5f);
  EXPECT_FLOAT_EQ(v_.colour[2], 0.2f);
  EXPECT_FLOAT_EQ(v_.alpha, 0.75f);
  EXPECT_FLOAT_EQ(attributes_.word[1], 0.5f);  // the surface is left alone
}

TEST_F(ShaderCallsTest, AMaskValueOfNoneCallsTheShaderAndBlendsNothing) {
  ProbeParameters p = Probed(kShaderColourResult);
  p.colour[1] = 1;
  Override o;
  o.blend = 0x8;  // bits 2-3 = 2: weighted by the mask
  ShaderInstance* s = Make(p, o);
  // The mask measures the sample's base colour: black masks everything.
  ResetReactive(&v_);
  // Unlike an amount of 0, a mask of 0 does not save the call. It only takes the weight from the
  // blend, and the record must still be restored afterwards.
  ShaderShade(s, &v_);
  EXPECT_EQ(probe_.shadeCalls, 1);
  EXPECT_FLOAT_EQ(attributes_.word[1], 0);
  ExpectRestored(s, p.flags, 0x400008);
  const float grey[4] = {1, 0.25f, 0.25f, 0.25f};
  // With a grey of 0.25 the mask weighs the shader's green of 1 by 0.25, so word 1 rises from 0 to
  // 0.25.
  std::copy(grey, grey + 4, v_.reactiveSources[32]);
  ShaderShade(s, &v_);
  EXPECT_FLOAT_EQ(attributes_.word[1], 0.25f);
}

TEST_F(ShaderCallsTest, AMapResultIsAppliedOnlyWithCoverage) {
  // Kind 10 drives the surface colour (words 0-2), which starts black.
  struct Case {
    const char* name;
    std::uint32_t kindWord;
    float coverage;
    float red;  // word 0 afterwards: the map's red by the coverage
  } const cases[] = {
      {"no coverage", 10, 0, 0},
      {"half coverage", 10, 0.5f, 0.125f},
      {"inverted coverage", 10 | 0x4000, 0, 0.25f},
      {"inverted colour", 10 | 0x2000, 1, 0.75f},
  };
  // The map colour is 0.25. Half coverage gives 0.25 x 0.5 = 0.125; bit 0x4000 turns coverage 0
  // into 1 and lets the whole 0.25 through; bit 0x2000 turns the colour into 1 - 0.25 = 0.75.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeParameters p = Probed(kShaderMapResult);
    p.coverage = c.coverage;
    p.mapColour[0] = 0.25f;
    Override o;
    o.kindWord = c.kindWord;
    ShaderInstance* s = Make(p, o);
    // Word 0 has to start black in each case, or the blend would begin from the red of the case
    // before.
    attributes_ = GroupAttributes{};
    ShaderShade(s, &v_);
    EXPECT_FLOAT_EQ(attributes_.word[0], c.red);
  }
}

TEST_F(ShaderCallsTest, AClipKeepsWhatTheAmountLeavesAboveAHalf) {
  struct Case {
    float amount;
    std::uint32_t flags;
    float scalar, coverage, colour;
    std::int32_t keep;
  } const cases[] = {
      {1, kShaderScalarResult, 0, 0, 0, 0},
      {0.4f, kShaderScalarResult, 0, 0, 0, 1},
      {1, kShaderScalarResult, 0.5f, 0, 0, 1},
      {1, kShaderMapResult, 0, 1, 0.2f, 0},   // (0.2 - 1) x 1 + 1
      {1, kShaderMapResult, 0, 0.5f, 0, 1},   // (0 - 1) x 0.5 + 1
      {1, kShaderScalarResult | kShaderUsesLighting, 0, 0, 0, 1},
      {0, kShaderScalarResult, 0, 0, 0, 1},
  };
  // The value tested is (scalar - 1) x amount + 1, and exactly a half still keeps the sample.
  // Scalar 0 at amount 0.4 leaves 0.6 and is kept, at amount 1 it leaves 0 and is clipped. A
  // shader that uses lighting never clips here, even with scalar 0 at full amount.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " " << c.flags);
    ProbeParameters p = Probed(c.flags, 0x3);
    p.scalar = c.scalar;
    p.coverage = c.coverage;
    p.mapColour[0] = p.mapColour[1] = p.mapColour[2] = c.colour;
    Override o;
    o.amount = c.amount;
    o.kindWord = 5;
    ShaderInstance* s = Make(p, o);
    // Read before the call because the resting words differ from case to case.
    const std::uint32_t flags = s->threadRecords[0].resultFlags, needs = s->threadRecords[0].needs;
    EXPECT_EQ(ShaderShadeClip(s, &v_), c.keep);
    ExpectRestored(s, flags, needs);
  }
  // The scalar is 1 when the shader is entered, so one that leaves it untouched clips nothing: (1
  // - 1) x amount + 1 = 1. The needs are 0 during the call although the instance was opened with
  // 0x3.
  EXPECT_FLOAT_EQ(probe_.scalarOnEntry, 1);
  EXPECT_EQ(probe_.needs, 0u);
}

TEST_F(ShaderCallsTest, ADisplacementOutsideTheExtentReturnsBeforeTheCall) {
  ProbeParameters p = Probed(kShaderDisplaces, 0x3);
  p.displacement[0] = 2;
  Override o;
  o.extent[2] = 4;
  o.amount = 0.5f;
  ShaderInstance* s = Make(p, o);
  ShaderCallRecord& r = s->threadRecords[0];
  // A marker value. Finding 9 afterwards tells an early return, which leaves the record alone,
  // from a call that wrote 0.
  r.displacement[0] = 9;
  // The extent is measured from the record's point and not from v_.position, which stays at the
  // origin. At -4 the fall-off is exactly 0.
  r.point[2] = -4;
  ShaderShadeDisplacement(s, &v_);
  EXPECT_EQ(probe_.shadeCalls, 0);
  EXPECT_FLOAT_EQ(r.displacement[0], 9);
  r.point[2] = 1;  // a quarter in: (4 - 1) / 4
  ShaderShadeDisplacement(s, &v_);
  EXPECT_EQ(probe_.shadeCalls, 1);
  EXPECT_EQ(probe_.flags, std::uint32_t(kShaderDisplaces));
  EXPECT_EQ(probe_.needs, 0u);
  // The shader's 2 is scaled in the record by the amount and the fall-off: 2 x 0.5 x 0.75 = 0.75.
  EXPECT_FLOAT_EQ(r.displacement[0], 2 * 0.5f * 0.75f);
  ExpectRestored(s, kShaderDisplaces, 0x3);
}

TEST_F(ShaderCallsTest, ABumpTiltsTheNormalAlongItsAxesAndAFlatGradientLeavesIt) {
  ProbeParameters p = Probed(kShaderBumpResult);
  ShaderInstance* flat = Make(p);
  float n[3] = {0, 0, 2};  // not unit: a flat gradient leaves it so
  ShaderShadeBump(flat, &v_, &n[0], &n[1], &n[2]);
  EXPECT_EQ(probe_.shadeCalls, 1);
  EXPECT_EQ(probe_.flags, std::uint32_t(kShaderBumpResult));
  EXPECT_FLOAT_EQ(n[2], 2);
  // The resting needs are 0 for a bump result, against 0x400008 for the colour results, though
  // neither test passes a needs word.
  ExpectRestored(flat, kShaderBumpResult, 0);

  // From the normal (0, 0, 1) this gives (-1, 0, 1), which has length sqrt(2), so x and z end at
  // -0.7071 and 0.7071.
  p.bump[0] = 1;
  Override o;
  o.bumpScale = 1;
  ShaderInstance* tilted = Make(p, o);
  float m[3] = {0, 0, 1};
  ShaderShadeBump(tilted, &v_, &m[0], &m[1], &m[2]);
  // N - 1 x 1 x (1, 0, 0), normalised.
  EXPECT_NEAR(m[0], -std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(m[2], std::sqrt(0.5f), 1e-6);
  // The same blend step tilts the sample's normal in a shading call.
  ShaderShade(tilted, &v_);
  EXPECT_NEAR(v_.normal[0], -std::sqrt(0.5f), 1e-6);
}

TEST_F(ShaderCallsTest, AReflectionMapShaderIsCalledWithTheReflectedDirection) {
  ProbeParameters p = Probed(kShaderUsesLighting | kShaderColourResult);
  Override o;
  o.kindWord = 28;
  ShaderInstance* s = Make(p, o);
  // V . N is 0.8, so the reflected direction is V - 1.6 N = (0, 0.6, -0.8), which the probe must
  // receive as its point.
  const float V[3] = {0, 0.6f, 0.8f}, N[3] = {0, 0, 1};
  for (int k = 0; k < 3; ++k) v_.view[k] = V[k], v_.normal[k] = N[k];
  attributes_.word[0] = 0.3f;
  v_.reflection[0] = 0.9f;
  ShaderShade(s, &v_);
  ASSERT_EQ(probe_.shadeCalls, 1);
  // R0 = V - 2 (V . N) N
  EXPECT_FLOAT_EQ(probe_.point[0], 0);
  EXPECT_FLOAT_EQ(probe_.point[1], 0.6f);
  EXPECT_FLOAT_EQ(probe_.point[2], -0.8f);
  // The call code travels in bits 4-7 of the flags word that the shader sees.
  EXPECT_EQ((probe_.flags >> 4) & 15, kShaderCallReflectionMap);
  EXPECT_FLOAT_EQ(attributes_.word[0], 0.3f);  // the surface block is back
}

TEST_F(ShaderCallsTest, TheCallCodeSaysWhatTheSampleIsFor) {
  std::uint8_t blur[2] = {0, 0};
  // Points at a local array, so it is set back to null at the end of the test. Entry 0 belongs to
  // thread 0, the thread of v_.
  BlurRayActive = blur;
  struct Case {
    const char* name;
    void (*set)(std::uint8_t*);
    std::uint32_t code;
  } const cases[] = {
      {"plain", [](std::uint8_t*) {}, kShaderCallPlain},
      {"depth output", [](std::uint8_t*) { gRenderScene.DepthOutput = true; }, kShaderCallDepthOutput},
      {"map generation", [](std::uint8_t*) { gJob.glowSourceFrame = true; }, kShaderCallMapGeneration},
      {"GI buffer", [](std::uint8_t*) { gRenderScene.gGatherGI = true; }, kShaderCallGIBuffer},
      {"secondary ray", [](std::uint8_t* b) { b[0] = 1; }, kShaderCallSecondaryRay},
  };
  const std::int32_t file = file_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gRenderScene.DepthOutput = gRenderScene.gGatherGI = false;
    gJob.glowSourceFrame = false;
    blur[0] = 0;
    // Opened before the case sets its state, so the code has to be worked out at the call and not
    // when the shader is opened.
    ShaderInstance* s = Open(group_, file, Probed(kShaderColourResult | kShaderScalarResult));
    ASSERT_NE(s, nullptr);
    c.set(blur);
    ShaderShade(s, &v_);
    EXPECT_EQ((probe_.flags >> 4) & 15, c.code);
    EXPECT_EQ(probe_.flags & kShaderDisplaces, 0u);
  }
  gRenderScene.DepthOutput = gRenderScene.gGatherGI = false;
  BlurRayActive = nullptr;
}

// At a ray hit the code comes from the kinds of the thread's current ray.
TEST_F(ShaderCallsTest, AtARayHitTheCodeIsTheRays) {
  auto* pool = new RayRecord[1]();
  RayRecord* pools[1] = {pool};
  RayTracerFrame& f = theRayFrame;
  f.rayPools = pools;
  f.threadCount = 1;
  f.recursionDepth = 0;
  // The hit sample is the one inside the ray record. That is what ties it to a ray: v_, which lies
  // outside the pool, gets kShaderCallNoRay further down.
  ShaderVarsRec& hit = pool[0].shade;
  hit.attributes = &attributes_;
  hit.group = group_;
  hit.normal[2] = 1;
  struct Case {
    std::uint32_t kinds;
    std::uint32_t code;
  } const cases[] = {{kRayAll, 6}, {kRayRefraction, 4}, {kRayReflection | kRayShadow, 3}, {kRayShadow, 5}, {0, 13}};
  ShaderInstance* s = Make(Probed(kShaderColourResult | kShaderNeedsFootprint));
  // Reflection wins over shadow when both bits are set, giving 3, while shadow alone gives 5. A
  // ray with no kind bit gets 13. The footprint request is dropped from the flags at ray hits, but
  // it is back in the record afterwards.
  for (const Case& c : cases) {
    pool[0].kindMask = c.kinds;
    ShaderShadeRT(s, &hit);
    EXPECT_EQ((probe_.flags >> 4) & 15, c.code) << c.kinds;
    EXPECT_EQ(probe_.flags & kShaderNeedsFootprint, 0u);
  }
  // A sample that is no ray's.
  ShaderShadeRT(s, &v_);
  EXPECT_EQ((probe_.flags >> 4) & 15, kShaderCallNoRay);
  ExpectRestored(s, kShaderColourResult | kShaderNeedsFootprint, 0x400008);
  // The frame lets go of the pool before the pool is deleted, so no global is left pointing at
  // freed records.
  f.rayPools = nullptr;
  f.threadCount = 0;
  delete[] pool;
}

// The hit point is carried into the shader's space by its placement, with
// the fourth column dividing.
// While thread 0 is inside a call its record holds the call's words; the
// other render threads read their own, resting ones.
TEST_F(ShaderCallsTest, AThreadReadsTheGroupWordsOfItsOwnRecord) {
  ShaderInstance* s = Make(Probed(kShaderColourResult | kShaderUsesLighting, 0x8));
  // Thread 1 needs a record of its own, or there would be nothing to compare with thread 0.
  ASSERT_EQ(s->threadCount, 2);
  const ShaderCallRecord resting = s->threadRecords[0];
  struct {
    const char* call;
    std::uint32_t flags, needs;
  } const inside[] = {{"bump", kShaderBumpResult, 0}, {"displacement", kShaderDisplaces, 0}};
  for (const auto& c : inside) {
    // Writes the words a running call would have put there, without making the call. Thread 1 must
    // still read the resting words, and thread 0 the ones written here.
    s->threadRecords[0].resultFlags = c.flags;
    s->threadRecords[0].needs = c.needs;
    ShaderGroupWords words{};
    GetShaderGroupWords(s, 1, &words);
    EXPECT_EQ(words.flags, resting.resultFlags) << c.call;
    EXPECT_EQ(words.modifyMask, resting.needs) << c.call;
    GetShaderGroupWords(s, 0, &words);
    EXPECT_EQ(words.flags, c.flags) << c.call;
  }
  s->threadRecords[0] = resting;
}

TEST_F(ShaderCallsTest, AHitPointIsPlacedAndItsNeighboursAreItself) {
  Override o;
  for (float& m : o.placement) m = 0;
  // Points are multiplied as rows, with the translation in elements 12-14. For (1, 2, 3) this
  // gives (3, 4, 6) with w = 2, and after the division (1.5, 2, 3).
  o.placement[0] = o.placement[5] = o.placement[10] = 2;
  o.placement[12] = 1;   // x + 1
  o.placement[15] = 2;   // w = 2
  ShaderInstance* s = Make(Probed(kShaderColourResult), o);
  ShaderCallRecord& r = s->threadRecords[0];
  r.point[0] = 1, r.point[1] = 2, r.point[2] = 3;
  ShaderShadeRT(s, &v_);
  EXPECT_FLOAT_EQ(probe_.point[0], 1.5f);
  EXPECT_FLOAT_EQ(probe_.point[1], 2);
  EXPECT_FLOAT_EQ(probe_.point[2], 3);
  // A ray hit has no neighbouring samples, so the neighbour equals the point itself and the
  // footprint is 0.
  EXPECT_FLOAT_EQ(probe_.neighbourX[0], 1.5f);
  EXPECT_FLOAT_EQ(probe_.footprint[0], 0);
}

TEST_F(ShaderCallsTest, RaysAndReflectionMapsAreNotCalledInTheGIBufferPass) {
  ShaderInstance* rays = Make(Probed(kShaderCastsRays | kShaderColourResult));
  Override o;
  o.kindWord = 28;
  ShaderInstance* reflection = Make(Probed(kShaderUsesLighting | kShaderColourResult), o);
  gRenderScene.gGatherGI = true;
  ShaderShade(rays, &v_);
  ShaderShade(reflection, &v_);
  float n[3] = {0, 0, 1};
  ShaderShadeBump(rays, &v_, &n[0], &n[1], &n[2]);
  // Clipping skips the call too and answers 1, so the sample is kept.
  EXPECT_EQ(ShaderShadeClip(rays, &v_), 1);
  gRenderScene.gGatherGI = false;
  EXPECT_EQ(probe_.shadeCalls, 0);
}

// A subpixel of a depth layer is placed on its facet and offered to the
// group's shaders, which may clip it away; a texture map that does not cover
// the facet tests nothing.
TEST_F(ShaderCallsTest, ADepthLayerSubpixelIsClippedByTheGroupsShader) {
  const double corners[4][3] = {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}};
  Facet* f = AddQuad(group_, corners);
  RunStages(group_);
  ProbeParameters p = Probed(kShaderScalarResult);
  p.scalar = 0;
  ShaderInstance* s = Make(p);
  auto ctx = std::make_unique<ShadeContext>();
  ctx->facet = f;
  ctx->group = group_;
  ctx->vars.group = group_;
  ctx->vars.attributes = &ctx->attributes;
  // True means clipped, the reverse of ShaderShadeClip, which returns 0 for that. The scalar 0
  // leaves nothing at full amount, and subpixel (0, 0) looks straight along z onto the quad at
  // depth 5.
  EXPECT_TRUE(ClipSample(ctx.get(), 0, 0));
  EXPECT_EQ(probe_.shadeCalls, 1);
  EXPECT_NEAR(ctx->vars.position[2], 5, 1e-6);
  // The amount is read at each call, so changing it on the open instance is enough. It now leaves
  // 0.6 and the subpixel is kept.
  s->amount = 0.4f;
  EXPECT_FALSE(ClipSample(ctx.get(), 0, 0));
  EXPECT_EQ(ErrorId(), "none");

  // A texture map that is not on the facet tests nothing.
  auto* map = static_cast<TextureMapRec*>(AllocateMemoryBlock(sizeof(TextureMapRec)));
  std::memset(static_cast<void*>(map), 0, sizeof(TextureMapRec));
  MapThreadState state{};
  map->kind = kAttachTextureMap;
  map->recordSize = sizeof(TextureMapRec);
  map->threadStates = &state;
  map->next = group_->attachments;
  // The map goes to the head of the list with the shader still behind it. At amount 0.4 the shader
  // keeps the subpixel, so a true answer could only come from the map.
  group_->attachments = reinterpret_cast<GroupAttachment*>(map);
  EXPECT_FALSE(ClipSample(ctx.get(), 0, 0));
  EXPECT_EQ(ErrorId(), "none");
  // Unlinked before the test ends, because its thread state is a local variable and the group
  // outlives it.
  group_->attachments = map->next;
}

}  // namespace
