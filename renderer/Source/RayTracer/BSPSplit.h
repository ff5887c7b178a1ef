#pragma once
// Splitting one leaf of the BSP build: the choice of the plane, the
// classification of the leaf's facets and the making of its children.  The
// serial build and the task build share it; the caller names the heap the
// records come from and the reference that holds the leaf.  A split reads
// only its own leaf and writes only its own records, so splits of different
// leaves may run at once on different heaps.
#include <array>
#include <cstdint>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/RayTracer/BSPHeap.h"

// A facet's box, referenced from the facet's link field during the build.
class BSPJobPool;

struct FacetBox {
  double min[3];
  double max[3];
};
static_assert(sizeof(FacetBox) == 48);

inline const FacetBox& BoxOf(const Facet* f) { return *reinterpret_cast<const FacetBox*>(f->link); }

constexpr std::uint32_t kBSPDepthLimit = 48;
constexpr std::uint32_t kBSPLargeLeaf = 4096;  // leaves whose facets are classified in parallel

std::uint16_t LongestAxis(const double* lo, const double* hi);

// The two children a split makes: boxes, axis hints and facet counts.
struct Children {
  double lowerMin[3], lowerMax[3];
  double upperMin[3], upperMax[3];
  std::uint16_t lowerHint = 0, upperHint = 0;
  std::uint32_t nl = 0, nu = 0;
  // A classification on a pool: the lower and upper counts of each range of
  // kClassifyRange facets, from which the children are filled in parallel
  // without counting the flags again; empty otherwise.
  std::vector<std::array<std::uint32_t, 2>> rangeCounts;
};
constexpr std::size_t kClassifyRange = 1024;

// Chooses the split of `leaf` into `node` (axis and plane) and classifies
// the facets into `flags` (bit 0 lower, bit 1 upper child).  `margin` keeps
// cuts and child boxes off the facets; with a pool the facets are classified
// on its threads too.
void Subdivide(BSPLeaf* leaf, Children* c, BSPNode* node, std::uint8_t* flags, double margin, BSPJobPool* pool);

// The records a split made; null children are empty.
struct SplitOutcome {
  BSPNode* node = nullptr;
  BSPLeaf* lower = nullptr;
  BSPLeaf* upper = nullptr;
};

// Makes the children from `heap` and links the node in the leaf's place:
// `slot` is the reference that holds the leaf (its parent's child or the
// root).  The leaf is reused for a child that keeps all its facets, else
// deleted.  False when the heap cannot hold the children (the leaf stays).
// An unbudgeted heap only makes sure of its chunks: its caller keeps the
// budget.  With a pool the children's facets are copied on its threads too.
bool LinkSplit(BSPHeap* heap, bool budgeted, BSPLeaf* leaf, std::uintptr_t* slot, BSPNode* node,
               const Children& c, const std::uint8_t* flags, BSPJobPool* pool, SplitOutcome* out);
