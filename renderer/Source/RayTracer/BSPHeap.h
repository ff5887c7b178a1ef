#pragma once
// The records of the frame's BSP tree and the storage they come from: nodes
// and small leaves from 64 KB chunks of the memory budget, leaves still to
// be refined (more than the leaf limit of facets) from the plain heap within
// a byte budget (in a parallel build, first from the store it reserves); and
// the selector that hands out the leaf most worth splitting next.  A heap
// serves one thread: the task build gives each thread its own and adds
// their figures up at the end.
#include <atomic>
#include <cstdint>

struct Facet;
struct LeafFacet;

// Tree references are tagged: bit 0 set for a node, clear for a leaf, 0 for
// an empty subtree.
struct BSPNode {
  BSPNode* parent;
  std::uint32_t count;  // facets of the leaf this node replaced
  std::uint32_t axis;   // 0 x, 1 y, 2 z
  double split;
  std::uintptr_t lower; // coordinates below the split
  std::uintptr_t upper;
};

struct BSPLeaf {
  BSPNode* parent;
  std::uint32_t count;
  std::uint16_t depth;
  std::uint16_t axisHint;  // axis of the longest box extent
  double boxMin[3];
  double boxMax[3];
  union {
    BSPLeaf* next;                // while the tree is built: link of the selector's buckets
    // Once it is built, in the walk's copy of a leaf: its `count` facets'
    // records for the ray test, which follow the header (or its facets by
    // fours, LeafFacets.h) in place of the facet pointers; null in the tree's
    // own leaves.
    const LeafFacet* const* facetTests;
  };
  // `count` facet pointers follow the header (in a leaf of the tree as built).
  Facet** Facets() { return reinterpret_cast<Facet**>(this + 1); }
  Facet* const* Facets() const { return reinterpret_cast<Facet* const*>(this + 1); }
};

// The sizes the memory rules are written for.
static_assert(sizeof(BSPNode) == 40);
static_assert(sizeof(BSPLeaf) == 72);

inline bool IsBSPNode(std::uintptr_t ref) { return (ref & 1) != 0; }
inline BSPNode* AsBSPNode(std::uintptr_t ref) { return reinterpret_cast<BSPNode*>(ref & ~std::uintptr_t(1)); }
inline BSPLeaf* AsBSPLeaf(std::uintptr_t ref) { return reinterpret_cast<BSPLeaf*>(ref); }
inline std::uintptr_t TagNode(BSPNode* node) { return reinterpret_cast<std::uintptr_t>(node) | 1; }
inline std::uintptr_t TagLeaf(BSPLeaf* leaf) { return reinterpret_cast<std::uintptr_t>(leaf); }

constexpr std::uint64_t kBSPChunkSize = 65504;    // a budget block of 64 KB with its header
constexpr std::uint64_t kBSPChunkCharge = 65536;
constexpr std::uint32_t kBSPNodesPerChunk = 1637;
constexpr std::uint32_t kBSPLeafLimit = 8;        // larger leaves are refined and allocated directly
constexpr std::uint64_t kBSPLargeLeafBytes = 4096;

inline std::uint64_t LeafBytes(std::uint64_t n) { return sizeof(BSPLeaf) + 8 * n; }

// One block the build reserves on its own thread for the large leaves its
// threads make, taken in turn and never given back one by one.  Taken from
// each thread's malloc arena instead, they grew a different arena every
// build as the threads' shares of the work changed, into pages faulted in
// afresh; the one block comes from the same arena each build.  Only its
// used part is touched.
class BSPLeafStore {
 public:
  BSPLeafStore() = default;
  BSPLeafStore(const BSPLeafStore&) = delete;
  BSPLeafStore& operator=(const BSPLeafStore&) = delete;
  ~BSPLeafStore() { Release(); }

  // False when the block could not be had: leaves then come from the heap.
  bool Reserve(std::uint64_t bytes);
  void Release();
  // Room for a leaf of `bytes`, on cache lines of its own; null when full.
  BSPLeaf* Take(std::uint64_t bytes);
  bool Holds(const void* p) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p), begin = reinterpret_cast<std::uintptr_t>(begin_);
    return at >= begin && at - begin < size_;
  }

 private:
  void* block_ = nullptr;
  unsigned char* begin_ = nullptr;
  std::uint64_t size_ = 0;
  std::atomic<std::uint64_t> used_{0};
};

// The store's blocks come in sizes of 64 bytes times a power of two.
constexpr int kBSPSpareClasses = 40;

struct BSPHeap {
  std::uint64_t budget;
  std::uint64_t allocated;
  std::uint32_t nodes;
  std::uint32_t leaves;
  double facetReferences;  // the sum of the counts of all leaves
  unsigned char* nodeChunk;
  std::uint32_t nodesInChunk;
  unsigned char* leafChunk;
  std::uint32_t leafChunkUsed;
  // Leaves above the leaf limit, allocated directly, counting against the budget.
  std::uint32_t leafLimit;
  // Where those leaves come from first, when the build reserved it, and the
  // store's blocks of the leaves this heap deleted, by size class, for its
  // next leaves of the same class (a block holds any leaf of its class).
  BSPLeafStore* store;
  void* spares[kBSPSpareClasses];
  // The charge of the budget blocks of their own that leaves too large for
  // a chunk take when they are packed: not in `allocated`, which the build's
  // limits read, but memory the walk's layout must leave to the frame.
  std::uint64_t ownBlockCharge;

  void Init(std::uint64_t byteBudget);
  BSPNode* CreateBSPParent();
  bool PreAllocParent();
  BSPLeaf* CreateBSPLeaf(std::uint32_t n);
  bool PreAllocLeaf(std::uint32_t n);
  void DeleteBSPLeaf(BSPLeaf* leaf);
  // Frees the block of a leaf above the leaf limit, unless the store holds it.
  void FreeLeafBlock(BSPLeaf* leaf);
  // A block for a leaf above the leaf limit: a spare, the store's, the heap's.
  BSPLeaf* LeafBlock(std::uint64_t bytes);
  bool CanSubdivide(std::uint32_t nl, std::uint32_t nu);
  // The chunk part of CanSubdivide alone: a node slot and chunk room for the
  // children that go into chunks.
  bool ReserveChildren(std::uint32_t nl, std::uint32_t nu);
  BSPLeaf* AllocChunkLeaf(std::uint32_t n);
  BSPLeaf* Leaf2Chunk(BSPLeaf* leaf);
};
extern BSPHeap theBSPHeap;

class CLeafSelector {
 public:
  CLeafSelector() { Reset(); }
  void Reset();
  void AddLeafToTree(BSPLeaf* leaf);
  // The leaf of highest facet density, or null.
  BSPLeaf* GetLeafFromTree();
  std::uint32_t Count() const { return mCount; }
  std::int32_t Top() const { return mTop; }

 private:
  std::uint32_t Bucket(const BSPLeaf* leaf) const;
  void RelinkEntries();

  BSPLeaf* mBuckets[128];
  std::int32_t mTop;
  double mScale;
  std::uint32_t mCount;
};
extern CLeafSelector theLeafSelector;
