/*
 * Traces shadow rays through small hand-built scenes and checks whether light arrives and what
 * colour is left of it. A test adds facets to the scene, calls Finish() to build the BSP tree and
 * the per-thread ray tables, and then adjusts the shading point and casts. Answers come back as a
 * return value and through the light's slot, the distance list or the ambient colour. The derived
 * fixtures reuse the same ground and light for translucent objects and for antialiased shadows.
 * The tracer reads its state from the globals theRayFrame and gRenderScene, so the fixture's
 * members must outlive each cast.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"

namespace {

// This bit belongs in a group's attributeFlags, while kShadeTransparent goes into its flags; the
// two words are not interchangeable.
constexpr std::uint32_t kCastsShadows = 0x200;
constexpr std::uint32_t kShadeTransparent = 0x8000;

// A point at depth 10 on a ground facet, a light at the eye, and occluders
// between them; one render thread with its ray pool.
class ShadowRayTest : public RayTracerTest {
 public:
  void SetUp() override {
    RayTracerTest::SetUp();
    scene_ = std::make_unique<RayScene>();
    ground_ = scene_->AddGroup();
    ground_->attributeFlags = kCastsShadows;
    groundFacet_ = scene_->AddFacet(ground_, {{-4, -4, 10}, {4, -4, 10}, {4, 4, 10}, {-4, 4, 10}});
    light_.colour[0] = light_.colour[1] = light_.colour[2] = 1;
    // The light gets one slot, for thread 0, so the tests read the filtered colour straight from
    // slot_.
    light_.threadSlots = &slot_;
    light_.internalFlags = 1u << kLightClassShift;
    light_.flags = kLightRayShadow;
    light_.rayShadowIndex = 1;
  }
  void TearDown() override {
    // The frame holds pointers into this fixture's tables, so it is cleared before the scene and
    // the members go away.
    theRayFrame = RayTracerFrame{};
    scene_.reset();
    RayTracerTest::TearDown();
  }
  // An occluder square of half size 1 at depth z.
  GroupRec* Occluder(double z, float opacity = 1) {
    // The group is returned so that a test can still change its flags or attribute words before
    // Finish(). Word 31 is the opacity, and only an opacity below 1 also marks the group as
    // transparent.
    GroupRec* g = scene_->AddGroup();
    g->attributeFlags = kCastsShadows;
    g->attributes.word[31] = opacity;
    if (opacity < 1) g->flags |= kShadeTransparent;
    scene_->AddFacet(g, {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}});
    return g;
  }
  // Builds the tree and the thread's pool, spare record and distance list.
  void Finish() {
    // Every facet has to be in the scene by now, because the tree is built from it here and facets
    // added later would not be in it.
    scene_->Finish();
    BuildBSPTree();
    pool_.assign(3, RayRecord{});
    poolTable_[0] = pool_.data();
    depth_[0] = 0;
    path_ = std::make_unique<DistanceList>();
    pathTable_[0] = path_.get();
    RayTracerFrame& f = theRayFrame;
    f.recursionDepth = 2;
    f.threadCount = 1;
    // The frame keeps the addresses of these one-entry tables rather than their contents, which is
    // why they are members and not locals.
    f.rayPools = poolTable_;
    f.poolDepth = depth_;
    f.distanceLists = pathTable_;
    // Wipes the shading point, so a test's own changes to v_ (position, mask, thickness, parent)
    // must follow Finish().
    v_ = ShaderVarsRec{};
    v_.position[2] = 10;
    v_.facet = groundFacet_;
    v_.group = ground_;
    v_.attributes = &ground_->attributes;
    v_.opacity = 1;
    v_.normal[2] = -1;
    BuildOriginVolumeList(&v_);
  }
  bool Shadow() {
    // A blocked ray leaves the slot black, so it is refilled with white before each cast; the
    // colour afterwards is then the filter of this ray alone.
    for (float& c : slot_.colour) c = 1;
    return ShadowRay(&v_, &light_);
  }

  std::unique_ptr<RayScene> scene_;
  GroupRec* ground_ = nullptr;
  Facet* groundFacet_ = nullptr;
  LightRec light_{};
  LightPixel slot_{};
  ShaderVarsRec v_{};
  std::vector<RayRecord> pool_;
  RayRecord* poolTable_[1] = {};
  std::uint32_t depth_[1] = {};
  std::unique_ptr<DistanceList> path_;
  DistanceList* pathTable_[1] = {};
};

TEST_F(ShadowRayTest, AnOpaqueOccluderBlocksAndAFreePathPasses) {
  Occluder(5);
  Finish();
  EXPECT_FALSE(Shadow());
  for (float c : slot_.colour) EXPECT_EQ(c, 0);
  // From x = 3 at depth 10 to the light at the origin, the ray crosses depth 5 at x = 1.5, outside
  // the square that ends at 1.
  v_.position[0] = 3;  // beside the occluder
  EXPECT_TRUE(Shadow());
  for (float c : slot_.colour) EXPECT_EQ(c, 1);
}

TEST_F(ShadowRayTest, FiltersOfOccludingSurfaces) {
  struct Case {
    const char* name;
    // Runs on a fresh fixture before Finish(). The lambdas capture nothing, so they convert to
    // plain function pointers and reach the fixture through the argument.
    void (*build)(ShadowRayTest*);
    bool lit;
    float colour[3];
  };
  const Case cases[] = {
      {"a fully transparent occluder leaves the full light", [](ShadowRayTest* t) { t->Occluder(5, 0); }, true,
       {1, 1, 1}},
      {"opacity 0.5 with transmission (0.5, 1, 1) passes (0.75, 1, 1)",
       [](ShadowRayTest* t) {
         GroupRec* g = t->Occluder(5, 0.5f);
         g->flags &= ~kShadeTransparent;
         g->attributeFlags |= 0x10000000;
         // Words 9 to 11 are the transmission. Each channel passes (1 - opacity) + opacity x
         // transmission: 0.5 + 0.5 x 0.5 = 0.75 for the first and 0.5 + 0.5 x 1 = 1 for the
         // others.
         g->attributes.word[9] = 0.5f, g->attributes.word[10] = 1, g->attributes.word[11] = 1;
         t->light_.internalFlags |= kLightTranslucentShadows;
       },
       true, {0.75f, 1, 1}},
      {"stacked filters multiply", [](ShadowRayTest* t) { t->Occluder(4, 0.5f), t->Occluder(6, 0.5f); }, true,
       {0.25f, 0.25f, 0.25f}},
      {"below 0.003 the light is blocked",
       [](ShadowRayTest* t) {
         // Nine layers at depths 1 to 9 are needed: 0.5^9 is about 0.00195, whereas 0.5^8, about
         // 0.0039, would still pass.
         for (int i = 0; i < 9; ++i) t->Occluder(1 + i, 0.5f);  // 0.5^9 < 0.003
       },
       false, {0, 0, 0}},
      {"an opaque occluder at half the shadow distance leaves half",
       [](ShadowRayTest* t) {
         t->Occluder(5);
         t->light_.flags |= kLightReciprocal;
         // The occluder is 5 units from the point, so 5 / 10 = 0.5 of the light remains.
         t->light_.shadowDistance = 10;
       },
       true, {0.5f, 0.5f, 0.5f}},
      {"an occluder just beyond the shadow distance casts no shadow",
       [](ShadowRayTest* t) {
         t->Occluder(5);
         t->light_.flags |= kLightReciprocal;
         t->light_.shadowDistance = 4.99f;
       },
       true, {1, 1, 1}},
      {"a group that casts no shadows never blocks",
       [](ShadowRayTest* t) { t->Occluder(5)->attributeFlags &= ~kCastsShadows; }, true, {1, 1, 1}},
      {"a group that excludes the light never blocks",
       [](ShadowRayTest* t) {
         // Static because the group keeps only the pointer, which is read after this lambda has
         // returned.
         static std::uint8_t set[4] = {0x80, 0, 0, 0};
         t->Occluder(5)->lightExclusion = set;
       },
       true, {1, 1, 1}},
      {"a translucent group with white transmission passes the light unfiltered",
       [](ShadowRayTest* t) {
         GroupRec* g = t->Occluder(5);
         g->attributeFlags |= 0x10000000;
         // The opacity stays 1 here, so the whole result comes from the transmission: 0 + 1 x 1 =
         // 1.
         g->attributes.word[9] = g->attributes.word[10] = g->attributes.word[11] = 1;
         t->light_.internalFlags |= kLightTranslucentShadows;
       },
       true, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty scene, or the occluders of earlier cases would add up.
    // SetUp() also reassigns the light's flags, which drops the bits a previous case added.
    TearDown();
    SetUp();
    c.build(this);
    Finish();
    EXPECT_EQ(Shadow(), c.lit);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(slot_.colour[k], c.colour[k], 1e-5) << k;
  }
}

// Small occluders, opaque and half transparent, between the ground and the
// light: every point of a grid on the ground gets the same answer and the
// same colour through each leaf test path as through the tree as built.
TEST_F(ShadowRayTest, EveryLeafTestPathShadesTheGroundAsTheTreeDoes) {
  // The fixed seed keeps the scene the same from run to run.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> at(-4, 4), depth(1, 9);
  GroupRec* groups[4];
  for (int g = 0; g < 4; ++g) {
    groups[g] = scene_->AddGroup();
    groups[g]->attributeFlags = kCastsShadows;
    // Odd groups are half transparent and even ones opaque, so both blocked and filtered rays
    // occur.
    groups[g]->attributes.word[31] = g % 2 ? 0.5f : 1.0f;
    if (g % 2) groups[g]->flags |= kShadeTransparent;
  }
  for (int i = 0; i < 600; ++i) {
    const double x = at(rng) / 2, y = at(rng) / 2, z = depth(rng);
    scene_->AddFacet(groups[i % 4], {{x, y, z}, {x + 0.3, y, z + 0.1}, {x, y + 0.3, z - 0.1}});
  }
  Finish();
  ASSERT_TRUE(theRayFrame.layout.quads);
  struct Answer {
    bool lit;
    float colour[3];
    // The colours are compared byte for byte, without a tolerance: the paths must agree exactly,
    // not just closely.
    bool operator==(const Answer& o) const { return lit == o.lit && std::memcmp(colour, o.colour, sizeof colour) == 0; }
  };
  const auto shadeGrid = [this] {
    std::vector<Answer> out;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) {
        // The 40 x 40 points run from -3.9 to 3.9 in steps of 0.2, which keeps them inside the
        // ground's edges at 4.
        v_.position[0] = -3.9 + 0.2 * i;
        v_.position[1] = -3.9 + 0.2 * j;
        Answer a{};
        a.lit = Shadow();
        std::memcpy(a.colour, slot_.colour, sizeof a.colour);
        out.push_back(a);
      }
    return out;
  };
  std::vector<std::vector<Answer>> paths;
  for (LeafTestPath path : {LeafTestPath::kScalar, LeafTestPath::kSse4, LeafTestPath::kAvx2}) {
    // Relies on the enumerators being ordered from the plainest path to the most demanding; those
    // beyond this machine's best are skipped.
    if (path > BestLeafTestPath()) continue;
    UseLeafTestPath(path);
    paths.push_back(shadeGrid());
  }
  UseLeafTestPath(BestLeafTestPath());
  const BSPLayout layout = theRayFrame.layout;
  // An empty layout makes the rays walk the tree as built. The saved copy is put back once the
  // reference answers are taken.
  theRayFrame.layout = BSPLayout{};
  const std::vector<Answer> tree = shadeGrid();
  theRayFrame.layout = layout;
  std::uint32_t shadowed = 0, filtered = 0;
  for (const Answer& a : tree) {
    shadowed += !a.lit;
    filtered += a.lit && a.colour[0] < 1;
  }
  // Guards against an empty comparison: more than 100 of the 1600 points must be blocked and more
  // than 100 filtered, or equal answers would prove little.
  EXPECT_GT(shadowed, 100u);
  EXPECT_GT(filtered, 100u);
  for (std::size_t p = 0; p < paths.size(); ++p) {
    std::uint32_t differ = 0;
    for (std::size_t i = 0; i < tree.size(); ++i) differ += !(paths[p][i] == tree[i]);
    EXPECT_EQ(differ, 0u) << "path " << p;
  }
}

TEST_F(ShadowRayTest, AParallelLightIsTestedOneSceneDiameterAwayAlongItsDirection) {
  Occluder(5);
  Finish();
  light_.flags |= kLightParallel;
  light_.direction[2] = -1;  // towards the eye, past the occluder
  EXPECT_FALSE(Shadow());
  // The light's position is still at the eye, with the occluder in between, so a lit answer also
  // shows that a parallel light's position is not used.
  light_.direction[2] = 1;  // from behind the ground: nothing there
  EXPECT_TRUE(Shadow());
}

TEST_F(ShadowRayTest, OnlyAPrimarySampleOfAnAntialiasedGroupTakesTheAntialiasedPath) {
  Finish();
  // No sub-sample covered: the antialiased path sees no light at all.
  std::uint8_t mask[8] = {};
  v_.sampleMask = mask;
  ground_->samplingGrid = 2;
  // Nothing stands between the point and the light, so only the empty sample mask can make this
  // false.
  EXPECT_FALSE(Shadow());
  ShaderVarsRec parent{};
  v_.parent = &parent;  // reached by a reflected ray
  EXPECT_TRUE(Shadow());
}

TEST_F(ShadowRayTest, ALitPointBehindAnOccluderIsShadowedWhileLit) {
  Occluder(5);
  Finish();
  v_.groupFlags = kShadowsWhileLighting;
  EXPECT_FALSE(CalcLight(&v_, &light_, 0, 0, -1));
  EXPECT_EQ(slot_.lit, 0);
  // The occluder stops casting shadows: the same pixel keeps its answer.
  scene_->AllFacets()[1]->group->attributeFlags = 0;
  EXPECT_FALSE(CalcLight(&v_, &light_, 0, 0, -1));
  // The occluder no longer casts shadows at this point, so the earlier false was the remembered
  // answer of the pixel; moving to another pixel forces a new ray.
  v_.pixelX = 1;  // the next pixel sees the light
  EXPECT_TRUE(CalcLight(&v_, &light_, 0, 0, -1));
}

// Translucent objects: the ground group is a translucent object whose far
// side lies at depth 12; the light is behind it at depth 20.
class TranslucentShadowTest : public ShadowRayTest {
 public:
  void MakeTranslucent(GroupRec* g, float scale, float r, float gr, float b, float factor) {
    g->attributeFlags |= 0x40000000;
    float* w = g->attributes.word;
    w[kWordTranslucencyScale] = scale;
    // Storing the logarithm makes e^(k d / s) equal r^(d / s), so r is the share left after one
    // scale length. The channel values must be above 0.
    w[kWordAbsorption] = std::log(r);
    w[kWordAbsorption + 1] = std::log(gr);
    w[kWordAbsorption + 2] = std::log(b);
    w[kWordTranslucency] = factor;
  }
  // Adds to the ground's own group, so that both sides bound one object; call it before Finish().
  void FarSide(double z) { scene_->AddFacet(ground_, {{-4, -4, z}, {4, -4, z}, {4, 4, z}, {-4, 4, z}}); }
  bool Trace(float colour[3]) {
    // The end point is passed explicitly, so light_.position plays no part in this trace.
    const double L[3] = {0, 0, 20};
    return ShadowTranslucentRay(&v_, &light_, v_.position, L, colour);
  }
};

TEST_F(TranslucentShadowTest, APointInsideATranslucentCubeLitFromTheFarSideIsWeakenedPerChannel) {
  MakeTranslucent(ground_, 2, 0.5f, 0.25f, 1, 1);
  FarSide(12);
  Finish();
  ThicknessRec thickness{};
  v_.thickness = &thickness;
  float c[3] = {1, 1, 1};
  ASSERT_TRUE(Trace(c));
  // e^(k d / s) with d = 2, s = 2.
  EXPECT_NEAR(c[0], 0.5f, 1e-5);
  EXPECT_NEAR(c[1], 0.25f, 1e-5);
  EXPECT_NEAR(c[2], 1, 1e-5);
  EXPECT_EQ(GetDistanceList(0)->count, 2u);
  // The ray runs from depth 10 to the far side at 12, which gives 2 units of thickness from one
  // ray.
  EXPECT_FLOAT_EQ(thickness.sum, 2);
  EXPECT_EQ(thickness.rays, 1u);
}

TEST_F(TranslucentShadowTest, TheTranslucencyOfAPathFollowsItsSegmentsAndTheLimit) {
  // Needed although the groups below are not in the scene: it creates the distance list that path_
  // points to.
  Finish();
  GroupRec plain{}, cube{};
  MakeTranslucent(&cube, 1, 0.5f, 0.5f, 0.5f, 0.5f);
  DistanceList& path = *path_;
  // A single entry: only the final factor.
  path.count = 1;
  path.entry[0] = {&cube, 0, 0};
  float c[3] = {1, 1, 1};
  EXPECT_TRUE(CalcTranslucency(&path, c, -1));
  EXPECT_FLOAT_EQ(c[0], 0.5f);
  // A plain point, then 1 unit inside the cube starting 3 units away.
  path.count = 3;
  path.entry[0] = {&plain, 0, 0};
  path.entry[1] = {&cube, 3, 0};
  path.entry[2] = {&cube, 1, 0};
  struct Case {
    // The shadow distance; a negative value means no limit.
    double limit;
    float expected;
  };
  // Beyond the shadow distance nothing is absorbed; within it the
  // absorption fades with the distance from the point.
  const Case cases[] = {{-1, 0.5f}, {2, 1}, {6, 0.5f + 0.5f * 0.5f}};
  // At limit 6 the cube starts 3 units away, so the absorbed 0.5 moves 3 / 6 of the way back to 1,
  // giving 0.75. At limit 2 it lies beyond reach. The path starts on the plain group, so the
  // cube's final factor of 0.5 is not applied.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.limit);
    float d[3] = {1, 1, 1};
    EXPECT_TRUE(CalcTranslucency(&path, d, k.limit));
    EXPECT_NEAR(d[1], k.expected, 1e-6);
  }
}

TEST_F(TranslucentShadowTest, TheThicknessRatioBlendsTheTranslucencyBase) {
  struct Case {
    const char* name;
    bool farSide;
    float depth;
    float added;  // to the ambient light for cosine -0.5 and base 0.2
  };
  // The ratio m is the thickness over the depth word: 2 / 4 = 0.5 with the far side, 0 without it.
  // The base rises to b = 0.2 + 0.8 m, held at 1, and the light added is 0.5 (1 - b) + b. For m =
  // 0.5, b is 0.6 and the sum 0.8.
  const Case cases[] = {
      {"m = 0", false, 4, 0.5f * 0.8f + 0.2f},
      {"m = 0.5", true, 4, 0.5f * 0.4f + 0.6f},
      {"m above 1", true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Channel values of 1 have a logarithm of 0, so nothing is absorbed and only the base changes
    // the result.
    MakeTranslucent(ground_, 1, 1, 1, 1, 1);
    float* w = ground_->attributes.word;
    w[kWordTranslucencyBase] = 0.2f;
    w[kWordTranslucencyDepth] = c.depth;
    w[3] = w[4] = w[5] = 1;
    ground_->attributeFlags |= kTranslucentSurface;
    if (c.farSide) FarSide(12);
    light_.internalFlags |= kLightTranslucentShadows;
    light_.position[2] = 20;
    Finish();
    v_.attributes = &ground_->attributes;
    v_.groupFlags = ground_->attributeFlags;
    for (float& k : slot_.colour) k = 1;
    // A negative cosine puts the light behind the surface; its size, 0.5, is the factor in the
    // expected values.
    slot_.cosine = -0.5f;
    EXPECT_FALSE(CalcTranslucentRTShadow(&v_, &light_, 0, 0));  // from behind: not lit directly
    EXPECT_NEAR(v_.ambient[0], c.added, 1e-5);
  }
}

TEST_F(TranslucentShadowTest, AShadowRayThroughTenThousandSlabsKeepsItsFirstEntriesAndEnds) {
  GroupRec* slabs = scene_->AddGroup(0, 10000);
  slabs->attributeFlags = kCastsShadows;
  MakeTranslucent(slabs, 1, 1, 1, 1, 1);
  for (int i = 0; i < 10000; ++i) {
    // The slabs span depths 10.0005 to about 19.8995, so all of them lie strictly between the
    // point at 10 and the light at 20.
    const double z = 10.0005 + i * 0.00099;
    scene_->AddFacet(slabs, {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}});
  }
  Finish();
  float c[3] = {1, 1, 1};
  EXPECT_TRUE(Trace(c));
  // The list stops at its capacity instead of growing with the 10000 crossings. As the slabs
  // absorb nothing, the cut does not alter the colour.
  EXPECT_EQ(GetDistanceList(0)->count, kDistanceSegments);
  for (float k : c) EXPECT_FLOAT_EQ(k, 1);
}

// Antialiased shadows on the ground seen through a parallel camera (10
// sub-samples per unit); an occluder's edge throws a shadow edge at x = 0.05.
class AntialiasedShadowTest : public ShadowRayTest {
 public:
  void Frame(std::int32_t c) {
    GroupRec* g = scene_->AddGroup();
    g->attributeFlags = kCastsShadows;
    // The light is at the eye, so the edge at x = 0.025 and depth 5 lands at twice that, x = 0.05,
    // on the ground at depth 10.
    scene_->AddFacet(g, {{-10, -10, 5}, {0.025, -10, 5}, {0.025, 10, 5}, {-10, 10, 5}});
    Finish();
    CameraProjection& p = gRenderScene.camera.projection;
    p.perspective = false;
    // Ten sub-samples per unit: column n lies at x = n / 10. The inverse below has to be kept in
    // step.
    p.focal = 10;
    p.inverseFocal = 0.1;
    groundFacet_->depthPlane[0] = groundFacet_->depthPlane[1] = 0;
    groundFacet_->depthPlane[2] = 10;
    RenderScene& s = gRenderScene;
    s.frameWindow = {-40, -40, 40, 40};
    s.SubsampleCount = c;
    s.rayShadowSources = 1;
    ground_->samplingGrid = c;
    RayTracerFrame& f = theRayFrame;
    // Rounds down to an even row count. rowTable_ has 8 entries, so c must not exceed 9.
    f.cacheRows = static_cast<std::uint32_t>(c) & ~1u;
    rows_.assign(f.cacheRows, std::vector<ShadowCell>(40));
    for (std::uint32_t r = 0; r < f.cacheRows; ++r) rowTable_[r] = rows_[r].data();
    f.shadowCellCache = rowTable_;
    // Marks every sub-sample as covered; the 64 bits are just enough for an 8 x 8 grid.
    std::fill(std::begin(mask_), std::end(mask_), 0xFF);
    v_.sampleMask = mask_;
  }
  // The pixel whose first sub-sample is (column, row).
  bool Pixel(std::int32_t column, std::int32_t row) {
    v_.blockX = column;
    v_.blockY = row;
    for (float& c : slot_.colour) c = 1;
    return AntialiasedShadowRay(&v_, &light_);
  }
  int CellsWritten() const {
    int n = 0;
    for (const auto& row : rows_)
      for (const ShadowCell& cell : row) n += cell.facet == groundFacet_;
    return n;
  }

  std::vector<std::vector<ShadowCell>> rows_;
  ShadowCell* rowTable_[8] = {};
  std::uint8_t mask_[8] = {};
};

TEST_F(AntialiasedShadowTest, APixelHasOneCellAtLevelTwoAndFourAtLevelEight) {
  struct Case {
    std::int32_t c;
    int cells;
  };
  for (const Case& k : {Case{2, 1}, Case{8, 4}}) {
    SCOPED_TRACE(k.c);
    TearDown();
    SetUp();
    Frame(k.c);
    // Column 8 is x = 0.8, well past the shadow edge at 0.05.
    ASSERT_TRUE(Pixel(8, 0));  // fully lit
    EXPECT_EQ(CellsWritten(), k.cells);
    for (float c : slot_.colour) EXPECT_FLOAT_EQ(c, 1);  // keeps the light colour
  }
}

TEST_F(AntialiasedShadowTest, ACellCrossedByTheShadowEdgeIsTheMeanOfItsSubSamples) {
  Frame(4);
  // Columns -2 .. 1 lie at x = -0.2 .. 0.1: one column of four is lit.
  ASSERT_TRUE(Pixel(-2, 0));
  // Only column 1, at x = 0.1, is past the edge, so 4 of the 16 sub-samples are lit.
  EXPECT_FLOAT_EQ(slot_.colour[0], 0.25f);
  // Only the covered sub-samples count: the lit column alone.
  std::fill(std::begin(mask_), std::end(mask_), 0);
  // Bit i * 4 + 3 is the last column of row i, with the lowest bit of a byte first: bits 3, 7, 11
  // and 15 set both mask bytes to 0x88.
  for (int i = 0; i < 4; ++i) mask_[(i * 4 + 3) >> 3] |= std::uint8_t(1u << ((i * 4 + 3) & 7));
  ASSERT_TRUE(Pixel(-2, 4));
  EXPECT_FLOAT_EQ(slot_.colour[0], 1);
}

TEST_F(AntialiasedShadowTest, APixelWhereNoSubSampleSeesTheLightIsUnlitAndBlack) {
  Frame(4);
  // Columns -20 to -17 lie at x = -2 to -1.7, deep inside the shadow.
  EXPECT_FALSE(Pixel(-20, 0));
  for (float c : slot_.colour) EXPECT_EQ(c, 0);
}

TEST_F(AntialiasedShadowTest, AResetForgetsTheThreadsCorners) {
  Frame(4);
  ASSERT_TRUE(Pixel(8, 0));
  EXPECT_GT(CellsWritten(), 0);
  // Clears the cells of thread 0, the only thread the fixture sets up.
  ResetShadowCells(0);
  EXPECT_EQ(CellsWritten(), 0);
}

}  // namespace
