// The secondary irradiance cache: its points and their order, the point
// kd-tree, the cache file written from many threads and read back, the link
// fans, the node split, the build over a lit floor and its lookups.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/IrradianceLinks.h"
#include "renderer/Source/GI/IrradianceNodes.h"
#include "renderer/Source/GI/PointKdTree.h"
#include "renderer/Source/GI/SecondaryGI.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Util_Libs/TVector.h"

namespace {

constexpr std::uint32_t kLightAfter = 0x200;
constexpr std::uint32_t kRayReflectionKind = 2, kRayRefractionKind = 4;

// Refuses the n-th block the chunk arrays and vectors ask for.
struct RefusingHooks {
  static inline std::int64_t count = 0, refuseAt = -1;
  static inline TVectorHooks saved{};
  static void* Allocate(std::uint64_t size) {
    if (count++ == refuseAt) return nullptr;
    return saved.allocate(size);
  }
  static void Release(void* p) { saved.release(p); }
};

CIPoint PointAt(Facet* f, double x, double y, double z) {
  CIPoint p{};
  p.facet = f;
  p.position[0] = x;
  p.position[1] = y;
  p.position[2] = z;
  p.normal[2] = -1;
  return p;
}

// Cache points on a floor at z = 5 that faces the eye, lit by an open sky
// of colour 1.
class IrradianceCacheTest : public RayTracerTest {
 protected:
  void SetUp() override {
    RayTracerTest::SetUp();
    FillByteToUnitTable();
    scene_ = std::make_unique<RayScene>();
    floor_ = scene_->AddGroup();
    floor_->flags |= kLightAfter;
    floor_->attributes.word[31] = 1;
    floorFacet_ = scene_->AddFacet(floor_, {{-100, -100, 5}, {100, -100, 5}, {100, 100, 5}, {-100, 100, 5}});
    other_ = scene_->AddGroup();
    otherFacet_ = scene_->AddFacet(other_, {{-100, -100, 6}, {100, -100, 6}, {100, 100, 6}});
    gRayCellStore = &theBufferGI.mRayCells;
  }
  void TearDown() override {
    TVectorAllocator() = RefusingHooks::saved.allocate ? RefusingHooks::saved : TVectorAllocator();
    RefusingHooks::saved = {};
    gICacheCapture = false;
    theBufferGI.Destroy();
    theBufferGI.mGlossySky = gGlossyGI = false;
    GIRayActive = nullptr;
    DoneReflectionBlur();
    BlurRayActive = nullptr;
    theRayFrame = RayTracerFrame{};
    scene_.reset();
    RayTracerTest::TearDown();
  }
  void Finish(std::int32_t rays = 16) {
    scene_->Finish();
    BuildBSPTree();
    pool_.assign(5, RayRecord{});
    poolTable_[0] = pool_.data();
    RayTracerFrame& f = theRayFrame;
    f.recursionDepth = 4;
    f.threadCount = 1;
    f.rayPools = poolTable_;
    f.poolDepth = depth_;
    BlurRayActive = blur_;
    GIRayActive = gi_;
    InitReflectionBlur();
    GIBufferSettings& s = theBufferGI.settings;
    s = GIBufferSettings{};
    s.enabled = 1;
    s.rayCount = rays;
    s.secondaryRays = rays;
    s.coneAngle = 180;
    s.angleTolerance = 30;
    s.skyEnabled = 1;
    s.skyIntensity = 1;
    s.colorFrom = 1;
    s.colorTolerance = 0.05f;
    s.diffuseBias = s.luminanceBias = s.saturation = 1;
    s.skyColor = ARGB{0, 255, 255, 255};
    ASSERT_TRUE(theBufferGI.CheckSettingsGI());
    ASSERT_TRUE(theBufferGI.InitTbl());
    theBufferGI.mMode = 1;
    for (float& c : theBufferGI.mSkyColor) c = 1;
    ASSERT_TRUE(theBufferGI.InitArrays());
  }
  void RefuseBlock(std::int64_t n) {
    if (!RefusingHooks::saved.allocate) RefusingHooks::saved = TVectorAllocator();
    RefusingHooks::count = 0;
    RefusingHooks::refuseAt = n;
    TVectorAllocator() = {RefusingHooks::Allocate, RefusingHooks::Release};
  }
  // A cache point on the floor with a square footprint of the given size.
  CIPoint FloorPoint(double x, double y, float size) {
    CIPoint p = PointAt(floorFacet_, x, y, 5);
    p.octagon.U[0] = size;
    p.octagon.V[1] = size;
    p.octagon.SetFromFootprint(p.normal, &p.radius);
    p.view[2] = -1;
    p.flags = kIPointGIAllowed | kIPointReflected;
    return p;
  }
  // A reflected ray's hit on the floor at (x, y), its neighbour rays'
  // hits da and db away.
  RayRecord Hit(double x, double y, const float da[3], const float db[3], float weight = 1) {
    RayRecord r{};
    r.hitFacet = floorFacet_;
    r.hitPoint[0] = x;
    r.hitPoint[1] = y;
    r.hitPoint[2] = 5;
    r.kindMask = kRayReflectionKind;
    r.weightMax = weight;
    ShaderVarsRec& v = r.shade;
    v.normal[2] = -1;
    v.view[2] = -1;
    for (int k = 0; k < 3; ++k) {
      v.differential[0].point[k] = r.hitPoint[k] + da[k];
      v.differential[1].point[k] = r.hitPoint[k] + db[k];
    }
    return r;
  }
  // Opens the slab's cache file as FillIrradCache does, without tracing.
  void OpenCacheFile() {
    CBufferGI& b = theBufferGI;
    // One source, which traces nothing: the file is made and closed.
    b.mQuadSize = 1;
    b.mWindow.bottom = gGIWindow.bottom;
    ASSERT_TRUE(NumberGroups(b.mCache));
  }
  static std::vector<std::string> CacheFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(UFGetTempFolderPath()))
      if (e.path().filename().string().starts_with("IrradianceCache")) names.push_back(e.path().string());
    return names;
  }

  std::unique_ptr<RayScene> scene_;
  GroupRec* floor_ = nullptr;
  GroupRec* other_ = nullptr;
  Facet* floorFacet_ = nullptr;
  Facet* otherFacet_ = nullptr;
  std::vector<RayRecord> pool_;
  RayRecord* poolTable_[1] = {};
  std::uint32_t depth_[1] = {};
  std::uint8_t blur_[1] = {};
  std::uint8_t gi_[1] = {};
};

TEST_F(IrradianceCacheTest, PointsSortByGroupThenXAndYThenFallingZ) {
  Finish();
  NumberGroups(theBufferGI.mCache);
  CChunkArray<CIPoint> a;
  // The later group's point sorts last whatever its position; equal x and
  // y put the larger z first.
  const CIPoint given[] = {PointAt(otherFacet_, -50, -50, 0), PointAt(floorFacet_, 1, 2, 3),
                           PointAt(floorFacet_, 1, 2, 4), PointAt(floorFacet_, 0, 9, 0),
                           PointAt(floorFacet_, 1, 1, 0)};
  for (const CIPoint& p : given) *a.Alloc() = p;
  SortIrradPoints(a);
  const double expected[][3] = {{0, 9, 0}, {1, 1, 0}, {1, 2, 4}, {1, 2, 3}, {-50, -50, 0}};
  for (std::uint32_t i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a[i].position[k], expected[i][k]) << i;
  EXPECT_EQ(a[4].facet, otherFacet_);
  // Many points across chunks come out as a sort by the same order does.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(0, 9);
  CChunkArray<CIPoint> big;
  std::vector<CIPoint> copy;
  for (int i = 0; i < 1000; ++i) {
    CIPoint p = PointAt(d(rng) < 3 ? otherFacet_ : floorFacet_, d(rng), d(rng), d(rng));
    *big.Alloc() = p;
    copy.push_back(p);
  }
  SortIrradPoints(big);
  std::stable_sort(copy.begin(), copy.end(), [](const CIPoint& x, const CIPoint& y) { return x < y; });
  for (std::uint32_t i = 0; i < 1000; ++i) {
    EXPECT_FALSE(big[i] < copy[i] || copy[i] < big[i]) << i;
    if (i > 0) EXPECT_FALSE(big[i] < big[i - 1]) << i;
  }
}

// The kd-tree keeps the nearest points of a record; a radius that never
// shrinks collects every point strictly inside it.
struct CollectAll {
  double radius2;
  std::vector<CIPoint*> found;
  double Radius() const { return radius2; }
  void Insert(CIPoint* p, float) { found.push_back(p); }
};

TEST(PointKdTreeTest, MediansFollowTheLeftBalancedHeap) {
  struct Case {
    std::uint32_t n, offset;
  } cases[] = {{3, 1}, {5, 3}, {6, 3}, {8, 4}, {1, 0}, {2, 1}};
  for (const Case& c : cases) EXPECT_EQ(PKdTree::Median(10, 10 + c.n - 1), 10 + c.offset) << c.n;
}

TEST(PointKdTreeTest, LookupsFindExactlyThePointsInsideTheRadius) {
  std::vector<CIPoint> points(501);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-10, 10);
  for (CIPoint& p : points)
    for (double& c : p.position) c = u(rng);
  std::vector<CIPoint*> pointers;
  for (CIPoint& p : points) {
    p.flags = 0xAB00;
    pointers.push_back(&p);
  }
  PKdTree tree;
  ASSERT_TRUE(tree.Init(pointers, std::uint32_t(pointers.size())));
  ASSERT_TRUE(tree.Balance());
  EXPECT_EQ(tree.Half(), 250);
  for (CIPoint& p : points) EXPECT_EQ(p.flags & 0xFF00, 0xAB00u);
  for (int q = 0; q < 50; ++q) {
    const double at[3] = {u(rng), u(rng), u(rng)};
    CollectAll record{9, {}};
    tree.Lookup(1, at, record);
    std::vector<CIPoint*> expected;
    for (CIPoint& p : points) {
      double d2 = 0;
      for (int k = 0; k < 3; ++k) d2 += (p.position[k] - at[k]) * (p.position[k] - at[k]);
      if (float(d2) < 9) expected.push_back(&p);
    }
    std::sort(record.found.begin(), record.found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(record.found, expected);
  }
  // A point at exactly the radius is not offered.
  double d0 = 0;
  for (double c : points[0].position) d0 += c * c;
  CollectAll exact{double(float(d0)), {}};
  const double origin[3] = {0, 0, 0};
  tree.Lookup(1, origin, exact);
  EXPECT_EQ(std::count(exact.found.begin(), exact.found.end(), &points[0]), 0);
}

TEST(PointKdTreeTest, EmptyAndSinglePointTrees) {
  PKdTree tree;
  std::vector<CIPoint*> none;
  ASSERT_TRUE(tree.Init(none, 0));
  ASSERT_TRUE(tree.Balance());
  CollectAll r{1e9, {}};
  const double at[3] = {0, 0, 0};
  tree.Lookup(1, at, r);
  EXPECT_TRUE(r.found.empty());
  CIPoint one{};
  one.flags = 0x77;
  std::vector<CIPoint*> single{&one};
  ASSERT_TRUE(tree.Init(single, 1));
  ASSERT_TRUE(tree.Balance());
  EXPECT_EQ(tree.Half(), 0);
  EXPECT_EQ(one.flags & 0xFF, 2u);
  tree.Lookup(1, at, r);
  EXPECT_EQ(r.found, single);
}

// Writes n hits on the floor from each of `threads` threads.
void WriteHits(CBufferGI& b, Facet* f, std::int32_t threads, std::int32_t n, const float da[3], const float db[3]) {
#pragma omp parallel num_threads(threads)
  {
    RayRecord r{};
    r.hitFacet = f;
    r.kindMask = kRayReflectionKind;
    r.weightMax = 1;
    r.shade.normal[2] = -1;
    r.shade.view[2] = -1;
    for (int i = 0; i < n; ++i) {
      r.hitPoint[0] = omp_get_thread_num();
      r.hitPoint[1] = i * 0.01;
      r.hitPoint[2] = 5;
      for (int k = 0; k < 3; ++k) {
        r.shade.differential[0].point[k] = r.hitPoint[k] + da[k];
        r.shade.differential[1].point[k] = r.hitPoint[k] + db[k];
      }
      Write2ICacheFile(b, &r);
    }
  }
}

TEST_F(IrradianceCacheTest, EightThreadsWriteWholeRecordsThatLoadAsOnePointEach) {
  Finish();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  b.mQuadSize = 2;
  const std::size_t before = CacheFiles().size();
  ASSERT_TRUE(OpenIrradCacheFile(b));
  const std::string path = c.file->path;
  EXPECT_EQ(CacheFiles().size(), before + 1);
  const float da[3] = {0.25f, 0, 0}, db[3] = {0, 0.25f, 0};
  WriteHits(b, floorFacet_, 8, 1000, da, db);
  EXPECT_EQ(c.records, 8000);
  CloseIrradCacheFile(b);
  ASSERT_EQ(ErrorId(), "none");
  EXPECT_EQ(std::filesystem::file_size(path), 672000u);
  // Every record whole: each thread's run of y values comes back complete.
  b.mCalcPhase.Init(1000);
  ASSERT_TRUE(LoadIrradCache(b));
  ASSERT_EQ(c.points.Count(), 8000u);
  std::vector<int> perThread(8);
  for (std::uint32_t i = 0; i < c.points.Count(); ++i) {
    const CIPoint& p = c.points[i];
    ASSERT_EQ(p.facet, floorFacet_);
    ++perThread[std::size_t(p.position[0])];
    EXPECT_EQ(p.flags, kIPointGIAllowed | kIPointReflected);
    EXPECT_EQ(p.position[2], 5);
    // Head-on: the footprint (0.25 x quad size 2) grows by 1.5.
    EXPECT_NEAR(p.radius, 0.75f, 1e-6);
    EXPECT_EQ(p.irradiance[0], 0);
  }
  for (int n : perThread) EXPECT_EQ(n, 1000);
  // Progress counted the records read.
  EXPECT_EQ(b.mCalcPhase.done, 8000);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(c.file, nullptr);
  EXPECT_EQ(c.records, 0);
}

TEST_F(IrradianceCacheTest, RecordsKeepTheirFootprintsWithinLimits) {
  Finish();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  b.mQuadSize = 1;
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    float da[3], db[3];
    float view[3];
    float weight;
    std::int32_t written;
    float a, e;  // footprint lengths as stored
  } cases[] = {
      {"1 to 30 is stored as 1 to 20", {1, 0, 0}, {0, 30, 0}, {0.6f, 0, -0.8f}, 1, 1, 1.3f, 26},
      {"c = 0.5 leaves them", {1, 0, 0}, {0, 2, 0}, {0.8660254f, 0, -0.5f}, 1, 1, 1, 2},
      {"head-on grows by 1.5", {1, 0, 0}, {0, 2, 0}, {0, 0, -1}, 1, 1, 1.5f, 3},
      {"zero footprint writes nothing", {0, 0, 0}, {0, 2, 0}, {0, 0, -1}, 1, 0, 0, 0},
      {"weight 1/255 writes nothing", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0.003921569f, 0, 0, 0},
      {"a NaN neighbour writes nothing", {nan, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(OpenIrradCacheFile(b));
    const std::string path = c.file->path;
    RayRecord r = Hit(1, 2, k.da, k.db, k.weight);
    std::copy(k.view, k.view + 3, r.shade.view);
    Write2ICacheFile(b, &r);
    EXPECT_EQ(c.records, k.written);
    CloseIrradCacheFile(b);
    if (k.written == 0) {
      EXPECT_EQ(c.file, nullptr);
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 84u);
    auto real = [&](std::size_t at) {
      std::uint32_t w = std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                        std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
      return std::bit_cast<float>(w);
    };
    auto length = [&](std::size_t at) { return std::hypot(real(at), real(at + 4), real(at + 8)); };
    EXPECT_NEAR(length(48), k.a, 1e-5);
    EXPECT_NEAR(length(60), k.e, 1e-4);
    b.mCalcPhase.Init(1000);
    ASSERT_TRUE(LoadIrradCache(b));
    EXPECT_FALSE(std::filesystem::exists(path));
    c.points.FreeAll();
  }
}

TEST_F(IrradianceCacheTest, NonFiniteValuesAreStoredAsZero) {
  Finish();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  b.mQuadSize = 1;
  ASSERT_TRUE(OpenIrradCacheFile(b));
  const float da[3] = {1, 0, 0}, db[3] = {0, 1, 0};
  RayRecord r = Hit(1, 2, da, db);
  r.shade.view[0] = std::nanf("");
  Write2ICacheFile(b, &r);
  const std::string path = c.file->path;
  CloseIrradCacheFile(b);
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 84u);
  for (std::size_t i = 72; i < 76; ++i) EXPECT_EQ(bytes[i], 0) << i;
  b.mCalcPhase.Init(1000);
  ASSERT_TRUE(LoadIrradCache(b));
  ASSERT_EQ(c.points.Count(), 1u);
  EXPECT_EQ(c.points[0].view[0], 0);
}

TEST_F(IrradianceCacheTest, KeptSourcesMarkTheirRecordsAndRefractionsTheirs) {
  Finish();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  b.mQuadSize = 1;
  ASSERT_TRUE(OpenIrradCacheFile(b));
  const float da[3] = {1, 0, 0}, db[3] = {0, 1, 0};
  c.keptSources = 3;
  RayRecord r = Hit(0, 0, da, db);
  Write2ICacheFile(b, &r);
  c.keptSources = 0;
  r.kindMask = kRayRefractionKind;
  Write2ICacheFile(b, &r);
  r.kindMask = 1;  // a shadow ray's hit is no cache point
  Write2ICacheFile(b, &r);
  CloseIrradCacheFile(b);
  b.mCalcPhase.Init(1000);
  ASSERT_TRUE(LoadIrradCache(b));
  ASSERT_EQ(c.points.Count(), 2u);
  std::vector<std::uint32_t> flags = {c.points[0].flags, c.points[1].flags};
  std::sort(flags.begin(), flags.end());
  EXPECT_EQ(flags[0], kIPointGIAllowed | kIPointRefracted);
  EXPECT_EQ(flags[1], kIPointGIAllowed | kIPointReflected | kIPointKeptSource);
}

TEST_F(IrradianceCacheTest, AFailedLoadLeavesNoFile) {
  Finish();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  b.mQuadSize = 1;
  const float da[3] = {1, 0, 0}, db[3] = {0, 1, 0};
  // A cut file: the last record is short.
  ASSERT_TRUE(OpenIrradCacheFile(b));
  std::string path = c.file->path;
  WriteHits(b, floorFacet_, 1, 400, da, db);
  CloseIrradCacheFile(b);
  std::filesystem::resize_file(path, 400 * 84 - 10);
  b.mCalcPhase.Init(1000);
  EXPECT_FALSE(LoadIrradCache(b));
  EXPECT_NE(ErrorId(), "none");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(c.file, nullptr);
  UEInitialize();
  // No memory for the points.
  c.points.FreeAll();
  ASSERT_TRUE(OpenIrradCacheFile(b));
  path = c.file->path;
  WriteHits(b, floorFacet_, 1, 400, da, db);
  CloseIrradCacheFile(b);
  RefuseBlock(1);
  EXPECT_FALSE(LoadIrradCache(b));
  EXPECT_EQ(ErrorId(), "GILL -11");
  EXPECT_FALSE(std::filesystem::exists(path));
  UEInitialize();
  // A frame that ends with a file still there removes it.
  TVectorAllocator() = RefusingHooks::saved;
  ASSERT_TRUE(OpenIrradCacheFile(b));
  path = c.file->path;
  WriteHits(b, floorFacet_, 1, 3, da, db);
  CloseIrradCacheFile(b);
  ASSERT_TRUE(std::filesystem::exists(path));
  b.Destroy();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IrradianceCacheTest, FacetReferencesComeBackAsTheirFacets) {
  for (int i = 0; i < 300; ++i) scene_->AddFacet(other_, {{0, 0, 7}, {1, 0, 7}, {1, 1, 7}});
  Finish();
  IrradianceCacheState& c = theBufferGI.mCache;
  ASSERT_TRUE(NumberGroups(c));
  std::uint32_t g = 0, index = 0;
  for (Facet* f : scene_->AllFacets()) {
    ASSERT_TRUE(FacetReference(f, &g, &index));
    ASSERT_LT(g, c.groups.Count());
    EXPECT_EQ(FacetAt(c.groups[g], index), f);
  }
  Facet outside{};
  EXPECT_FALSE(FacetReference(&outside, &g, &index));
}

}  // namespace
