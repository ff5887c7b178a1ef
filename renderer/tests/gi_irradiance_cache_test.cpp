// The secondary irradiance cache: its points and their order, the point
// kd-tree, the cache file written from many threads and read back, the link
// fans, the node split, the build over a lit floor and its lookups.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "gi_ray_frame.h"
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
#include "renderer/services/memory/TVector.h"

namespace {

constexpr std::uint32_t kLightAfter = 0x200;
// These are the two ray kinds that become cache points. A hit of kind 2 loads back with
// kIPointReflected and one of kind 4 with kIPointRefracted, while Write2ICacheFile writes nothing
// for a shadow ray's kind 1.
constexpr std::uint32_t kRayReflectionKind = 2, kRayRefractionKind = 4;

// Refuses the n-th block the chunk arrays and vectors ask for.
struct RefusingHooks {
  // count is zero-based and starts at 0, so refuseAt = -1 matches no block. An empty
  // saved.allocate doubles as the mark that the hooks were never installed, and both RefuseBlock
  // and TearDown test it.
  static inline std::int64_t count = 0, refuseAt = -1;
  static inline TVectorHooks saved{};
  // The refusal hits one block and is then over: with refuseAt = 1, block 0 is served, block 1
  // gets null, and blocks from 2 on are served again. Code that carries on after the failure
  // therefore has memory for its cleanup.
  static void* Allocate(std::uint64_t size) {
    if (count++ == refuseAt) return nullptr;
    return saved.allocate(size);
  }
  // Forwards to the real allocator, so blocks handed out before the hooks went in can be given
  // back while they are installed, and the other way round.
  static void Release(void* p) { saved.release(p); }
};

// Everything but facet, position and normal stays zero, the footprint and flags included. That is
// enough for sorting; a point that has to cover something comes from FloorPoint.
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
  // Assembles the scene without finishing it, so a test can still add facets before it calls
  // Finish, as the facet reference test does with 300 of them.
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
  // The real allocator goes back first, because everything below may release memory. theBufferGI
  // is destroyed before scene_, since its cache points hold raw pointers to the scene's facets,
  // and the base fixture's own teardown comes last.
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
  // Completes the scene, then sets up the GI in the order it depends on: tree, armed frame,
  // settings, the check of those settings, tables, arrays. The ASSERTs leave only this helper, so
  // after a failure here the body of the calling test still runs on. `rays` sets the primary and
  // the secondary count alike.
  void Finish(std::int32_t rays = 16) {
    scene_->Finish();
    BuildBSPTree();
    frame_.Arm();
    GIBufferSettings& s = theBufferGI.settings;
    SkyOfOne(&s, rays);
    s.secondaryRays = rays;
    s.angleTolerance = 30;
    s.colorTolerance = 0.05f;
    ASSERT_TRUE(theBufferGI.CheckSettingsGI());
    ASSERT_TRUE(theBufferGI.InitTbl());
    theBufferGI.mMode = 1;
    for (float& c : theBufferGI.mSkyColor) c = 1;
    ASSERT_TRUE(theBufferGI.InitArrays());
  }
  // Refuses block n, counted from this call. The real hooks are saved on the first call only: a
  // second call would otherwise save the refusing hooks as the real ones, and Allocate would call
  // itself without end.
  void RefuseBlock(std::int64_t n) {
    if (!RefusingHooks::saved.allocate) RefusingHooks::saved = TVectorAllocator();
    RefusingHooks::count = 0;
    RefusingHooks::refuseAt = n;
    TVectorAllocator() = {RefusingHooks::Allocate, RefusingHooks::Release};
  }
  // A cache point on the floor with a square footprint of the given size.
  CIPoint FloorPoint(double x, double y, float size) {
    CIPoint p = PointAt(floorFacet_, x, y, 5);
    // U and V reach `size` from the centre, so cover falls linearly from 1 there to 0 at that
    // distance: with size 1, a sample 0.7 away is covered 0.3. SetFromFootprint reads the normal
    // that PointAt has set and fills in the radius too.
    p.octagon.U[0] = size;
    p.octagon.V[1] = size;
    p.octagon.SetFromFootprint(p.normal, &p.radius);
    p.view[2] = -1;
    // The same flags a reflected hit has after LoadIrradCache. kPointComputed is missing, so the
    // point counts as a candidate until a test sets that bit itself.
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
    // The differentials hold the neighbour rays' absolute hit points, not offsets, hence the hit
    // point added to da and db. A NaN in either argument goes through into the record.
    for (int k = 0; k < 3; ++k) {
      v.differential[0].point[k] = r.hitPoint[k] + da[k];
      v.differential[1].point[k] = r.hitPoint[k] + db[k];
    }
    return r;
  }
  // The frame armed and the slab's cache file open, quads of one cell.
  void StartFile() {
    // The quad size scales the footprints as hits are written, so it has to be set before the
    // first Write2ICacheFile.
    Finish();
    theBufferGI.mQuadSize = 1;
    ASSERT_TRUE(OpenIrradCacheFile(theBufferGI));
  }
  // Lists whatever the temp folder holds under this prefix, files of other runs included, so a
  // test compares the count before and after opening instead of expecting a fixed number.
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
  OneThreadRayFrame frame_;
};

TEST_F(IrradianceCacheTest, PointsSortByGroupThenXAndYThenFallingZ) {
  Finish();
  // The group is the first sort key, so the groups are numbered before anything is sorted. floor_
  // was added before other_, which is why the point at (-50, -50) on other_ lands last although
  // its x is the smallest.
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
    // The language leaves open in which order these arguments draw from rng, so the points may
    // differ between compilers. The test doesn't depend on it, because both containers receive the
    // same p.
    CIPoint p = PointAt(d(rng) < 3 ? otherFacet_ : floorFacet_, d(rng), d(rng), d(rng));
    *big.Alloc() = p;
    copy.push_back(p);
  }
  SortIrradPoints(big);
  std::stable_sort(copy.begin(), copy.end(), [](const CIPoint& x, const CIPoint& y) { return x < y; });
  for (std::uint32_t i = 0; i < 1000; ++i) {
    // Neither being less means equal keys, not the same point. With ten values per axis keys do
    // repeat, and the chunk sort is free to order such ties differently from std::stable_sort.
    EXPECT_FALSE(big[i] < copy[i] || copy[i] < big[i]) << i;
    if (i > 0) EXPECT_FALSE(big[i] < big[i - 1]) << i;
  }
}

// The kd-tree keeps the nearest points of a record; a radius that never
// shrinks collects every point strictly inside it.
struct CollectAll {
  double radius2;
  std::vector<CIPoint*> found;
  // Returns the squared radius, which is what the tree compares with its squared distances: the 9
  // used below means a reach of 3 units.
  double Radius() const { return radius2; }
  void Insert(CIPoint* p, float) { found.push_back(p); }
};

// Trees take their scratch from the memory budget.
class PointKdTreeTest : public RendererTest {};

// In a left-balanced heap the left subtree fills first. Of 5 points 3 go left and 1 right, so the
// root is at offset 3; of 8 points 4 go left and 3 right, which gives offset 4.
TEST_F(PointKdTreeTest, MediansFollowTheLeftBalancedHeap) {
  struct Case {
    std::uint32_t n, offset;
  } cases[] = {{3, 1}, {5, 3}, {6, 3}, {8, 4}, {1, 0}, {2, 1}};
  // Both ends are inclusive, and starting at 10 shows that the result is an absolute index and not
  // an offset from the first point.
  for (const Case& c : cases) EXPECT_EQ(PKdTree::Median(10, 10 + c.n - 1), 10 + c.offset) << c.n;
}

TEST_F(PointKdTreeTest, LookupsFindExactlyThePointsInsideTheRadius) {
  std::vector<CIPoint> points(501);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-10, 10);
  for (CIPoint& p : points)
    for (double& c : p.position) c = u(rng);
  std::vector<CIPoint*> pointers;
  for (CIPoint& p : points) {
    // Marks the upper byte. Balance uses the low byte of the flags for its own data and has to
    // leave the rest alone, as the check after it confirms.
    p.flags = 0xAB00;
    pointers.push_back(&p);
  }
  PKdTree tree;
  ASSERT_TRUE(tree.Init(pointers, std::uint32_t(pointers.size())));
  ASSERT_TRUE(tree.Balance());
  // Heap nodes are numbered from 1, with children 2i and 2i + 1. Of 501 nodes the last one with
  // two children is 250, since 2 x 250 + 1 = 501.
  EXPECT_EQ(tree.Half(), 250);
  for (CIPoint& p : points) EXPECT_EQ(p.flags & 0xFF00, 0xAB00u);
  for (int q = 0; q < 50; ++q) {
    const double at[3] = {u(rng), u(rng), u(rng)};
    CollectAll record{9, {}};
    // The first argument is the heap index where the descent begins; 1 is the root, so the whole
    // tree is searched.
    tree.Lookup(1, at, record);
    std::vector<CIPoint*> expected;
    for (CIPoint& p : points) {
      double d2 = 0;
      for (int k = 0; k < 3; ++k) d2 += (p.position[k] - at[k]) * (p.position[k] - at[k]);
      // The squared distance is rounded to float before the strict comparison, as in the tree.
      // Comparing in double could disagree with the lookup about a point right at the edge.
      if (float(d2) < 9) expected.push_back(&p);
    }
    // A lookup offers points in the order of its descent, so both lists are sorted by address and
    // compared as sets.
    std::sort(record.found.begin(), record.found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(record.found, expected);
  }
  // A point at exactly the radius is not offered.
  double d0 = 0;
  for (double c : points[0].position) d0 += c * c;
  // The radius is the point's own squared distance after rounding to float. With the unrounded d0,
  // the rounding could put the point on either side of the limit and the test would no longer hit
  // exact equality.
  CollectAll exact{double(float(d0)), {}};
  const double origin[3] = {0, 0, 0};
  tree.Lookup(1, origin, exact);
  EXPECT_EQ(std::count(exact.found.begin(), exact.found.end(), &points[0]), 0);
}

TEST_F(PointKdTreeTest, EmptyAndSinglePointTrees) {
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
  // The low byte 0x77 was overwritten, not merged. IrradBuildNodes later keeps its node tags in
  // this same byte, so the tree's data doesn't last beyond that.
  EXPECT_EQ(one.flags & 0xFF, 2u);
  tree.Lookup(1, at, r);
  EXPECT_EQ(r.found, single);
}

// Writes n hits on the floor from each of `threads` threads.
void WriteHits(CBufferGI& b, Facet* f, std::int32_t threads, std::int32_t n, const float da[3], const float db[3]) {
#pragma omp parallel num_threads(threads)
  {
    // Declared inside the parallel region, so each thread fills its own record and the threads
    // meet only within Write2ICacheFile.
    RayRecord r{};
    r.shade.threadIndex = std::uint32_t(omp_get_thread_num());  // each counts in its own state
    r.hitFacet = f;
    r.kindMask = kRayReflectionKind;
    r.weightMax = 1;
    r.shade.normal[2] = -1;
    r.shade.view[2] = -1;
    for (int i = 0; i < n; ++i) {
      // x carries the writing thread's number and y its running index, so a loaded point tells who
      // wrote it. The caller counts points per thread by x.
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
  // Copied now, because loading clears c.file and the path is needed afterwards to check that the
  // file is gone.
  const std::string path = c.file->path;
  EXPECT_EQ(CacheFiles().size(), before + 1);
  const float da[3] = {0.25f, 0, 0}, db[3] = {0, 0.25f, 0};
  WriteHits(b, floorFacet_, 8, 1000, da, db);
  EXPECT_EQ(c.records, 8000);
  CloseIrradCacheFile(b);
  ASSERT_EQ(ErrorId(), "none");
  // 8 threads x 1000 hits x 84 bytes a record. The size is read only after the close, when
  // everything written has reached the file.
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
  // A load uses up its file: it removes it from disk, clears c.file and sets the record count back
  // to 0, which leaves the cache ready for another OpenIrradCacheFile.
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
    // With c the cosine between view and normal, the cases fit a growth of 0.5 + c: 0.8 gives 1.3,
    // 0.5 gives 1 and head-on gives 1.5. The longer side is first held to 20 times the shorter, so
    // 1 and 30 become 1 and 20 and are stored as 1.3 and 26.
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
    // Hit always sets a head-on view, so the case's view has to replace it after the call.
    std::copy(k.view, k.view + 3, r.shade.view);
    Write2ICacheFile(b, &r);
    EXPECT_EQ(c.records, k.written);
    CloseIrradCacheFile(b);
    // Closing a file without records deletes it and clears c.file, so there is nothing to load. A
    // file with at least one record stays on disk for LoadIrradCache.
    if (k.written == 0) {
      EXPECT_EQ(c.file, nullptr);
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 84u);
    // The record stores its floats with the high byte first. Putting them together byte by byte
    // gives the same value whatever the byte order of the machine.
    auto real = [&](std::size_t at) {
      std::uint32_t w = std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                        std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
      return std::bit_cast<float>(w);
    };
    auto length = [&](std::size_t at) { return std::hypot(real(at), real(at + 4), real(at + 8)); };
    // The two footprint vectors take three floats each, at bytes 48 to 59 and 60 to 71. The view
    // fills 72 to 83, which ends the 84-byte record.
    EXPECT_NEAR(length(48), k.a, 1e-5);
    EXPECT_NEAR(length(60), k.e, 1e-4);
    b.mCalcPhase.Init(1000);
    ASSERT_TRUE(LoadIrradCache(b));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The points stay in c.points after their file is gone, so they are freed here to let the next
    // case load into an empty array.
    c.points.FreeAll();
  }
}

TEST_F(IrradianceCacheTest, NonFiniteValuesAreStoredAsZero) {
  StartFile();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  const float da[3] = {1, 0, 0}, db[3] = {0, 1, 0};
  RayRecord r = Hit(1, 2, da, db);
  // A NaN in the view doesn't drop the record as a NaN in a neighbour's hit does; only the bad
  // component is replaced by zero.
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
  // Progress counts the one record read.
  EXPECT_EQ(b.mCalcPhase.done, 1);
}

TEST_F(IrradianceCacheTest, KeptSourcesMarkTheirRecordsAndRefractionsTheirs) {
  StartFile();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  const float da[3] = {1, 0, 0}, db[3] = {0, 1, 0};
  // Write2ICacheFile looks at this count at the moment it writes. The first record is marked as a
  // kept source and the one written after the reset to 0 is not, although both go into the same
  // file.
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
  // Sorting by value makes the checks independent of the order in which the points were loaded.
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
  // 400 records take 33,600 bytes. Ten fewer leave 399 whole ones and a last one of 74 bytes, so
  // the load gets far into the file before it fails.
  std::filesystem::resize_file(path, 400 * 84 - 10);
  b.mCalcPhase.Init(1000);
  EXPECT_FALSE(LoadIrradCache(b));
  EXPECT_NE(ErrorId(), "none");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(c.file, nullptr);
  // Clears the recorded error, so that the next ErrorId() belongs to the next failure and not to
  // this one.
  UEInitialize();
  // No memory for the points.
  c.points.FreeAll();
  ASSERT_TRUE(OpenIrradCacheFile(b));
  path = c.file->path;
  WriteHits(b, floorFacet_, 1, 400, da, db);
  CloseIrradCacheFile(b);
  // Armed only after the file is written and closed, so the refusal falls within the load: the
  // first block it asks for is granted, the second refused.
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
  // The file was closed with records but never loaded, so it is still on disk, and Destroy is what
  // has to remove it.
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
    // A facet is turned into a group number and an index within that group, and FacetAt turns the
    // pair back. NumberGroups has to run first, since g indexes the c.groups table it fills.
    ASSERT_TRUE(FacetReference(f, &g, &index));
    ASSERT_LT(g, c.groups.Count());
    EXPECT_EQ(FacetAt(c.groups[g], index), f);
  }
  // A facet that belongs to no group has no reference, and the caller learns that from the return
  // value.
  Facet outside{};
  EXPECT_FALSE(FacetReference(&outside, &g, &index));
}

// A fan around O at the origin of the floor: neighbours at angles (degrees)
// and tangent-plane lengths.
struct FanCase {
  const char* name;
  std::vector<std::pair<double, double>> neighbours;
  std::vector<std::size_t> kept;  // indexes into neighbours, in angle order
};

TEST_F(IrradianceCacheTest, FansAreOrderedAndPruned) {
  Finish();
  // In the far point cases the chord between the unit neighbours at 0 and 40 degrees crosses 20
  // degrees at cos 20 = 0.94, so the point at length 3 lies well behind it and is pruned. Of two
  // links nearly in one direction the shorter survives wherever it stands in the order; only a tie
  // is settled by order.
  const FanCase cases[] = {
      {"one link stays", {{30, 1}}, {0}},
      {"two links apart stay", {{0, 1}, {90, 2}}, {0, 1}},
      {"a far point beyond the cut of the others goes", {{0, 1}, {20, 3}, {40, 1}, {180, 1}}, {0, 2, 3}},
      {"of two 3 degrees apart the shorter stays", {{10, 2}, {13, 1}, {180, 1}}, {1, 2}},
      {"equal lengths: the later goes", {{10, 1}, {13, 1}, {180, 1}}, {0, 2}},
      {"a far point behind two near ones goes", {{0, 1}, {20, 3}, {40, 1}, {180, 1}}, {0, 2, 3}},
      {"the nearest and its far partner stay", {{0, 0.5}, {90, 1}, {180, 1}, {270, 1}}, {0, 1, 2, 3}},
  };
  for (const FanCase& c : cases) {
    SCOPED_TRACE(c.name);
    CILinkArray array;
    // A deque keeps its elements in place as it grows at the end. In a vector, adding a point
    // could move the others and leave `o` and the links' point pointers dangling.
    std::deque<CIPoint> points;
    CIPoint& o = points.emplace_back(FloorPoint(0, 0, 1));
    for (auto [angle, length] : c.neighbours) {
      const double r = angle * std::numbers::pi / 180;
      points.push_back(FloorPoint(length * std::cos(r), length * std::sin(r), 1));
      ASSERT_TRUE(Make1Link(array, &o, &points.back()));
    }
    CIPointList list;
    COcTree<CIPoint> octree;
    CIrradBlock block{&theBufferGI, nullptr, &octree, false, &list};
    ASSERT_TRUE(Delaunay(array, &o, block));
    std::vector<const CIPoint*> got;
    float last = -1;
    for (const CILink* l = o.mILink; l; l = l->mNext) {
      got.push_back(l->mPoint);
      EXPECT_GE(l->mAngle, 0);
      // Strictly rising angles also rule out two links in the same direction, which would have a
      // span of zero between them.
      EXPECT_GT(l->mAngle, last);
      last = l->mAngle;
    }
    std::vector<const CIPoint*> expected;
    // points[0] is the centre O, so neighbour k is found at k + 1.
    for (std::size_t k : c.kept) expected.push_back(&points[k + 1]);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // The links walked above belong to the array, so they are released only once the fan has been
    // read.
    array.Release();
  }
}

TEST_F(IrradianceCacheTest, AFanKeepsAtMostItsFirst1024LinksAndReturnsTheRest) {
  Finish();
  CILinkArray array;
  std::deque<CIPoint> points;
  CIPoint& o = points.emplace_back(FloorPoint(0, 0, 1));
  for (int i = 0; i < 1100; ++i) {
    const double r = i * 2 * std::numbers::pi / 1100;
    points.push_back(FloorPoint(std::cos(r), std::sin(r), 1));
    ASSERT_TRUE(Make1Link(array, &o, &points.back()));
  }
  // Holds when Make2Links reports failure, or when it succeeds and the link from points[1] back to
  // o exists. What it may not do is report success with the back link missing. It runs before
  // handedOut is taken, so any links it makes are part of that count.
  EXPECT_FALSE(Make2Links(array, &o, &points[1]) && !HasLink(&points[1], &o));
  const std::uint32_t handedOut = array.Count();
  CIPointList list;
  COcTree<CIPoint> octree;
  CIrradBlock block{&theBufferGI, nullptr, &octree, false, &list};
  ASSERT_TRUE(Delaunay(array, &o, block));
  std::int32_t n = 0;
  for (const CILink* l = o.mILink; l; l = l->mNext) ++n;
  EXPECT_GT(n, 0);
  EXPECT_LE(n, 1024);
  // The rebuilt fan came from the returned links: nothing new was handed out.
  EXPECT_EQ(array.Count(), handedOut);
  // With the abort flag set no link is handed out.
  UESetAborted(true);
  EXPECT_EQ(array.AllocLink(), nullptr);
  // The abort flag is global and would stop link allocation in later tests too, so it is cleared
  // right after the check.
  UESetAborted(false);
  array.Release();
}

TEST_F(IrradianceCacheTest, TheMeanWeighsNeighboursByTheirSpans) {
  Finish();
  // With this limit a neighbour's light of 0.4 counts and a light of 9 does not. The rejected
  // neighbour leaves the divisor as well as the sum: 1.2 / 4, not 1.2 / 5.
  gIrradColorLimit = 0.5f;
  struct Case {
    const char* name;
    std::vector<double> angles;
    std::vector<float> light;
    float expected;
  } cases[] = {
      {"one link has span 0", {0}, {1}, 0},
      {"two links have span 360", {0, 90}, {0.4f, 0.4f}, 0.8f / 3},
      {"four at 90 degrees weigh 1 each", {0, 90, 180, 270}, {0.4f, 0.4f, 0.4f, 0.4f}, 1.6f / 5},
      {"a neighbour whose light differs too much adds nothing", {0, 90, 180, 270}, {0.4f, 0.4f, 0.4f, 9}, 1.2f / 4},
      // Spans of 350, 20 and 350 degrees: weights 1, 1/3 and 1.
      {"three 10 degrees apart", {0, 10, 20}, {0.3f, 0.3f, 0.3f}, 0.3f * (7.0f / 3) / (10.0f / 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<CIPoint> points;
    CIPoint& o = points.emplace_back(FloorPoint(0, 0, 1));
    // The fan is built by hand from links on the stack, with room for 8 while no case has more
    // than 4. The neighbours all stand on the same spot, so the spans can only come from the
    // angles stored in the links.
    CILink links[8];
    CILink** tail = &o.mILink;
    for (std::size_t i = 0; i < c.angles.size(); ++i) {
      CIPoint& n = points.emplace_back(FloorPoint(1, 0, 1));
      std::fill(n.irradiance, n.irradiance + 3, c.light[i]);
      links[i] = {nullptr, float(c.angles[i] * std::numbers::pi / 180), &n};
      *tail = &links[i];
      tail = &links[i].mNext;
    }
    float irradiance[3], direction[3];
    IrradAverage(&o, irradiance, direction, nullptr);
    // The weighted light is divided by one more than the sum of the weights. Weights 1, 1/3 and 1
    // at a light of 0.3 give 0.7 / (10/3) = 0.21, and a lone link of weight 0 gives 0 / 1 instead
    // of a division by zero.
    EXPECT_NEAR(irradiance[0], c.expected, 1e-6);
  }
}

TEST_F(IrradianceCacheTest, LookupsNeedEnoughCoverFromLikePoints) {
  Finish();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  *c.points.Alloc() = FloorPoint(0, 0, 1);
  CIPoint& p = c.points[0];
  p.flags |= kPointComputed;
  p.irradiance[0] = 0.3f;
  p.irradiance[1] = 0.4f;
  p.irradiance[2] = 0.5f;
  COctBox box{{-10, -10, 0}, {10, 10, 10}};
  c.octree.SetBox(box);
  // The octree stores the pointer, so p has to stay where it is in c.points, and the box has to be
  // set before the first point goes in.
  ASSERT_TRUE(c.octree.AddPoint(&p));
  ShaderVarsRec v{};
  v.view[2] = -1;
  auto sample = [&](double x, Facet* f, float shade) {
    CRPoint s{};
    s.facet = f;
    s.position[0] = x;
    s.position[2] = f == floorFacet_ ? 5 : 6;
    s.normal[2] = -1;
    s.radius = 1000000;
    // The cover a lookup asks for follows this weight: 0.25 at weight 1 and 0.1 at weight 0. That
    // is why a cover of 0.2 is refused in one case and accepted in the other.
    b.mThreads[0].mShadeWeight = shade;
    bool marker = false;
    const bool hit = LookupIrradPoints(b, &s, &v, &marker);
    return std::pair{hit, s.irradiance[1]};
  };
  EXPECT_FALSE(sample(0, floorFacet_, 1).first) << "no computed point in the cache yet";
  // Lookups give up at once while this count is 0, even if a point in the octree carries
  // kPointComputed. Setting the flag by hand is therefore not enough.
  c.computed = 1;
  struct Case {
    const char* name;
    double x;
    Facet* facet;
    float shade;
    bool found;
  } cases[] = {
      {"at the centre", 0, floorFacet_, 1, true},
      {"cover 0.3 against T = 0.25", 0.7, floorFacet_, 1, true},
      {"cover 0.2 against T = 0.25", 0.8, floorFacet_, 1, false},
      {"cover 0.2 against T = 0.1", 0.8, floorFacet_, 0, true},
      {"outside the octagon", 1.2, floorFacet_, 0, false},
      {"another group", 0, otherFacet_, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto [hit, green] = sample(k.x, k.facet, k.shade);
    EXPECT_EQ(hit, k.found);
    // The light is normalised by the cover: a sample covered only 0.3 still gets the full 0.4, not
    // 0.12.
    if (hit) EXPECT_FLOAT_EQ(green, 0.4f);
  }
}

TEST_F(IrradianceCacheTest, LargeNodesSplitIntoPartsThatCoverEveryMember) {
  Finish();
  for (std::uint32_t n : {2047u, 2048u, 6000u}) {
    SCOPED_TRACE(n);
    std::vector<CIPoint> points(n);
    CIrradNode node;
    for (std::uint32_t i = 0; i < n; ++i) {
      // Clusters of 700 with gaps between them, along the footprints' V.
      points[i] = FloorPoint(0, double(i) * 0.01 + double(i / 700) * 5, 0.02f);
      ASSERT_TRUE(node.members.Append(&points[i]));
    }
    TVector<CIrradNodePart> parts;
    ASSERT_TRUE(NodeSplit(&node, parts));
    EXPECT_EQ(node.parts.load(), std::int32_t(parts.Count()));
    if (n < kSplitMembers) {
      ASSERT_EQ(parts.Count(), 1u);
      EXPECT_EQ(parts[0].count, std::int32_t(n));
      EXPECT_EQ(parts[0].extra, nullptr);
      continue;
    }
    // Main parts are disjoint runs; with the boundary parts every member
    // is in some part.
    std::vector<int> seen(n);
    std::map<const CIPoint*, std::uint32_t> place;
    // The positions are taken after NodeSplit because it reorders the members of a large node. The
    // parts' first and count refer to this new order.
    for (std::uint32_t i = 0; i < n; ++i) place[node.members[i]] = i;
    std::int32_t mains = 0;
    for (const CIrradNodePart& p : parts) {
      if (!p.extra) {
        ++mains;
        // A main part holds at least max(1024, n / 16) members, which is 1024 for 6000. The run
        // that ends the node may be shorter: for it n is subtracted, which brings the bound to
        // zero or below so that any count passes.
        EXPECT_GE(p.count, std::max<std::int32_t>(1024, std::int32_t(n) / 16) - (p.first + p.count == std::int32_t(n) ? std::int32_t(n) : 0));
        // The count before the increment must be 0, so this fails as soon as two main parts share
        // a member.
        for (std::int32_t i = 0; i < p.count; ++i) EXPECT_EQ(seen[std::size_t(p.first + i)]++, 0);
      }
    }
    for (const CIrradNodePart& p : parts)
      if (p.extra)
        for (std::int32_t i = 0; i < p.count; ++i) ++seen[place[p.extra[i]]];
    for (std::uint32_t i = 0; i < n; ++i) EXPECT_GE(seen[i], 1) << i;
    EXPECT_GE(mains, n == 6000 ? 2 : 1);
    // The extra lists of the boundary parts are blocks the caller owns and has to release. Main
    // parts have none and refer to runs of node.members.
    for (const CIrradNodePart& p : parts)
      if (p.extra) ReleaseMemoryBlock(p.extra);
  }
}

// Members handed over from the far end: a node below 2,048 members stays
// one part in its own order; from 2,048 on the members are sorted along
// the axis and the first main part holds the minimum part size,
// max(1,024, members / 16), of one dense run.
TEST_F(IrradianceCacheTest, NodesFrom2048MembersAreSortedAndCutAtTheMinimumPartSize) {
  Finish();
  struct Case {
    std::uint32_t members;
    std::size_t parts;        // 0: more than one, any number
    std::int32_t firstCount;  // members of the first main part
  } cases[] = {{2047, 1, 2047}, {2048, 0, 1024}, {32000, 0, 2000}};
  // For 2048 members a sixteenth is 128, so the floor of 1024 decides; for 32,000 it is 2000,
  // which exceeds the floor.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.members);
    std::vector<CIPoint> points(k.members);
    CIrradNode node;
    for (std::uint32_t i = 0; i < k.members; ++i) {
      // y falls as i rises, so a sorted node ends up in the reverse of the order given. That lets
      // the `kept` and `ascending` checks below tell sorted from untouched.
      points[i] = FloorPoint(0, double(k.members - i) * 0.01, 0.02f);
      ASSERT_TRUE(node.members.Append(&points[i]));
    }
    TVector<CIrradNodePart> parts;
    ASSERT_TRUE(NodeSplit(&node, parts));
    if (k.parts) {
      EXPECT_EQ(parts.Count(), k.parts);
    } else {
      EXPECT_GT(parts.Count(), 1u);
    }
    ASSERT_GE(parts.Count(), 1u);
    EXPECT_EQ(parts[0].first, 0);
    EXPECT_EQ(parts[0].count, k.firstCount);
    EXPECT_EQ(parts[0].extra, nullptr);
    bool ascending = true, kept = true;
    for (std::uint32_t i = 0; i < k.members; ++i) {
      kept = kept && node.members[i] == &points[i];
      if (i) ascending = ascending && node.members[i - 1]->position[1] <= node.members[i]->position[1];
    }
    EXPECT_EQ(kept, k.members < kSplitMembers);
    EXPECT_EQ(ascending, k.members >= kSplitMembers);
    for (const CIrradNodePart& p : parts)
      if (p.extra) ReleaseMemoryBlock(p.extra);
  }
}

TEST_F(IrradianceCacheTest, NodeTagsRunFrom1To255) {
  UseThreads(4);
  Finish();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  // Points far apart, each computed: each its own node, none recomputed.
  for (int i = 0; i < 300; ++i) {
    // 3 units apart with footprints of 0.1, no point reaches another, so each of the 300 gets a
    // node and a tag of its own.
    CIPoint p = FloorPoint(double(i) * 3 - 450, 0, 0.1f);
    p.flags |= kPointComputed;
    p.irradiance[0] = 0.25f;
    *c.points.Alloc() = p;
  }
  COctBox box{{-500, -10, 0}, {500, 10, 10}};
  c.octree.SetBox(box);
  CIPointList list;
  b.mCalcPhase.Init(1000);
  // Inside another team the builder's teams hold one thread, fewer than
  // the frame's four: the waits count the team, so they end.
  bool built = false;
#pragma omp parallel num_threads(2)
#pragma omp single
  built = IrradBuildNodes(b, list);
  // Checked outside the parallel region, because an ASSERT returns from the function and a return
  // may not leave such a region.
  ASSERT_TRUE(built);
  EXPECT_EQ(list.Count(), 300u);
  // Point i gets the tag i mod 255 + 1: 254 gives 255, and 255 starts again at 1. Tag 0 is skipped
  // by the wrap.
  EXPECT_EQ(c.points[0].flags & 0xFF, 1u);
  EXPECT_EQ(c.points[253].flags & 0xFF, 254u);
  EXPECT_EQ(c.points[254].flags & 0xFF, 255u);
  EXPECT_EQ(c.points[255].flags & 0xFF, 1u);
  for (std::uint32_t i = 0; i < 300; ++i) EXPECT_EQ(c.points[i].irradiance[0], 0.25f) << "recomputed";
}

// A node of one point with a footprint too small to reach anything, then
// a row of points whose wide footprints reach each other and, from the
// row's first, that point: a row of 10 joins its node, one of 11 makes its
// own.  Every point is computed already, so nothing is cast.
TEST_F(IrradianceCacheTest, ATouchingGroupOfTenJoinsTheOlderNodeAndOneOfElevenIsItsOwn) {
  Finish();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  for (const auto& [row, tag] : {std::pair{10, 1u}, std::pair{11, 2u}}) {
    SCOPED_TRACE(row);
    c.points.FreeAll();
    CIPoint lone = FloorPoint(0, 0, 0.01f);
    lone.flags |= kPointComputed;
    *c.points.Alloc() = lone;
    for (int i = 0; i < row; ++i) {
      // The row starts at y = 1 in steps of 0.5 with a reach of 1.5. Its first point reaches the
      // lone one at distance 1; the second stands exactly 1.5 away, where cover has fallen to 0.
      CIPoint p = FloorPoint(0, 1 + 0.5 * i, 1.5f);
      p.flags |= kPointComputed;
      *c.points.Alloc() = p;
    }
    c.octree.SetBox(COctBox{{-10, -10, 0}, {10, 20, 10}});
    CIPointList list;
    b.mCalcPhase.Init(100);
    ASSERT_TRUE(IrradBuildNodes(b, list));
    EXPECT_EQ(list.Count(), std::uint32_t(row + 1));
    EXPECT_EQ(c.points[0].flags & 0xFF, 1u);
    for (int i = 1; i <= row; ++i) EXPECT_EQ(c.points[std::uint32_t(i)].flags & 0xFF, tag) << "row point " << i;
  }
}

// One node part: a computed point with a unit footprint and candidates
// beside it, alike in all but distance, so a candidate at d is covered
// 1 - d.  Exactly 0.5 is computed once its bucket (the last) is reached;
// above 0.5 the candidate stays to interpolation.
TEST_F(IrradianceCacheTest, ANodePartComputesItsLeastCoveredCandidatesUpToHalfCover) {
  Finish();
  CBufferGI& b = theBufferGI;
  const auto run = [&](std::vector<CIPoint>& points) {
    CIrradNode node;
    for (CIPoint& p : points) EXPECT_TRUE(node.members.Append(&p));
    // NodeSplit normally sets this count. Here the node is built by hand with a single part that
    // spans all its members, so it has to be set to match.
    node.parts = 1;
    CIrradNodePart part{&node, 0, std::int32_t(points.size()), nullptr};
    b.mCalcPhase.Init(100);
    EXPECT_EQ(IrradCalcSubNode(b, part), 1);
  };
  const auto computed = [this](double x) {
    CIPoint p = FloorPoint(x, 0, 1);
    p.flags |= kPointComputed;
    p.irradiance[0] = 0.25f;
    return p;
  };
  // Cover is 1 - d: 0.5 lies on the limit and is still computed, 0.501 is left to interpolation,
  // and 0.25 is computed.
  for (const auto& [d, computes] : {std::pair{0.5, true}, std::pair{0.499, false}, std::pair{0.75, true}}) {
    SCOPED_TRACE(d);
    std::vector<CIPoint> points = {computed(0), FloorPoint(d, 0, 1)};
    run(points);
    EXPECT_EQ((points[1].flags & kPointComputed) != 0, computes);
    EXPECT_EQ(points[0].irradiance[0], 0.25f) << "a computed point is never computed again";
  }
  // A candidate covered 0.25 waits in its bucket for one that nothing
  // covers, though it is taken first.
  std::vector<CIPoint> points = {computed(0), FloorPoint(40, 0, 1), FloorPoint(0.75, 0, 1)};
  run(points);
  ASSERT_TRUE(points[1].flags & points[2].flags & kPointComputed);
  // mIndex shows the order of computation. The point at 40 has cover 0 and falls into bucket 0,
  // the one at 0.75 has cover 0.25 and falls into bucket 50, and the lowest bucket goes first.
  EXPECT_EQ(points[1].mIndex, 1u);
  EXPECT_EQ(points[2].mIndex, 2u);
}

// Cache points over a floor under an open sky of 1: the build computes
// some of them, the rest are covered, and every lookup gives the sky.
TEST(IrradianceCoverageTest, CandidatesFallIntoBucketsOfAFiveThousandthOfCoverage) {
  struct Case {
    double sumW;
    // Buckets are 0.005 wide and the result is held to 0 to 99: 0.25 x 200 = 50, while 0.5 would
    // give 100 and is put into 99. Infinity ends in the last bucket, negative values and NaN in
    // the first, so the result can always index the 100 buckets.
    std::int32_t bucket;
  } cases[] = {
      {0, 0},           {0.0049, 0},       {0.005, 1},
      {0.0101, 2},      {0.25, 50},        {0.4999, 99},
      {0.5, 99},        {-0.25, 0},        {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 99},
  };
  for (const Case& c : cases) EXPECT_EQ(CoverageBucket(c.sumW), c.bucket) << c.sumW;
}

TEST_F(IrradianceCacheTest, ABuildOverAnEvenlyLitFloorAnswersItsLight) {
  Finish(16);
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  b.mQuadSize = 1;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 100; ++j) *c.points.Alloc() = FloorPoint(i * 0.05 - 5, j * 0.05 - 2.5, 0.15f);
  COctBox box{{-6, -6, 4}, {6, 6, 6}};
  c.octree.SetBox(box);
  b.mCalcPhase.Init(1000);
  ASSERT_EQ(BuildIrradPoints(b), 1);
  ASSERT_EQ(ErrorId(), "none");
  EXPECT_GT(c.computed, 0);
  // The 20,000 points lie 0.05 apart with a reach of 0.15, so each computed one covers several
  // neighbours and fewer than a quarter need rays of their own.
  EXPECT_LT(c.computed, 20000 / 4);
  // After a build the flag is set on interpolated points as well, so it means that a point has its
  // light. Only c.computed tells how many were really computed.
  for (std::uint32_t i = 0; i < c.points.Count(); ++i) ASSERT_TRUE(c.points[i].flags & kPointComputed);
  std::mt19937 rng(11);
  // The samples stay within the grid, which spans -5 to 4.95 by -2.5 to 2.45, so few of them miss
  // for lack of cover at the rim.
  std::uniform_real_distribution<double> x(-4.8, 4.8), y(-2.3, 2.3);
  ShaderVarsRec v{};
  v.view[2] = -1;
  b.mThreads[0].mShadeWeight = 1;
  std::int32_t answered = 0;
  for (int k = 0; k < 500; ++k) {
    CRPoint s{};
    s.facet = floorFacet_;
    s.position[0] = x(rng);
    s.position[1] = y(rng);
    s.position[2] = 5;
    s.normal[2] = -1;
    s.radius = 1000000;
    bool marker = false;
    if (!LookupIrradPoints(b, &s, &v, &marker)) continue;
    ++answered;
    for (float l : s.irradiance) ASSERT_NEAR(l, 1, 1e-4);
  }
  EXPECT_GT(answered, 450);
}

TEST_F(IrradianceCacheTest, FailedBuildsReportAndLeaveNothingHalfDone) {
  std::int32_t failures = 0;
  for (std::int64_t refuse : {0, 1, 3, 6, 12, 40}) {
    SCOPED_TRACE(refuse);
    // Each round ends with Destroy, so the tables and arrays have to be set up again before the
    // next one.
    Finish(4);
    CBufferGI& b = theBufferGI;
    IrradianceCacheState& c = b.mCache;
    b.mQuadSize = 1;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 20; ++j) *c.points.Alloc() = FloorPoint(i * 0.05, j * 0.05, 0.15f);
    std::vector<float> radii;
    for (std::uint32_t i = 0; i < c.points.Count(); ++i) radii.push_back(c.points[i].radius);
    COctBox box{{-1, -1, 4}, {3, 3, 6}};
    c.octree.SetBox(box);
    b.mCalcPhase.Init(1000);
    RefuseBlock(refuse);
    const std::int32_t result = BuildIrradPoints(b);
    // The real allocator returns before anything is checked, so the cleanup below never meets a
    // refusal.
    TVectorAllocator() = RefusingHooks::saved;
    if (result == 0) {
      ++failures;
      EXPECT_EQ(ErrorId().substr(0, 4), "GILL");
      EXPECT_EQ(c.computed, 0);
    }
    UEInitialize();
    b.Destroy();
  }
  // Two of the six rounds may succeed, because a build can finish without ever asking for the
  // later block numbers.
  EXPECT_GE(failures, 4);
}

TEST_F(IrradianceCacheTest, AFailedPackingGivesTheFootprintsBackAndEmptiesTheOctree) {
  Finish(4);
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  b.mQuadSize = 1;
  // Enough candidates that the octree must grow nodes.
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) *c.points.Alloc() = FloorPoint(i * 0.01, j * 0.01, 0.15f);
  std::vector<float> radii;
  // Packing changes the footprints while it works, so the radii are noted first and compared after
  // the failure.
  for (std::uint32_t i = 0; i < c.points.Count(); ++i) radii.push_back(c.points[i].octagon.radii[1]);
  COctBox box{{-1, -1, 4}, {3, 3, 6}};
  c.octree.SetBox(box);
  RefuseBlock(0);
  // Block 0 is refused, so packing fails on the first block it asks for. It must report 0, empty
  // the octree and keep all 900 points in the array.
  EXPECT_EQ(PackIrradCandidates(b, 4), 0);
  TVectorAllocator() = RefusingHooks::saved;
  EXPECT_EQ(c.octree.NodeCount(), 0u);
  ASSERT_EQ(c.points.Count(), 900u);
  for (std::uint32_t i = 0; i < c.points.Count(); ++i) EXPECT_FLOAT_EQ(c.points[i].octagon.radii[1], radii[i]);
  // The build reports it and stops (its group table takes the first block).
  RefuseBlock(1);
  EXPECT_EQ(BuildIrradPoints(b), 0);
  TVectorAllocator() = RefusingHooks::saved;
  EXPECT_EQ(ErrorId(), "GILL -9");
  EXPECT_EQ(c.computed, 0);
}

// The gather pass hides glass for the secondary cache; showing brings back
// exactly what was hidden, also when the frame casts no primary rays.
TEST_F(IrradianceCacheTest, HiddenGlassComesBackWhateverTheRayCounts) {
  Finish();
  CBufferGI& b = theBufferGI;
  constexpr std::uint32_t kRefractive = 0x4000000;
  other_->attributeFlags |= kRefractive;
  // With no primary rays but 128 secondary ones, hiding and showing must both go by the secondary
  // count. If either went by rayCount, the glass would not be hidden or would stay hidden.
  b.settings.rayCount = 0;
  b.settings.secondaryRays = 128;
  EXPECT_EQ(HideRefraction(b, true), 1);
  EXPECT_EQ(other_->attributeFlags & kRefractive, 0u);
  // Hiding moves the information from the group to its facets: the group loses the refractive bit
  // and its facets gain this flag, while the floor is left alone. Showing has to undo both halves.
  EXPECT_TRUE(otherFacet_->flags & kFacetTransparentGroup);
  EXPECT_EQ(floorFacet_->flags & kFacetTransparentGroup, 0u);
  EXPECT_EQ(HideRefraction(b, false), 1);
  EXPECT_EQ(other_->attributeFlags & kRefractive, kRefractive);
  EXPECT_EQ(otherFacet_->flags & kFacetTransparentGroup, 0u);
  EXPECT_EQ(other_->flags & kGroupTransparent, 0u);
  // Without secondary rays nothing is hidden, and nothing is shown.
  b.settings.secondaryRays = 0;
  b.settings.rayCount = 16;
  // A return of 0 means nothing was done. The show call that follows must return 0 as well, since
  // there is no hidden glass to bring back.
  EXPECT_EQ(HideRefraction(b, true), 0);
  EXPECT_EQ(other_->attributeFlags & kRefractive, kRefractive);
  EXPECT_EQ(HideRefraction(b, false), 0);
}

}  // namespace
