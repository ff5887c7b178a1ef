/*
 * Prepares the global theRayFrame by hand, so trees can be built and rays cast on it, and checks
 * the tree that results. The frame holds bare pointers into vectors owned by the fixture, so each
 * helper fills its vectors first and stores their data() last. Walk and ForEachLeaf both descend
 * from tagged references, where zero is an empty child and IsBSPNode tells a node from a leaf.
 */
#include "ray_tracer_fixture.h"

#include <unordered_set>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RenderScene.h"

void RayTracerTest::SetUp() {
  RendererTest::SetUp();
  gRenderScene = RenderScene{};
  savedThreads_ = RendererPreferences().threadCount;
  // The frame is cleared before UseThreads stores its stack table there, and the thread count is
  // saved above before UseThreads overwrites it.
  theRayFrame = RayTracerFrame{};
  SetBSPBudgetOverride(64 << 20);
  UseThreads(1);
}

void RayTracerTest::TearDown() {
  // Drops the frame's pointers while the vectors behind them still exist.
  theRayFrame = RayTracerFrame{};
  SetBSPBudgetOverride(-1);
  RendererPreferences().threadCount = savedThreads_;
  gRenderScene = RenderScene{};
  RendererTest::TearDown();
}

void RayTracerTest::UseThreadRays(std::int32_t threads, std::uint32_t records) {
  pools_.assign(std::size_t(threads), std::vector<RayRecord>(records));
  poolTable_.clear();
  for (auto& p : pools_) poolTable_.push_back(p.data());
  depth_.assign(std::size_t(threads), 0);
  paths_.clear();
  pathTable_.clear();
  for (std::int32_t t = 0; t < threads; ++t) {
    paths_.push_back(std::make_unique<DistanceList>());
    pathTable_.push_back(paths_.back().get());
  }
  RayTracerFrame& f = theRayFrame;
  // Needs records of at least 1: the subtraction is unsigned, so 0 would wrap to a huge depth.
  f.recursionDepth = records - 1;
  f.threadCount = threads;
  f.rayPools = poolTable_.data();
  f.poolDepth = depth_.data();
  f.distanceLists = pathTable_.data();
}

void RayTracerTest::UseThreads(std::int32_t threads) {
  RendererPreferences().threadCount = threads;
  stacks_.clear();
  stackTable_.clear();
  for (std::int32_t t = 0; t < threads; ++t) {
    stacks_.emplace_back(new TraversalEntry[kTraversalDepth]());
    stackTable_.push_back(stacks_.back().get());
  }
  // Refreshed on each call, since push_back may have moved the table.
  theRayFrame.traversalStacks = stackTable_.data();
}

namespace {

// Recursive check of one subtree; depth is the number of nodes above ref, 0 at the root. A facet
// listed in several leaves enters seen once.
void Walk(std::uintptr_t ref, const BSPNode* parent, std::uint32_t depth, RayTracerTest::TreeFacts* facts,
          std::unordered_set<const Facet*>* seen) {
  if (!ref) return;
  if (IsBSPNode(ref)) {
    const BSPNode* node = AsBSPNode(ref);
    ++facts->nodes;
    if (node->parent != parent) facts->parentsLinked = false;
    Walk(node->lower, node, depth + 1, facts, seen);
    Walk(node->upper, node, depth + 1, facts, seen);
    return;
  }
  const BSPLeaf* leaf = AsBSPLeaf(ref);
  ++facts->leaves;
  // A wrong stored depth also clears parentsLinked.
  if (leaf->parent != parent || leaf->depth != depth) facts->parentsLinked = false;
  facts->maxDepth = std::max<std::uint32_t>(facts->maxDepth, leaf->depth);
  facts->maxCount = std::max(facts->maxCount, leaf->count);
  for (std::uint32_t i = 0; i < leaf->count; ++i) {
    const Facet* f = leaf->Facets()[i];
    seen->insert(f);
    if (!FacetNodeIntersect(f, leaf->boxMin, leaf->boxMax)) facts->facetsInBoxes = false;
  }
}

}  // namespace

// Uses its own stack instead of recursion; upper is pushed last, so the upper side is visited
// first.
void RayTracerTest::ForEachLeaf(std::uintptr_t subtree, const std::function<void(const BSPLeaf*)>& visit) {
  std::vector<std::uintptr_t> pending{subtree};
  while (!pending.empty()) {
    const std::uintptr_t ref = pending.back();
    pending.pop_back();
    if (!ref) continue;
    if (IsBSPNode(ref)) {
      pending.push_back(AsBSPNode(ref)->lower);
      pending.push_back(AsBSPNode(ref)->upper);
    } else {
      visit(AsBSPLeaf(ref));
    }
  }
}

RayTracerTest::TreeFacts RayTracerTest::CheckTree(const std::vector<Facet*>& facets, bool* everyFacetListed) {
  TreeFacts facts;
  std::unordered_set<const Facet*> seen;
  Walk(theRayFrame.bspRoot, nullptr, 0, &facts, &seen);
  *everyFacetListed = true;
  for (const Facet* f : facets)
    if (!seen.count(f)) *everyFacetListed = false;
  return facts;
}
