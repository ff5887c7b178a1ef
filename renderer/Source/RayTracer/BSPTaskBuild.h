#pragma once
// The BSP refinement as tasks: each subtree is split by a task of its own,
// with nodes and leaves from a heap per thread and no lock.  It makes the
// whole tree, as the serial refinement makes it when no limit stops it (a
// split depends on its leaf alone); a limit that would stop the serial
// refinement makes it give up instead, so that the tree never depends on
// the thread count or the order the threads took their work in.
#include <cstdint>
#include <vector>

struct BSPLeaf;

struct TaskBuildInput {
  std::uint32_t facets;     // in the tree (F)
  std::uint32_t threads;
  std::uint32_t nodeLimit;
  std::uint64_t budget;     // bytes
  double margin;
  std::uint8_t* sideFlags;  // a slice of F bytes per thread
  // Called on the build's own thread with the facet references so far.
  void (*progress)(void* context, double facetReferences);
  void* context;
};

enum class TaskBuildEnd {
  kDone,     // the tree is complete; the heaps are joined into theBSPHeap
  kLimit,    // a limit (nodes, duplication, budget, a heap chunk) was met: nothing of the attempt is left, nor the root leaf
  kAborted,  // a cancel arrived: the partial tree stands, joined into theBSPHeap
};

// Refines the root leaf `*root` (of theBSPHeap, with its facet boxes made)
// into the tree that then replaces it in `*root`.  The root leaf becomes part
// of the tree or is freed, also after a limit: then `*root` still names it,
// and the caller makes it again for a serial refinement.  `largeLeaves`
// receives the references of the tree's leaves of more than 8 facets (on the
// plain heap).
TaskBuildEnd RefineAsTasks(const TaskBuildInput& input, std::uintptr_t* root,
                           std::vector<std::uintptr_t*>* largeLeaves);
