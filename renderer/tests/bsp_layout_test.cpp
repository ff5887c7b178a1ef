// The walk's layout of the tree (flat nodes, leaf copies pointing to one record
// per facet) against the tree as built: every ray must end with the same record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/UMemory.h"

namespace {

struct Sample {
  double origin[3], direction[3];
  std::uint32_t kind;
  Facet* skip;
  Facet* origin_facet;  // for the shared-vertex test, or null
};

// What a cast leaves in the record, compared bit for bit.
struct Outcome {
  bool hit;
  const Facet* facet;
  double t, point[3], u, v;
  std::int32_t triangle;
  std::vector<const GroupRec*> volumes;

  bool operator==(const Outcome& o) const {
    return hit == o.hit && facet == o.facet && std::memcmp(&t, &o.t, sizeof t) == 0 &&
           std::memcmp(point, o.point, sizeof point) == 0 && std::memcmp(&u, &o.u, sizeof u) == 0 &&
           std::memcmp(&v, &o.v, sizeof v) == 0 && triangle == o.triangle && volumes == o.volumes;
  }
};

// Random rays from inside and around the scene box, some along an axis
// from whole coordinates (the splits halve boxes, so origins fall on split
// planes), some of one kind only, skipping a facet or leaving one with the
// shared-vertex test.
std::vector<Sample> MakeSamples(const RayScene& scene, std::uint32_t count, std::uint32_t seed) {
  const RayTracerFrame& f = theRayFrame;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const std::vector<Facet*>& facets = scene.AllFacets();
  std::vector<Sample> samples(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    Sample& s = samples[i];
    double length = 0;
    for (int k = 0; k < 3; ++k) {
      const double lo = f.sceneBoxMin[k], hi = f.sceneBoxMax[k], span = hi - lo;
      s.origin[k] = lo - span + 3 * span * unit(rng);
      if (i % 7 == 0) s.origin[k] = std::round(lo + span * unit(rng));
      const double target = lo + span * unit(rng);
      s.direction[k] = i % 7 == 0 ? (k == int(i / 7 % 3) ? (i % 2 ? 1 : -1) : 0) : target - s.origin[k];
      length += s.direction[k] * s.direction[k];
    }
    for (int k = 0; k < 3; ++k) s.direction[k] /= std::sqrt(length);
    s.kind = i % 5 == 1 ? kRayReflection : i % 5 == 2 ? kRayShadow : kRayAll;
    s.skip = i % 3 == 0 ? facets[rng() % facets.size()] : nullptr;
    s.origin_facet = i % 4 == 0 ? facets[rng() % facets.size()] : nullptr;
  }
  return samples;
}

// The leaf test paths this machine runs, the records one by one first.
std::vector<LeafTestPath> TestPaths() {
  std::vector<LeafTestPath> paths{LeafTestPath::kScalar};
  for (LeafTestPath p : {LeafTestPath::kSse4, LeafTestPath::kAvx2})
    if (p <= BestLeafTestPath()) paths.push_back(p);
  return paths;
}
const char* PathName(LeafTestPath p) {
  return p == LeafTestPath::kAvx2 ? "AVX2" : p == LeafTestPath::kSse4 ? "SSE4.1" : "scalar";
}

// `inside`: the groups whose volumes hold the rays' origins.
std::vector<Outcome> CastAll(const std::vector<Sample>& samples, double maximum,
                             const std::vector<GroupRec*>& inside = {}) {
  std::vector<Outcome> out;
  out.reserve(samples.size());
  for (const Sample& s : samples) {
    RayRecord r{};
    PrepareRay(&r, s.origin, s.direction, maximum, s.kind);
    r.shade.originVolumes.count = static_cast<std::uint32_t>(inside.size());
    for (std::size_t k = 0; k < inside.size(); ++k) r.shade.originVolumes.entry[k + 1].group = inside[k];
    r.skipFacet = s.skip;
    r.originFacet = s.origin_facet;
    r.sharedVertexTest = s.origin_facet != nullptr;
    Outcome o{};
    o.hit = CastRay(&r);
    if (o.hit) {
      o.facet = r.hitFacet;
      o.t = r.hitDistance;
      std::memcpy(o.point, r.hitPoint, sizeof o.point);
      o.u = r.hitU;
      o.v = r.hitV;
      o.triangle = r.hitTriangle;
      for (std::uint32_t k = 1; k <= r.shade.surfaceVolumes.count; ++k)
        o.volumes.push_back(r.shade.surfaceVolumes.entry[k].group);
    }
    out.push_back(std::move(o));
  }
  return out;
}

// The rays that end otherwise, the first few reported.
std::uint32_t Differences(const std::vector<Outcome>& a, const std::vector<Outcome>& b) {
  std::uint32_t differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i]) && ++differ < 5)
      ADD_FAILURE() << "ray " << i << ": " << a[i].hit << " t " << a[i].t << " against " << b[i].hit << " t " << b[i].t;
  }
  return differ;
}

// The generated scene with groups that cull either side, where some facets
// face away, and a group that reflection rays do not see.
void MixedScene(RayScene* scene) {
  scene->Generated();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> at(-8, 8);
  for (std::int32_t side : {1, 2}) {
    GroupRec* g = scene->AddGroup(side);
    for (int i = 0; i < 300; ++i) {
      const double x = at(rng), y = at(rng) / 2, z = -20 + at(rng);
      if (i % 2)
        scene->AddFacet(g, {{x, y, z}, {x + 1, y, z}, {x, y + 1, z + (i % 4 ? 0.5 : -0.5)}});
      else
        scene->AddFacet(g, {{x, y, z}, {x, y + 1, z}, {x + 1, y + 1, z + 0.25}, {x + 1, y, z}});
    }
  }
  GroupRec* hidden = scene->AddGroup();
  hidden->flags &= ~kRayReflection;
  scene->AddBox(hidden, -2, 2, -12, -11);
}

struct LayoutCase {
  const char* name;
  void (*make)(RayScene*);
};

class BSPLayoutTest : public RayTracerTest, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  // The frame's tree and its layout, built on `threads` threads.
  ::testing::AssertionResult BuildLaidOut(std::int32_t threads) {
    PurgeMemoryBlocks(nullptr);
    UseThreads(threads);
    BuildBSPTree();
    if (UEAborted()) return ::testing::AssertionFailure() << ErrorId();
    if (!theRayFrame.layout.nodes) return ::testing::AssertionFailure() << "no layout";
    return ::testing::AssertionSuccess();
  }
};

TEST_P(BSPLayoutTest, TheLayoutWalkEndsEveryRayAsTheTreeWalkDoes) {
  RayScene scene;
  GetParam().make(&scene);
  scene.Finish();
  for (std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(BuildLaidOut(threads));
    ASSERT_TRUE(theRayFrame.layout.quads);
    const std::vector<Sample> samples = MakeSamples(scene, 20000, 3 + threads);
    const double maximum = 4 * theRayFrame.sceneDiameter;
    std::vector<std::vector<Outcome>> layouts;
    for (LeafTestPath path : TestPaths()) {
      UseLeafTestPath(path);
      layouts.push_back(CastAll(samples, maximum));
    }
    UseLeafTestPath(BestLeafTestPath());
    theRayFrame.layout = BSPLayout{};
    const std::vector<Outcome> tree = CastAll(samples, maximum);
    std::uint32_t hits = 0;
    for (const Outcome& o : tree) hits += o.hit;
    for (std::size_t p = 0; p < layouts.size(); ++p) {
      SCOPED_TRACE(PathName(TestPaths()[p]));
      EXPECT_EQ(Differences(layouts[p], tree), 0u);
    }
    EXPECT_GT(hits, samples.size() / 10) << "the rays must meet the scene";
  }
}

// Three groups' facets in one leaf, each just beyond the last within the
// window a hit leaves (1e-6 of its distance): the first in the leaf's first
// call of the four-at-once test, the other two in its second, behind
// facets that no ray sees.  The second widens the window past the third,
// which the second call's test, made with the window the first left,
// refused.  Every facet is a slanted square across the whole scene box, so
// that no split parts them and the leaf holds them all.
class LeafQuadWindowTest : public RayTracerTest {};

TEST_F(LeafQuadWindowTest, AHitThatWidensTheWindowHandsOnTheRestOfItsCall) {
  RayScene scene;
  const double z = 10, step = 0.8e-6 * z;
  const auto slanted = [&](GroupRec* g, double at) {
    return scene.AddFacet(g, {{-1, -1, at - 0.5}, {1, -1, at - 0.5}, {1, 1, at + 0.5}, {-1, 1, at + 0.5}});
  };
  Facet* layers[3];
  layers[0] = slanted(scene.AddGroup(), z);
  GroupRec* unseen = scene.AddGroup();
  unseen->flags &= ~kRayAll;
  for (std::uint32_t i = 1; i < kLanesPerCall; ++i) slanted(unseen, z);
  for (int k = 1; k < 3; ++k) layers[k] = slanted(scene.AddGroup(), z + k * step);
  scene.Finish();
  BuildBSPTree();
  ASSERT_FALSE(UEAborted()) << ErrorId();
  ASSERT_TRUE(theRayFrame.layout.quads);
  const BSPFlatNode* node = theRayFrame.layout.nodes;
  while (node->kind < kFlatLeaf) node = &theRayFrame.layout.nodes[node->lower];
  ASSERT_EQ(node->kind, kFlatLeaf);
  const BSPLeaf* copy = node->leaf;
  ASSERT_EQ(copy->count, kLanesPerCall + 2) << "a leaf must hold every facet";
  ASSERT_EQ(copy->facetTests[0]->facet, layers[0]);
  for (int k = 1; k < 3; ++k)
    ASSERT_EQ(copy->facetTests[kLanesPerCall - 1 + k]->facet, layers[k]) << "the leaf holds the groups in order";
  // From inside the last two groups, which a ray then leaves at their
  // surfaces, each taken at the distance of the one before.
  const auto cast = [&] {
    RayRecord r{};
    const double origin[3] = {0.25, 0.5, 0}, direction[3] = {0, 0, 1};
    PrepareRay(&r, origin, direction, 4 * theRayFrame.sceneDiameter);
    r.shade.originVolumes.count = 2;
    r.shade.originVolumes.entry[1].group = layers[1]->group;
    r.shade.originVolumes.entry[2].group = layers[2]->group;
    return CastRay(&r) ? r.hitFacet : nullptr;
  };
  theRayFrame.layout.quads = false;
  ASSERT_EQ(cast(), layers[2]) << "the records must take the last layer";
  theRayFrame.layout.quads = true;
  for (LeafTestPath path : TestPaths()) {
    SCOPED_TRACE(PathName(path));
    UseLeafTestPath(path);
    EXPECT_EQ(cast(), layers[2]);
  }
  UseLeafTestPath(BestLeafTestPath());
}

// One leaf of four facets in one four, in the leaf's order: a quad of a
// culling group at z 9, two quads of groups that cull nothing at 10 and 11,
// and another of the culling group at 12.  Rays along z both ways, from
// inside the volumes of the middle two (where a hit beyond the window would
// be taken as leaving them): one way the culling group faces the rays and
// its quad nearest is met; the other way it is culled, and a hit at 10 must
// narrow the window against the quad at 11 behind it in the same four.
// Every hit, its point, triangle and weights (some rays meet a quad's second
// triangle), as the records give.
class LeafQuadFiguresTest : public RayTracerTest {};

TEST_F(LeafQuadFiguresTest, TheFiguresOfTheFourAtOnceTestGiveTheHitsOfTheRecords) {
  RayScene scene;
  GroupRec* culling = scene.AddGroup(1);
  const auto square = [&](GroupRec* g, double z) {
    return scene.AddFacet(g, {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}});
  };
  Facet* const near = square(culling, 9);
  const std::vector<GroupRec*> inside{square(scene.AddGroup(), 10)->group, square(scene.AddGroup(), 11)->group};
  Facet* const far = square(culling, 12);
  scene.Finish();
  BuildBSPTree();
  ASSERT_FALSE(UEAborted()) << ErrorId();
  ASSERT_TRUE(theRayFrame.layout.quads);
  ASSERT_EQ(theRayFrame.layout.nodes[0].kind, kFlatLeaf) << "the scene must be one leaf";
  std::vector<Sample> samples;
  for (const double way : {1.0, -1.0})
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        Sample s{{-0.9 + 0.41 * i, -0.85 + 0.4 * j, way > 0 ? 0.0 : 20.0}, {0, 0, way}, kRayAll, nullptr, nullptr};
        samples.push_back(s);
      }
  const double maximum = 4 * theRayFrame.sceneDiameter;
  theRayFrame.layout.quads = false;
  const std::vector<Outcome> records = CastAll(samples, maximum, inside);
  theRayFrame.layout.quads = true;
  const std::size_t half = samples.size() / 2;
  std::uint32_t culledWays = 0, secondTriangles = 0;
  for (std::size_t w = 0; w < 2; ++w) {
    const Facet* seen = records[w * half].facet;
    culledWays += seen != near && seen != far;
    for (std::size_t i = w * half; i < (w + 1) * half; ++i) {
      ASSERT_TRUE(records[i].hit) << i;
      secondTriangles += records[i].triangle == 3;
    }
  }
  ASSERT_EQ(culledWays, 1u) << "the culling group must face the rays one way only";
  ASSERT_GT(secondTriangles, 0u);
  for (LeafTestPath path : TestPaths()) {
    SCOPED_TRACE(PathName(path));
    UseLeafTestPath(path);
    EXPECT_EQ(Differences(CastAll(samples, maximum, inside), records), 0u);
  }
  UseLeafTestPath(BestLeafTestPath());
}

// The layout read against the tree: depth first, lower child first, each
// node's children in the next two free records; each leaf copy's records
// those of the leaf's facets, one record per facet, made in the order of the
// facets' first references.  What it read, for comparing thread counts.
struct LayoutReading {
  std::vector<std::uint64_t> words;
};

LayoutReading ReadLayout() {
  const BSPFlatNode* flat = theRayFrame.layout.nodes;
  LayoutReading out;
  std::map<const Facet*, const LeafFacet*> recordOf;
  const LeafFacet* lastNew = nullptr;
  struct Pending {
    std::uint32_t at;
    std::uintptr_t ref;
  };
  std::vector<Pending> pending{{0, theRayFrame.bspRoot}};
  std::uint32_t cursor = 2;
  EXPECT_EQ(flat[1].kind, kFlatEmpty);
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    const BSPFlatNode& n = flat[p.at];
    out.words.push_back(n.kind);
    if (!p.ref) {
      EXPECT_EQ(n.kind, kFlatEmpty) << p.at;
    } else if (IsBSPNode(p.ref)) {
      const BSPNode* node = AsBSPNode(p.ref);
      EXPECT_EQ(n.kind, node->axis) << p.at;
      EXPECT_EQ(std::memcmp(&n.split, &node->split, sizeof n.split), 0) << p.at;
      EXPECT_EQ(n.lower, cursor) << p.at;
      out.words.push_back(n.lower);
      pending.push_back({cursor + 1, node->upper});
      pending.push_back({cursor, node->lower});
      cursor += 2;
    } else {
      const BSPLeaf* leaf = AsBSPLeaf(p.ref);
      EXPECT_EQ(n.kind, kFlatLeaf) << p.at;
      EXPECT_EQ(leaf->facetTests, nullptr) << "the tree's own leaf " << p.at;
      if (!leaf->count) continue;
      const BSPLeaf* copy = n.leaf;
      EXPECT_NE(copy, leaf);
      EXPECT_EQ(copy->count, leaf->count);
      EXPECT_EQ(std::memcmp(copy->boxMin, leaf->boxMin, sizeof leaf->boxMin), 0);
      EXPECT_EQ(std::memcmp(copy->boxMax, leaf->boxMax, sizeof leaf->boxMax), 0);
      for (std::uint32_t k = 0; k < leaf->count; ++k) {
        const Facet* f = leaf->Facets()[k];
        const LeafFacet* r = copy->facetTests[k];
        EXPECT_EQ(r->facet, f) << p.at << " " << k;
        const auto [it, first] = recordOf.emplace(f, r);
        if (first) {
          EXPECT_TRUE(!lastNew || r == lastNew + 1) << "a facet's record out of first-reference order";
          lastNew = r;
        } else {
          EXPECT_EQ(it->second, r) << "a facet with two records";
        }
        out.words.push_back(static_cast<std::uint64_t>(r - lastNew));
      }
    }
  }
  return out;
}

TEST_P(BSPLayoutTest, TheLayoutIsTheTreeDepthFirstWithOneRecordPerFacetOnEveryThreadCount) {
  RayScene scene;
  GetParam().make(&scene);
  scene.Finish();
  std::vector<LayoutReading> readings;
  for (std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(BuildLaidOut(threads));
    readings.push_back(ReadLayout());
    for (const Facet* f : scene.AllFacets()) ASSERT_EQ(f->link, 0u) << "the layout leaves the facets' links as it found them";
  }
  EXPECT_TRUE(readings[0].words == readings[1].words);
}

// Every leaf copy's rows, read as the four-at-once test reads them: four
// entries from each four's first on, so the lanes past the count run into the
// next row or past the last.  What they find there must be figures or zeros,
// never pointer bits, which are subnormal as doubles and send every operation
// of their lanes to the processor's slow assist.  The facet and group rows
// still give each facet and its group.
TEST_P(BSPLayoutTest, TheFourAtOnceTestReadsNoPointerAsAFigure) {
  RayScene scene;
  GetParam().make(&scene);
  scene.Finish();
  ASSERT_TRUE(BuildLaidOut(1));
  ASSERT_TRUE(theRayFrame.layout.quads);
  const BSPFlatNode* flat = theRayFrame.layout.nodes;
  std::uint32_t partialFours = 0;
  std::vector<std::uint32_t> pending{0};
  while (!pending.empty()) {
    const BSPFlatNode& node = flat[pending.back()];
    pending.pop_back();
    if (node.kind < kFlatLeaf) {
      pending.push_back(node.lower);
      pending.push_back(node.lower + 1);
      continue;
    }
    if (node.kind != kFlatLeaf || !node.leaf->count) continue;
    const BSPLeaf* copy = node.leaf;
    const std::uint32_t n = copy->count;
    partialFours += n % 4 != 0;
    for (std::uint32_t row = kRowPlane; row < kRowFacet; ++row)
      for (std::uint32_t i = 0; i < (n + 3) / 4 * 4; ++i) {
        double figure;
        std::memcpy(&figure, LeafRows(copy) + LeafRowOffset(row, n) + 8 * i, sizeof figure);
        ASSERT_NE(std::fpclassify(figure), FP_SUBNORMAL) << "row " << row << " entry " << i << " of " << n;
      }
    for (std::uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(LeafRowEntry<Facet*>(copy, kRowFacet, i), copy->facetTests[i]->facet);
      EXPECT_EQ(LeafRowEntry<GroupRec*>(copy, kRowGroup, i), copy->facetTests[i]->group);
    }
  }
  EXPECT_GT(partialFours, 0u) << "no leaf whose last four runs past its count";
}

INSTANTIATE_TEST_SUITE_P(Scenes, BSPLayoutTest,
                         ::testing::Values(LayoutCase{"Mixed", MixedScene},
                                           LayoutCase{"QuadGrid", [](RayScene* s) { s->QuadGrid(120); }},
                                           LayoutCase{"TriangleSoup",
                                                      [](RayScene* s) { s->RandomTriangles(20000, 0.3, 5); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A budget that holds the tree but not its layout: the walk takes the tree,
// whose leaves point to no facet records, and the rays end as with room to spare.
class BSPLayoutBudgetTest : public RayTracerTest {};

TEST_F(BSPLayoutBudgetTest, WithoutRoomForTheLayoutTheTreeIsWalkedWithTheSameHits) {
  RayScene scene;
  MixedScene(&scene);
  scene.Finish();
  BuildBSPTree();
  ASSERT_FALSE(UEAborted()) << ErrorId();
  ASSERT_NE(theRayFrame.layout.nodes, nullptr);
  const std::uint64_t treeBytes = theBSPHeap.allocated;
  const std::vector<Sample> samples = MakeSamples(scene, 5000, 9);
  const double maximum = 4 * theRayFrame.sceneDiameter;
  const std::vector<Outcome> roomy = CastAll(samples, maximum);

  PurgeMemoryBlocks(nullptr);
  SetBSPBudgetOverride(static_cast<std::int64_t>(treeBytes + kBSPChunkCharge));
  BuildBSPTree();
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(theRayFrame.layout.nodes, nullptr);
  for (const Facet* f : scene.AllFacets()) ASSERT_EQ(f->link, 0u) << "no facet keeps its box without the layout";
  std::uint32_t withRecords = 0;
  ForEachLeaf(theRayFrame.bspRoot, [&](const BSPLeaf* leaf) { withRecords += leaf->facetTests != nullptr; });
  EXPECT_EQ(withRecords, 0u);
  const std::vector<Outcome> tight = CastAll(samples, maximum);
  std::uint32_t differ = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) differ += !(roomy[i] == tight[i]);
  EXPECT_EQ(differ, 0u);
}

// The least budget that holds the tree and a layout: one without the quads,
// whose leaves are then tested record by record with the same hits.
TEST_F(BSPLayoutBudgetTest, WithRoomForTheLayoutButNotItsQuadsTheRecordsAreTested) {
  RayScene scene;
  MixedScene(&scene);
  scene.Finish();
  BuildBSPTree();
  ASSERT_FALSE(UEAborted()) << ErrorId();
  ASSERT_TRUE(theRayFrame.layout.quads);
  const std::uint64_t treeBytes = theBSPHeap.allocated;
  const std::vector<Sample> samples = MakeSamples(scene, 5000, 13);
  const double maximum = 4 * theRayFrame.sceneDiameter;
  const std::vector<Outcome> roomy = CastAll(samples, maximum);

  const auto build = [](std::uint64_t budget) {
    PurgeMemoryBlocks(nullptr);
    SetBSPBudgetOverride(static_cast<std::int64_t>(budget));
    BuildBSPTree();
    return !UEAborted() && theRayFrame.layout.nodes != nullptr;
  };
  std::uint64_t without = treeBytes + kBSPChunkCharge, with = std::uint64_t(1) << 30;
  ASSERT_FALSE(build(without));
  ASSERT_TRUE(build(with));
  while (with - without > 1) {
    const std::uint64_t mid = without + (with - without) / 2;
    (build(mid) ? with : without) = mid;
  }
  ASSERT_TRUE(build(with));
  EXPECT_FALSE(theRayFrame.layout.quads) << "a layout with quads needs more than one without";
  EXPECT_EQ(Differences(CastAll(samples, maximum), roomy), 0u);
}

// Copies of one triangle stall the splits in leaves too large for a chunk,
// which the packing puts in budget blocks of their own.  A layout is made
// only where the tree's whole charge and its own fit in the budget: counting
// the tree's chunks alone, it took memory the rest of the frame had found.
TEST_F(BSPLayoutBudgetTest, TheLayoutFitsBesideLeavesPackedInBlocksOfTheirOwn) {
  RayScene scene;
  scene.RandomTriangles(3000, 0.3, 5);
  GroupRec* g = scene.AddGroup();
  for (int i = 0; i < 700; ++i) scene.AddFacet(g, {{-6, -6, -15}, {6, -6, -20}, {0, 6, -25}});
  scene.Finish();
  std::uint32_t laidOut = 0, packed = 0;
  for (std::int64_t budget = 600000; budget < 1800000; budget += 40000) {
    SCOPED_TRACE(budget);
    PurgeMemoryBlocks(nullptr);
    std::uint64_t total, before, after, requested, blocks;
    GetMemoryStats(&total, &before, &requested, &blocks);
    SetBSPBudgetOverride(budget);
    BuildBSPTree();
    ASSERT_FALSE(UEAborted()) << ErrorId();
    GetMemoryStats(&total, &after, &requested, &blocks);
    ForEachLeaf(theRayFrame.bspRoot, [&](const BSPLeaf* leaf) { packed += LeafBytes(leaf->count) > kBSPLargeLeafBytes; });
    if (!theRayFrame.layout.nodes) continue;
    ++laidOut;
    EXPECT_LE(after - before, std::uint64_t(budget));
  }
  EXPECT_GT(packed, 0u);
  EXPECT_GT(laidOut, 0u);
}

}  // namespace
