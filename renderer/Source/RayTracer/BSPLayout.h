#pragma once
// The frame's tree laid out again for the walk once it is built: its nodes
// as 16-byte records, a node's two children side by side and a lower child's
// children next (depth first), and its leaves copied with, in place of their
// facet pointers, pointers to one record per facet laid out for the ray test
// (LeafFacets.h), which the leaves that hold a facet share; where the budget
// leaves room, a copy holds its facets' figures again side by side between
// its header and those pointers, for the test of four facets at once.  The tree
// itself stays as built; the walk takes the layout while it belongs to the
// frame's root.
#include <cstdint>

struct BSPLeaf;
struct Facet;

constexpr std::uint32_t kFlatLeaf = 3;   // kinds beyond the axes 0, 1, 2
constexpr std::uint32_t kFlatEmpty = 4;

struct BSPFlatNode {
  union {
    double split;   // an inner node's
    BSPLeaf* leaf;  // a leaf's copy
  };
  std::uint32_t lower;  // an inner node's children: `lower`, then the upper one;
                        // a leaf's: the 64-byte lines of its copy
  std::uint32_t kind;   // the split's axis, kFlatLeaf or kFlatEmpty
};
static_assert(sizeof(BSPFlatNode) == 16);

struct BSPLayout {
  std::uintptr_t root = 0;          // the tree it was made from
  const BSPFlatNode* nodes = nullptr;  // the root at 0
  bool quads = false;               // its leaf copies hold their facets side by side (LeafFacets.h)
};

// Asks for a leaf's copy at once, header and record pointers: its lines then
// arrive together instead of one miss after another.  No more than the
// lines a leaf of the leaf limit's facets reads first: asking for many more
// stalls the walk while the earlier ones are still on their way, and the
// processor follows a longer copy on its own.
constexpr std::uint32_t kPrefetchLeafLines = 8;
inline void PrefetchLeaf(const BSPFlatNode* n) {
  const auto* p = reinterpret_cast<const char*>(n->leaf);
  const std::uint32_t lines = n->lower < kPrefetchLeafLines ? n->lower : kPrefetchLeafLines;
  for (std::uint32_t i = 0; i < lines; ++i) __builtin_prefetch(p + 64 * i);
}

// Lays out the frame's tree of the `count` facets on `threads` threads when
// the layout fits in what the BSP budget leaves (so that the rest of the frame
// finds the memory it found before); otherwise the walk takes the tree as
// built.  The facets' `link` holds no odd value (the build leaves their
// boxes there).  Whether it made the layout: then it used the link and left
// it 0; otherwise the link may hold what the attempt left there, and the
// caller clears it.
bool LayOutBSPForWalk(std::uint32_t threads, Facet* const* facets, std::uint32_t count);
