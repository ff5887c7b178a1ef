#pragma once
// The ray tracer's frame state for tests that build trees and cast rays
// without the frame set-up: traversal stacks for T threads, a thread count,
// and checks of a built tree.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer_fixture.h"

class RayTracerTest : public RendererTest {
 public:
  struct TreeFacts {
    std::uint32_t nodes = 0, leaves = 0, maxDepth = 0, maxCount = 0;
    bool facetsInBoxes = true;   // every listed facet meets its leaf's box
    bool parentsLinked = true;
  };

 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets the render thread count and gives every thread a traversal stack.
  void UseThreads(std::int32_t threads);

  // Gives each of the first `threads` render threads `records` ray records
  // and a distance list, and the frame a recursion depth of records - 1, as
  // the frame set-up would.
  void UseThreadRays(std::int32_t threads, std::uint32_t records = 3);
  void UseOneThreadRays(std::uint32_t records = 3) { UseThreadRays(1, records); }

  // Walks the frame's tree; every facet of the list must be in some leaf.
  static TreeFacts CheckTree(const std::vector<struct Facet*>& facets, bool* everyFacetListed);
  // Visits every leaf of a subtree of the frame's tree.
  static void ForEachLeaf(std::uintptr_t subtree, const std::function<void(const struct BSPLeaf*)>& visit);

 private:
  std::vector<std::unique_ptr<TraversalEntry[]>> stacks_;
  std::vector<TraversalEntry*> stackTable_;
  std::int32_t savedThreads_ = 0;
  std::vector<std::vector<struct RayRecord>> pools_;
  std::vector<struct RayRecord*> poolTable_;
  std::vector<std::uint32_t> depth_;
  std::vector<std::unique_ptr<struct DistanceList>> paths_;
  std::vector<struct DistanceList*> pathTable_;
};
