// The walk's layout of the frame's tree.
#include "renderer/Source/RayTracer/BSPLayout.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/OmpSync.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/UMemory.h"

namespace {

constexpr std::uint64_t kLine = alignof(LeafFacet);

std::uint64_t RoundUp(std::uint64_t n) { return (n + kLine - 1) / kLine * kLine; }

// The figures FacetContainsPoint computes from the facet, less the point's.
void LayOutFacet(Facet* f, LeafFacet* out) {
  std::memcpy(out->plane, f->plane, sizeof out->plane);
  out->facet = f;
  out->group = f->group;
  const std::int32_t drop = FacetDropAxis(f);
  const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;
  const double* v0 = f->vertex[0]->eyePosition;
  out->origin[0] = v0[u];
  out->origin[1] = v0[v];
  out->quad = FacetVertexCount(f) == 4;
  for (int i = 0; i < 3; ++i) {
    const double* q = i < 2 || out->quad ? f->vertex[i + 1]->eyePosition : v0;
    out->edge[i][0] = q[u] - v0[u];
    out->edge[i][1] = q[v] - v0[v];
  }
  out->keep[0] = static_cast<std::uint8_t>(u);
  out->keep[1] = static_cast<std::uint8_t>(v);
  out->flipped = (f->flags & kFacetFlipped) != 0;
}

// A leaf's copy: its header, then its facets' records in place of the facets,
// from a line of its own so that the walk reads as few lines as it can.
std::uint64_t CopyBytes(std::uint32_t count) { return RoundUp(LeafBytes(count)); }

// While the layout runs, a facet's `link` holds its record.
BSPLeaf* CopyLeaf(const BSPLeaf* leaf, unsigned char* at) {
  std::memcpy(at, leaf, sizeof(BSPLeaf));
  auto* copy = reinterpret_cast<BSPLeaf*>(at);
  auto** tests = reinterpret_cast<const LeafFacet**>(copy + 1);
  Facet* const* facets = leaf->Facets();
  for (std::uint32_t k = 0; k < leaf->count; ++k) tests[k] = reinterpret_cast<const LeafFacet*>(facets[k]->link);
  copy->facetTests = tests;
  return copy;
}

// The copies and the records go into blocks of at most this size: below the
// C heap's threshold for blocks of their own (UMemory.cpp), so that a frame
// takes the pages an earlier frame gave back instead of faulting in new ones.
constexpr std::uint64_t kCopyBlockBytes = 32 << 20;
constexpr std::uint64_t kRecordsPerBlock = kCopyBlockBytes / sizeof(LeafFacet);

struct LeafCopies {
  BSPFlatNode* nodes;
  const std::uint32_t* at;      // per leaf: its flat node
  const std::uint32_t* block;   // per leaf: the block of its copy
  const std::uint64_t* offset;  // per leaf: where its copy starts there
  unsigned char* const* bases;  // per block: its first line
  std::int64_t count;
  Facet* const* facets;
  LeafFacet* const* records;    // per block of kRecordsPerBlock records
  std::int64_t facetCount;
};

unsigned char* FirstLine(void* block) {
  return reinterpret_cast<unsigned char*>(RoundUp(reinterpret_cast<std::uintptr_t>(block)));
}
const LeafCopies* gLeafCopies = nullptr;
// The stages' hand-over marks (the runtime's barriers are not instrumented).
int gRecordsMade = 0;
int gLeavesCopied = 0;
int gLeafCopyJoin = 0;

void MakeLeafCopies(const LeafCopies* w) {
#pragma omp for schedule(static) nowait
  for (std::int64_t i = 0; i < w->facetCount; ++i) {
    LeafFacet* r = w->records[i / kRecordsPerBlock] + i % kRecordsPerBlock;
    LayOutFacet(w->facets[i], r);
    w->facets[i]->link = reinterpret_cast<std::uintptr_t>(r);
  }
  SyncRelease(&gRecordsMade);
#pragma omp barrier
  SyncAcquire(&gRecordsMade);
#pragma omp for schedule(dynamic, 256) nowait
  for (std::int64_t i = 0; i < w->count; ++i) {
    BSPFlatNode& n = w->nodes[w->at[i]];
    n.leaf = CopyLeaf(n.leaf, w->bases[w->block[i]] + w->offset[i]);
    n.lower = static_cast<std::uint32_t>(CopyBytes(n.leaf->count) / kLine);
  }
  SyncRelease(&gLeavesCopied);
#pragma omp barrier
  SyncAcquire(&gLeavesCopied);
#pragma omp for schedule(static) nowait
  for (std::int64_t i = 0; i < w->facetCount; ++i) w->facets[i]->link = 0;
}

}  // namespace

void LayOutBSPForWalk(std::uint32_t threads, Facet* const* facets, std::uint32_t facetCount) {
  RayTracerFrame& frame = theRayFrame;
  frame.layout = BSPLayout{};
  if (!frame.bspRoot) return;
  // Depth first: a node's children take the next two free records, so the
  // lower child's children follow its own.  Record 1 is left free, so that
  // every pair of children shares a 32-byte half of a line.
  std::vector<BSPFlatNode> nodes(2);
  nodes.reserve(2 * std::size_t(theBSPHeap.nodes) + 2);
  nodes[1].kind = kFlatEmpty;
  std::vector<std::uint32_t> at, block;
  std::vector<std::uint64_t> offset;
  at.reserve(theBSPHeap.leaves);
  block.reserve(theBSPHeap.leaves);
  offset.reserve(theBSPHeap.leaves);
  std::vector<std::uint64_t> blockBytes;
  struct Pending {
    std::uint32_t index;
    std::uintptr_t ref;
  };
  std::vector<Pending> pending{{0, frame.bspRoot}};
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    BSPFlatNode& n = nodes[p.index];
    if (!p.ref) {
      n.kind = kFlatEmpty;
    } else if (IsBSPNode(p.ref)) {
      const BSPNode* node = AsBSPNode(p.ref);
      const auto lower = static_cast<std::uint32_t>(nodes.size());
      n.split = node->split;
      n.lower = lower;
      n.kind = node->axis;
      nodes.resize(lower + 2);
      pending.push_back({lower + 1, node->upper});
      pending.push_back({lower, node->lower});
    } else {
      BSPLeaf* leaf = AsBSPLeaf(p.ref);
      leaf->facetTests = nullptr;
      n.leaf = leaf;
      n.kind = kFlatLeaf;
      if (leaf->count) {
        const std::uint64_t size = CopyBytes(leaf->count);
        if (blockBytes.empty() || blockBytes.back() + size > kCopyBlockBytes) blockBytes.push_back(0);
        at.push_back(p.index);
        block.push_back(static_cast<std::uint32_t>(blockBytes.size() - 1));
        offset.push_back(blockBytes.back());
        blockBytes.back() += size;
      }
    }
  }
  // Within what the build left of its budget, so that the rest of the frame
  // finds the memory it found before.
  const std::uint64_t nodeBytes = nodes.size() * sizeof(BSPFlatNode) + kLine;
  std::uint64_t charge = GetAllocationSize(nodeBytes);
  for (std::uint64_t& b : blockBytes) charge += GetAllocationSize(b += kLine);
  const std::uint64_t recordBlocks = (facetCount + kRecordsPerBlock - 1) / kRecordsPerBlock;
  const auto recordBlockBytes = [&](std::uint64_t i) {
    return std::min<std::uint64_t>(kRecordsPerBlock, facetCount - i * kRecordsPerBlock) * sizeof(LeafFacet) + kLine;
  };
  for (std::uint64_t i = 0; i < recordBlocks; ++i) charge += GetAllocationSize(recordBlockBytes(i));
  const std::uint64_t used = theBSPHeap.allocated;
  if (used > theBSPHeap.budget || theBSPHeap.budget - used < charge) return;
  std::vector<void*> blocks;
  blocks.push_back(AllocateMemoryBlock(nodeBytes));
  for (std::size_t i = 0; i < blockBytes.size() && blocks.back(); ++i)
    blocks.push_back(AllocateMemoryBlock(blockBytes[i]));
  for (std::uint64_t i = 0; i < recordBlocks && blocks.back(); ++i)
    blocks.push_back(AllocateMemoryBlock(recordBlockBytes(i)));
  if (!blocks.back()) {
    for (void* b : blocks) ReleaseMemoryBlock(b);
    return;
  }
  auto* flat = reinterpret_cast<BSPFlatNode*>(FirstLine(blocks[0]));
  std::memcpy(flat, nodes.data(), nodes.size() * sizeof(BSPFlatNode));
  std::vector<unsigned char*> bases;
  for (std::size_t i = 1; i <= blockBytes.size(); ++i) bases.push_back(FirstLine(blocks[i]));
  std::vector<LeafFacet*> records;
  for (std::size_t i = 1 + blockBytes.size(); i < blocks.size(); ++i)
    records.push_back(reinterpret_cast<LeafFacet*>(FirstLine(blocks[i])));

  const LeafCopies copies{flat,   at.data(), block.data(), offset.data(), bases.data(), static_cast<std::int64_t>(at.size()),
                          facets, records.data(), facetCount};
  gLeafCopies = &copies;
  SyncRelease(&gLeafCopies);
#pragma omp parallel num_threads(threads)
  {
    SyncAcquire(&gLeafCopies);
    MakeLeafCopies(gLeafCopies);
    SyncRelease(&gLeafCopyJoin);
  }
  SyncAcquire(&gLeafCopyJoin);
  gLeafCopies = nullptr;
  frame.layout = BSPLayout{frame.bspRoot, flat};
}
