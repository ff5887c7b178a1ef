// The BSP build on many threads: the same tree as on one, also where a
// limit ends the refinement, and the same ends for a cancel and a budget.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"

namespace {

// The tree in walk order: every node's axis, plane and count, every leaf's
// depth, hint, box and facets.  Two trees with the same text cast the same.
void Describe(std::uintptr_t ref, std::string* out) {
  auto put = [out](const void* p, std::size_t n) { out->append(static_cast<const char*>(p), n); };
  if (!ref) {
    out->push_back('0');
    return;
  }
  if (IsBSPNode(ref)) {
    const BSPNode* n = AsBSPNode(ref);
    out->push_back('N');
    put(&n->axis, sizeof n->axis);
    put(&n->split, sizeof n->split);
    put(&n->count, sizeof n->count);
    Describe(n->lower, out);
    Describe(n->upper, out);
    return;
  }
  const BSPLeaf* l = AsBSPLeaf(ref);
  out->push_back('L');
  put(&l->count, sizeof l->count);
  put(&l->depth, sizeof l->depth);
  put(&l->axisHint, sizeof l->axisHint);
  put(l->boxMin, sizeof l->boxMin);
  put(l->boxMax, sizeof l->boxMax);
  put(l->Facets(), sizeof(Facet*) * l->count);
}

class BSPThreadsTest : public RayTracerTest {
 protected:
  // Builds at the thread count and describes the tree; the heap's figures
  // must be those of the tree.
  std::string Build(std::int32_t threads) {
    UEInitialize();
    PurgeMemoryBlocks(nullptr);
    UseThreads(threads);
    BuildBSPTree();
    EXPECT_FALSE(UEAborted()) << ErrorId();
    std::string text;
    Describe(theRayFrame.bspRoot, &text);
    const TreeFacts facts = CheckTree(scene_.AllFacets(), &listed_);
    EXPECT_TRUE(listed_);
    EXPECT_EQ(theBSPHeap.leaves, facts.leaves);
    EXPECT_EQ(theBSPHeap.allocated % kBSPChunkCharge, 0u);
    facts_ = facts;
    return text;
  }

  RayScene scene_;
  TreeFacts facts_;
  bool listed_ = false;
};

struct SceneCase {
  const char* name;
  void (*make)(RayScene*);
  std::int64_t budget;  // 0: the fixture's
};

// Copies of one large triangle: the duplication limit ends the refinement.
void Copies(RayScene* s) {
  GroupRec* g = s->AddGroup();
  for (int i = 0; i < 600; ++i) s->AddFacet(g, {{-6, -6, -15}, {6, -6, -20}, {0, 6, -25}});
  s->RandomTriangles(100, 0.5, 8);
}

class BSPAlikeTest : public BSPThreadsTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(BSPAlikeTest, SixteenThreadsBuildTheTreeOfOne) {
  GetParam().make(&scene_);
  scene_.Finish();
  if (GetParam().budget) SetBSPBudgetOverride(GetParam().budget);
  const std::string one = Build(1);
  const TreeFacts oneFacts = facts_;
  ASSERT_GT(oneFacts.nodes, 0u);
  for (std::int32_t threads : {4, 16, 16}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(Build(threads) == one);
    EXPECT_EQ(facts_.nodes, oneFacts.nodes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BSPAlikeTest,
    ::testing::Values(SceneCase{"QuadGrid", [](RayScene* s) { s->QuadGrid(150); }, 0},
                      SceneCase{"TriangleSoup", [](RayScene* s) { s->RandomTriangles(30000, 0.2, 2); }, 0},
                      SceneCase{"Generated", [](RayScene* s) { s->Generated(); }, 0},
                      // Limits that end the refinement early.
                      SceneCase{"DuplicationLimit", Copies, 0},
                      SceneCase{"TightBudget", [](RayScene* s) { s->QuadGrid(60); }, 80 * 3600 + 720 + 4096}),
    [](const auto& info) { return std::string(info.param.name); });

// A budget below the least, at any thread count: RBSP -1 and no tree.
TEST_F(BSPThreadsTest, ABudgetBelowTheLeastEndsTheBuildAlikeOnEveryThreadCount) {
  scene_.QuadGrid(60);
  scene_.Finish();
  SetBSPBudgetOverride(80 * std::int64_t(scene_.FacetCount()) + 719);
  for (std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    UEInitialize();
    UseThreads(threads);
    BuildBSPTree();
    EXPECT_EQ(ErrorId(), "RBSP -1");
    EXPECT_EQ(theRayFrame.bspRoot, 0u);
    for (const Facet* f : scene_.AllFacets()) ASSERT_EQ(f->link, 0u);
  }
}

int gProgressCalls = 0;
int gCancelAt = 0;
void CancelLater() {
  if (++gProgressCalls == gCancelAt) HostRecordSet32(kHRAbortRequest, 1);
}

// A cancel during the refinement (at the first call after the box pass's 100
// steps) stops it on every thread; no tree is left and nothing stays on the
// plain heap (the leak check sees the rest).  Only the job's thread calls the
// host, and how many of the splits fall to it depends on the scheduling, so
// the cancel comes at the one call every thread count is sure to make.
TEST_F(BSPThreadsTest, ACancelDuringTheRefinementLeavesNoTreeOnEveryThreadCount) {
  scene_.RandomTriangles(60000, 0.2, 9);
  scene_.Finish();
  HostRecordSet32(kHRProgressTick, 1);
  SetHostCallbacks(CancelLater, nullptr);
  for (std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    UEInitialize();
    HostRecordSet32(kHRAbortRequest, 0);
    gProgressCalls = 0;
    gCancelAt = 101;
    UseThreads(threads);
    BuildBSPTree();
    EXPECT_TRUE(UEAborted());
    EXPECT_GE(gProgressCalls, gCancelAt);
    EXPECT_EQ(theRayFrame.bspRoot, 0u);
    for (const Facet* f : scene_.AllFacets()) ASSERT_EQ(f->link, 0u);
  }
  SetHostCallbacks(nullptr, nullptr);
  HostRecordSet32(kHRProgressTick, 0);
  HostRecordSet32(kHRAbortRequest, 0);
}

}  // namespace
