// Storage of the BSP tree and the leaf selector.
#include "renderer/Source/RayTracer/BSPHeap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>

#include "renderer/Source/UMemory.h"

// Carves the tree's nodes and small leaves from linked 64 KB chunks, gives leaves above leafLimit
// blocks of their own, and picks the next leaf to split. CanSubdivide comes before a split: it
// gets chunk room and weighs the large children against the budget. A large leaf ends in
// DeleteBSPLeaf once it is split, or in Leaf2Chunk, which packs it into a chunk. The selector
// stands apart from the heap and owns no leaf: it links leaves through their `next` field into 128
// buckets by density.
BSPHeap theBSPHeap;
CLeafSelector theLeafSelector;

namespace {

// A new chunk linked in front of the chain; counts 64 KB against the budget.
unsigned char* NewChunk(unsigned char* previous, std::uint64_t* allocated) {
  auto* chunk = static_cast<unsigned char*>(AllocateMemoryBlock(kBSPChunkSize));
  if (!chunk) return nullptr;
  std::memcpy(chunk, &previous, sizeof previous);
  *allocated += kBSPChunkCharge;
  return chunk;
}

// The store hands out whole lines: threads filling neighbouring leaves
// share none.
constexpr std::uint64_t kStoreLine = 64;

// The size class of a leaf of `bytes`: its block holds kStoreLine << class.
// A leaf deleted from the store leaves its block to its heap's leaves of the
// same class, which need not be its own thread's.
int SpareClass(std::uint64_t bytes) {
  // A leaf of 9 facets takes 72 + 72 = 144 bytes, so 3 lines; bit_width(2) gives class 2, a block
  // of 256 bytes.
  const int k = std::bit_width((bytes + kStoreLine - 1) / kStoreLine - 1);
  return std::min(k, kBSPSpareClasses);
}

double Density(const BSPLeaf* leaf) { return double(leaf->count) / std::max<std::uint32_t>(leaf->depth, 1); }

}  // namespace

// Forgets the old chunks and spares without freeing them, and clears `store` too, which must
// therefore be set after this call.
void BSPHeap::Init(std::uint64_t byteBudget) {
  *this = BSPHeap{};
  budget = byteBudget;
  leafLimit = kBSPLeafLimit;
}

bool BSPHeap::PreAllocParent() {
  if (nodeChunk && nodesInChunk < kBSPNodesPerChunk) return true;
  unsigned char* chunk = NewChunk(nodeChunk, &allocated);
  if (!chunk) return false;
  nodeChunk = chunk;
  nodesInChunk = 0;
  return true;
}

BSPNode* BSPHeap::CreateBSPParent() {
  if (!PreAllocParent()) return nullptr;
  // The first 8 bytes of a chunk link to the one before; 8 + 40 * 1637 = 65488 bytes stay within
  // its 65504.
  auto* node = reinterpret_cast<BSPNode*>(nodeChunk + 8 + sizeof(BSPNode) * nodesInChunk++);
  *node = BSPNode{};
  ++nodes;
  return node;
}

bool BSPHeap::PreAllocLeaf(std::uint32_t n) {
  const std::uint64_t size = LeafBytes(n);
  if (size > kBSPLargeLeafBytes) return true;  // a budget block of its own
  if (leafChunk && leafChunkUsed + size < kBSPChunkSize) return true;
  unsigned char* chunk = NewChunk(leafChunk, &allocated);
  if (!chunk) return false;
  leafChunk = chunk;
  leafChunkUsed = 8;
  return true;
}

BSPLeaf* BSPHeap::AllocChunkLeaf(std::uint32_t n) {
  const std::uint64_t size = LeafBytes(n);
  if (size > kBSPLargeLeafBytes) {
    auto* leaf = static_cast<BSPLeaf*>(AllocateMemoryBlock(size));
    if (leaf) ownBlockCharge += GetAllocationSize(size);
    return leaf;
  }
  if (!PreAllocLeaf(n)) return nullptr;
  auto* leaf = reinterpret_cast<BSPLeaf*>(leafChunk + leafChunkUsed);
  leafChunkUsed = static_cast<std::uint32_t>((leafChunkUsed + size + 7) & ~std::uint64_t(7));
  return leaf;
}

BSPLeaf* BSPHeap::CreateBSPLeaf(std::uint32_t n) {
  BSPLeaf* leaf;
  if (n > leafLimit) {
    leaf = LeafBlock(LeafBytes(n));
    // Only these leaves are charged one by one; the charge of a chunk already covers the small
    // ones in it.
    if (leaf) allocated += LeafBytes(n);
  } else {
    leaf = AllocChunkLeaf(n);
  }
  if (!leaf) return nullptr;
  *leaf = BSPLeaf{};
  leaf->count = n;
  ++leaves;
  facetReferences += n;
  return leaf;
}

// Only for leaves that came from LeafBlock, with `count` unchanged since: the charge and the size
// class are both worked out from it again.
void BSPHeap::DeleteBSPLeaf(BSPLeaf* leaf) {
  facetReferences -= leaf->count;
  --leaves;
  allocated -= LeafBytes(leaf->count);
  FreeLeafBlock(leaf);
}

void BSPHeap::FreeLeafBlock(BSPLeaf* leaf) {
  if (!store || !store->Holds(leaf)) return UMFree(leaf);
  void*& spare = spares[SpareClass(LeafBytes(leaf->count))];
  std::memcpy(static_cast<void*>(leaf), &spare, sizeof spare);
  spare = leaf;
}

BSPLeaf* BSPHeap::LeafBlock(std::uint64_t bytes) {
  const int k = store ? SpareClass(bytes) : kBSPSpareClasses;
  if (k < kBSPSpareClasses) {
    if (void* spare = spares[k]) {
      std::memcpy(&spares[k], spare, sizeof spare);
      return static_cast<BSPLeaf*>(spare);
    }
    // Takes the whole class size rather than `bytes`, since a larger leaf of the class may reuse
    // the block later.
    if (BSPLeaf* taken = store->Take(kStoreLine << k)) return taken;
  }
  return static_cast<BSPLeaf*>(UMAllocate(bytes));
}

bool BSPHeap::ReserveChildren(std::uint32_t nl, std::uint32_t nu) {
  if (!PreAllocParent()) return false;
  for (std::uint32_t c : {nl, nu})
    if (c <= leafLimit && !PreAllocLeaf(c)) return false;
  return true;
}

bool BSPHeap::CanSubdivide(std::uint32_t nl, std::uint32_t nu) {
  // Comes first because a new chunk raises `allocated`, which the budget test below must see.
  if (!ReserveChildren(nl, nu)) return false;
  std::uint64_t needed = 0;
  for (std::uint32_t c : {nl, nu})
    if (c > leafLimit) needed += LeafBytes(c);
  // The first test keeps the unsigned subtraction from wrapping when chunks have already passed
  // the budget.
  return allocated <= budget && needed <= budget - allocated;
}

// The leaf moves, so the leaf and facet totals stay as they are, but references to the old address
// must be redirected by the caller. On null the old leaf is untouched.
BSPLeaf* BSPHeap::Leaf2Chunk(BSPLeaf* leaf) {
  BSPLeaf* copy = AllocChunkLeaf(leaf->count);
  if (!copy) return nullptr;
  std::memcpy(static_cast<void*>(copy), leaf, LeafBytes(leaf->count));
  allocated -= LeafBytes(leaf->count);
  FreeLeafBlock(leaf);
  return copy;
}

bool BSPLeafStore::Reserve(std::uint64_t bytes) {
  Release();
  if (bytes > std::numeric_limits<std::uint64_t>::max() - kStoreLine) return false;
  block_ = UMAllocate(bytes + kStoreLine);
  if (!block_) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(block_);
  // An address 16 past a line moves on by 48; the outer remainder keeps an aligned one from moving
  // by 64. The spare line in the allocation pays for the shift.
  begin_ = static_cast<unsigned char*>(block_) + ((kStoreLine - at % kStoreLine) % kStoreLine);
  size_ = bytes;
  return true;
}

void BSPLeafStore::Release() {
  UMFree(block_);
  block_ = nullptr;
  begin_ = nullptr;
  size_ = 0;
  used_.store(0, std::memory_order_relaxed);
}

BSPLeaf* BSPLeafStore::Take(std::uint64_t bytes) {
  const std::uint64_t room = (bytes + kStoreLine - 1) & ~(kStoreLine - 1);
  // Keeps `size_ - room` below from wrapping, and an oversized request from using up the offset.
  if (room > size_) return nullptr;
  const std::uint64_t at = used_.fetch_add(room, std::memory_order_relaxed);
  // A failed take leaves the offset past the end: the store stays full.
  if (at > size_ - room) return nullptr;
  return reinterpret_cast<BSPLeaf*>(begin_ + at);
}

void CLeafSelector::Reset() {
  std::fill(std::begin(mBuckets), std::end(mBuckets), nullptr);
  mTop = -1;
  mScale = 1;
  mCount = 0;
}

std::uint32_t CLeafSelector::Bucket(const BSPLeaf* leaf) const {
  const double b = Density(leaf) * 127.0 * mScale;
  return b >= 127.0 ? 127u : static_cast<std::uint32_t>(b);
}

void CLeafSelector::AddLeafToTree(BSPLeaf* leaf) {
  // The first leaf sets the scale: with density 20 it defines the top bucket, and a later one of
  // density 5 lands in 5 * 127 / 20 = 31. Its count must be above zero.
  if (mTop < 0) mScale = 1.0 / Density(leaf);
  const std::uint32_t b = Bucket(leaf);
  leaf->next = mBuckets[b];
  mBuckets[b] = leaf;
  mTop = std::max(mTop, static_cast<std::int32_t>(b));
  ++mCount;
}

void CLeafSelector::RelinkEntries() {
  // The bucket at mTop must not be empty: its first leaf becomes the new measure for the top of
  // the range.
  mScale = 1.0 / Density(mBuckets[mTop]);
  // Local storage: several selectors may rescale at once.
  BSPLeaf* chains[128];
  std::copy(std::begin(mBuckets), std::end(mBuckets), chains);
  std::fill(std::begin(mBuckets), std::end(mBuckets), nullptr);
  mTop = -1;
  for (BSPLeaf* chain : chains) {
    while (chain) {
      BSPLeaf* leaf = chain;
      chain = chain->next;
      const std::uint32_t b = Bucket(leaf);
      leaf->next = mBuckets[b];
      mBuckets[b] = leaf;
      mTop = std::max(mTop, static_cast<std::int32_t>(b));
    }
  }
}

BSPLeaf* CLeafSelector::GetLeafFromTree() {
  if (mTop < 0) return nullptr;
  while (mTop >= 0 && !mBuckets[mTop]) --mTop;
  if (mTop < 0) return nullptr;
  // At a top bucket of 58 or lower the leaves crowd into few buckets, so they are spread out again
  // before one is taken. Within a bucket the last leaf added goes first, whatever its exact
  // density.
  if (mTop < 128 / 2.2) RelinkEntries();
  BSPLeaf* leaf = mBuckets[mTop];
  mBuckets[mTop] = leaf->next;
  leaf->next = nullptr;
  --mCount;
  return leaf;
}
