// The walk's layout of the frame's tree.
#include "renderer/Source/RayTracer/BSPLayout.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <span>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/OmpSync.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ThreadShares.h"
#include "renderer/Source/RayTracer/WorkStage.h"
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

// A leaf's copy: its header, with `quads` its facets' figures side by side,
// then its facets' records in place of the facets; from a line of its own so
// that the walk reads as few lines as it can.
std::uint64_t SlotsOffset(std::uint32_t count, bool quads) {
  return quads ? kRowsOffset + RowBytes(count) : sizeof(BSPLeaf);
}
std::uint64_t CopyBytes(std::uint32_t count, bool quads) { return RoundUp(SlotsOffset(count, quads) + 8 * count); }

// The rows of a copy from its facets' records.
void FillQuads(BSPLeaf* copy) {
  auto* rows = const_cast<unsigned char*>(LeafRows(copy));
  const std::uint32_t n = copy->count;
  // Every row is written whole below; only the spare zeros are not.
  const std::uint64_t zeros = LeafRowOffset(kRowFacet - 1, n) + 8 * std::uint64_t(n);
  std::memset(rows + zeros, 0, LeafRowOffset(kRowFacet, n) - zeros);
  const auto put = [rows, n](std::uint32_t row, std::uint32_t i, auto value) {
    std::memcpy(rows + LeafRowOffset(row, n) + 8 * i, &value, 8);
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const LeafFacet& r = *copy->facetTests[i];
    put(kRowFlags, i,
        std::int64_t{(r.keep[0] == 1 ? kQuadUFromY : 0) | (r.keep[1] == 1 ? kQuadVFromY : 0) | (r.quad ? kQuadIsQuad : 0) |
                     (r.flipped ? kQuadFlipped : 0)});
    for (std::uint32_t k = 0; k < 4; ++k) put(kRowPlane + k, i, r.plane[k]);
    for (std::uint32_t k = 0; k < 2; ++k) put(kRowOrigin + k, i, r.origin[k]);
    for (std::uint32_t e = 0; e < 3; ++e)
      for (std::uint32_t k = 0; k < 2; ++k) put(kRowEdge + 2 * e + k, i, r.edge[e][k]);
    put(kRowFacet, i, r.facet);
    put(kRowGroup, i, r.group);
  }
}

// The copies and the records go into blocks of at most this size: below the
// C heap's threshold for blocks of their own (UMemory.cpp), so that a frame
// takes the pages an earlier frame gave back instead of faulting in new ones.
constexpr std::uint64_t kCopyBlockBytes = 32 << 20;
constexpr std::uint64_t kRecordsPerBlock = kCopyBlockBytes / sizeof(LeafFacet);

// Visits the subtree at `ref`, whose record is `at`, in the layout's order:
// depth first, lower child first, a node's children in the next two free
// records from `cursor` on.  `node(at, node, lower)` sees each inner node
// that `enter` accepts; `other(at, ref, cursor)` the rest (leaves, empty
// subtrees, subtrees not entered) and answers how many records below it
// they take.
template <class Enter, class Node, class Other>
void LayOutOrder(std::uintptr_t ref, std::uint32_t at, std::uint32_t cursor, Enter enter, Node node, Other other) {
  struct Pending {
    std::uint32_t at;
    std::uintptr_t ref;
  };
  std::vector<Pending> pending{{at, ref}};
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    if (p.ref && IsBSPNode(p.ref) && enter(AsBSPNode(p.ref))) {
      const BSPNode* n = AsBSPNode(p.ref);
      node(p.at, n, cursor);
      pending.push_back({cursor + 1, n->upper});
      pending.push_back({cursor, n->lower});
      cursor += 2;
    } else {
      cursor += other(p.at, p.ref, cursor);
    }
  }
}

// A stretch of the depth-first order that one thread lays out: a subtree
// below the tree's top, or a leaf or empty subtree of the top.
struct Piece {
  std::uintptr_t ref;
  std::int32_t parent = -1;     // the top node it is a child of (-1: the root)
  std::uint32_t side = 0;       // 0 its lower child, 1 its upper one
  std::uint32_t facets = 0;     // at its root: what the threads' shares weigh
  std::uint32_t at = 0;         // its record
  std::uint32_t firstPair = 0;  // the first record below it
  std::uint32_t pairs = 0;      // inner nodes in it, each with its children's pair
  std::uint32_t leaves = 0;     // non-empty leaves
  std::uint64_t bytes[2] = {};  // of their copies, without and with quads
  std::uint32_t block = 0;      // of its copies
  std::uint64_t offset = 0;
  // Facets it claimed while counting, and those of them a piece before it
  // claimed after it (the rest it owns: it holds their first reference).
  std::uint64_t claimed = 0;
  std::uint64_t lost = 0;
  std::uint64_t firstRecord = 0;  // the record of the first it owns
  bool pending = false;           // it holds copies whose records were not all made when it was filled
};

// Subtrees of at most this many facets (at their root) are pieces: more than
// enough pieces for the threads, and the same ones on every thread count.
std::uint32_t PieceFacets(std::uint32_t facets) { return std::clamp<std::uint32_t>(facets / 1024, 64, 1 << 16); }

// While the layout runs, a facet's `link` holds what it held before (an even
// value: the build's box) until a piece refers to it, then the key of the
// first piece (in the depth-first order) that refers to it, then its record.
// Keys are odd, records 64-byte aligned: a piece tells its own key from a
// record that another piece already made, and no pass over the facets has
// to set their links apart first.
std::uintptr_t PieceKey(std::int64_t piece) { return 2 * std::uintptr_t(piece) + 1; }
std::int64_t KeyPiece(std::uintptr_t key) { return static_cast<std::int64_t>(key / 2); }
bool IsKey(std::uintptr_t link) { return (link & 1) != 0; }

// Asks for the line at `p` to be written.  The compiler's write hint falls
// back to a read on the base x86-64 target; PREFETCHW is a no-op on x86
// processors without it.
inline void PrefetchToWrite(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p, 1);
#endif
}

// The piece's size, and its claim on the facets it refers to; a claim taken
// from a later piece is counted as that piece's loss.
void CountPiece(Piece* pieces, std::int64_t i) {
  Piece* p = &pieces[i];
  const std::uintptr_t key = PieceKey(i);
  LayOutOrder(
      p->ref, 0, 0, [](const BSPNode*) { return true; }, [p](std::uint32_t, const BSPNode*, std::uint32_t) { ++p->pairs; },
      [pieces, p, key](std::uint32_t, std::uintptr_t ref, std::uint32_t) {
        if (ref) AsBSPLeaf(ref)->facetTests = nullptr;
        if (ref && AsBSPLeaf(ref)->count) {
          BSPLeaf* leaf = AsBSPLeaf(ref);
          ++p->leaves;
          p->bytes[0] += CopyBytes(leaf->count, false);
          p->bytes[1] += CopyBytes(leaf->count, true);
          // The claims write lines that the build's threads read: asked for
          // at once, their hand-overs overlap instead of one after another.
          for (const Facet* f : std::span(leaf->Facets(), leaf->count)) PrefetchToWrite(&f->link);
          for (Facet* f : std::span(leaf->Facets(), leaf->count)) {
            std::atomic_ref<std::uintptr_t> first(f->link);
            std::uintptr_t seen = first.load(std::memory_order_relaxed);
            while (!IsKey(seen) || key < seen) {
              if (!first.compare_exchange_weak(seen, key, std::memory_order_relaxed)) continue;
              ++p->claimed;
              if (IsKey(seen))
                std::atomic_ref<std::uint64_t>(pieces[KeyPiece(seen)].lost).fetch_add(1, std::memory_order_relaxed);
              break;
            }
          }
        }
        return 0u;
      });
}

struct LayoutWork {
  BSPFlatNode* nodes;
  Piece* pieces;
  ThreadShares* shares;         // of the pieces
  unsigned char* const* bases;  // per copy block: its first line
  Facet* const* facets;
  std::int64_t facetCount;
  LeafFacet* const* records;    // per block of kRecordsPerBlock records
  bool quads;
};

// The passes over the pieces.  Each thread takes the same share of
// neighbouring pieces in each: neighbours share facets, whose links then
// stay in one thread's cache, as do the copies it wrote.
enum LayoutPass : std::uint32_t { kCountPass, kFillPass, kPointPass };

// A copy's reference to a facet whose record was not made yet when the copy
// was (records and facets are 8-byte aligned).
constexpr std::uintptr_t kPendingFacet = 1;

BSPLeaf* CopyAt(const LayoutWork* w, const Piece& p) {
  return reinterpret_cast<BSPLeaf*>(w->bases[p.block] + p.offset);
}
BSPLeaf* NextCopy(const LayoutWork* w, BSPLeaf* copy) {
  return reinterpret_cast<BSPLeaf*>(reinterpret_cast<unsigned char*>(copy) + CopyBytes(copy->count, w->quads));
}
std::uintptr_t* Slots(const LayoutWork* w, BSPLeaf* copy) {
  return reinterpret_cast<std::uintptr_t*>(reinterpret_cast<unsigned char*>(copy) + SlotsOffset(copy->count, w->quads));
}

// A copy whose references all hold their records.
void FinishCopy(const LayoutWork* w, BSPLeaf* copy) {
  copy->facetTests = reinterpret_cast<const LeafFacet* const*>(Slots(w, copy));
  if (w->quads) FillQuads(copy);
}

// The piece's node records and leaf copies, and the test records of the
// facets it owns, each made at its first reference in the piece.  A
// reference takes its facet's record when it was made already (on this
// thread, mostly, which filled the pieces before); a copy whose records are
// all there is finished, the others wait, their references to the records
// not made marked, for the pointing pass.
void FillPiece(const LayoutWork* w, Piece& p, std::uintptr_t key) {
  BSPLeaf* copy = CopyAt(w, p);
  std::uint64_t record = p.firstRecord;
  LayOutOrder(
      p.ref, p.at, p.firstPair, [](const BSPNode*) { return true; },
      [w](std::uint32_t at, const BSPNode* node, std::uint32_t lower) {
        BSPFlatNode& n = w->nodes[at];
        n.split = node->split;
        n.lower = lower;
        n.kind = node->axis;
      },
      [w, &p, &copy, &record, key](std::uint32_t at, std::uintptr_t ref, std::uint32_t) {
        BSPFlatNode& n = w->nodes[at];
        BSPLeaf* leaf = ref ? AsBSPLeaf(ref) : nullptr;
        if (!leaf || !leaf->count) {
          n.kind = leaf ? kFlatLeaf : kFlatEmpty;
          n.leaf = leaf;
          n.lower = 0;
          return 0u;
        }
        std::memcpy(static_cast<void*>(copy), leaf, sizeof(BSPLeaf));
        n.leaf = copy;
        n.lower = static_cast<std::uint32_t>(CopyBytes(leaf->count, w->quads) / kLine);
        n.kind = kFlatLeaf;
        std::uintptr_t* slot = Slots(w, copy);
        bool whole = true;
        for (Facet* f : std::span(leaf->Facets(), leaf->count)) {
          // Every facet a piece refers to holds a key until its record is made.
          std::atomic_ref<std::uintptr_t> link(f->link);
          const std::uintptr_t seen = link.load(std::memory_order_acquire);
          if (seen == key) {
            LeafFacet* r = w->records[record / kRecordsPerBlock] + record % kRecordsPerBlock;
            ++record;
            LayOutFacet(f, r);
            link.store(reinterpret_cast<std::uintptr_t>(r), std::memory_order_release);
            *slot++ = reinterpret_cast<std::uintptr_t>(r);
          } else if (!IsKey(seen)) {
            *slot++ = seen;
          } else {
            *slot++ = reinterpret_cast<std::uintptr_t>(f) | kPendingFacet;
            whole = false;
          }
        }
        if (whole)
          FinishCopy(w, copy);
        else
          p.pending = true;
        copy = NextCopy(w, copy);
        return 0u;
      });
}

// The copies the fill left waiting take the rest of their records.
void PointToRecords(const LayoutWork* w, const Piece& p) {
  if (!p.pending) return;
  BSPLeaf* copy = CopyAt(w, p);
  for (std::uint32_t i = 0; i < p.leaves; ++i, copy = NextCopy(w, copy)) {
    if (copy->facetTests) continue;
    for (std::uintptr_t& slot : std::span(Slots(w, copy), copy->count)) {
      if (slot & kPendingFacet) slot = reinterpret_cast<const Facet*>(slot & ~kPendingFacet)->link;
    }
    FinishCopy(w, copy);
  }
}

int gLayoutJoin = 0;

// Runs `piece(i)` for the pieces thread `t` takes in the pass; how many it took.
template <class Piece>
std::uint64_t RunPass(const LayoutWork* w, LayoutPass pass, std::uint32_t t, Piece piece) {
  std::uint64_t taken = 0;
  for (std::uint32_t i; w->shares->Next(pass, t, &i); ++taken) piece(i);
  return taken;
}

// The region's stages: each starts when the one before is done, whichever
// threads did it.
struct LayoutStages {
  WorkStage counted, placed{1}, filled, pointed;
  std::atomic<std::int64_t> cleared{0};  // the facets whose links were taken to clear
};
// The facets' links are cleared by runs of this many, taken in turn.
constexpr std::int64_t kClearRun = 4096;

void LayOutPieces(const LayoutWork* w, LayoutStages* stages, std::uint32_t t) {
  stages->filled.Finish(RunPass(w, kFillPass, t, [w](std::uint32_t i) { FillPiece(w, w->pieces[i], PieceKey(i)); }));
  stages->filled.Wait();
  stages->pointed.Finish(RunPass(w, kPointPass, t, [w](std::uint32_t i) { PointToRecords(w, w->pieces[i]); }));
  stages->pointed.Wait();
  for (std::int64_t from; (from = stages->cleared.fetch_add(kClearRun, std::memory_order_relaxed)) < w->facetCount;) {
    const std::int64_t to = std::min(w->facetCount, from + kClearRun);
    for (std::int64_t i = from; i < to; ++i) w->facets[i]->link = 0;
  }
}

unsigned char* FirstLine(void* block) {
  return reinterpret_cast<unsigned char*>(RoundUp(reinterpret_cast<std::uintptr_t>(block)));
}

// A node of the tree's top, as the layout writes it.
struct TopNode {
  double split;
  std::uint32_t axis;
  std::int32_t parent;      // the top node it is a child of (-1: the root)
  std::uint32_t side;       // 0 its lower child, 1 its upper one
  std::uint32_t lower = 0;  // its children's records, once placed
};

// The layout of one frame's tree: its top and pieces, and once they are
// counted, the blocks they go into.
struct LayoutPlan {
  std::uintptr_t root;
  std::uint32_t pieceFacets;
  std::vector<TopNode> topNodes;
  std::vector<Piece> pieces;
  std::vector<std::int32_t> order;  // top nodes (~index) and pieces (index) in the layout's order
  std::vector<unsigned char*> bases;
  std::vector<LeafFacet*> recordBases;
  LayoutWork work;
  LayoutStages stages;
  bool made = false;  // the blocks are there for the fill
};

// The tree's top: the nodes above the pieces.
bool AbovePieces(const BSPNode* n, std::uint32_t pieceFacets) { return n->count > pieceFacets; }

std::uint32_t RootFacets(std::uintptr_t ref) {
  if (!ref) return 0;
  return IsBSPNode(ref) ? AsBSPNode(ref)->count : AsBSPLeaf(ref)->count;
}

// The tree's top down to the pieces, once: what the places need of it is
// kept, so that placing reads no node again.  Its nodes lie wherever the
// build's threads made them and the walk's time is in its misses: it goes
// breadth first, asking for each level's records while it reads the level
// before, and then takes the layout's order (depth first, lower child first)
// from what it kept.
void WalkTop(LayoutPlan* plan) {
  struct Entry {
    std::uintptr_t ref;
    std::int32_t parent;
    std::uint32_t side;
  };
  // Per top node, its children: top nodes (~index) or pieces (index in `found`).
  std::vector<std::array<std::int32_t, 2>> children;
  std::vector<Entry> found;
  std::vector<Entry> level{{plan->root, -1, 0}}, next;
  std::int32_t root = 0;
  while (!level.empty()) {
    next.clear();
    for (const Entry& e : level) {
      std::int32_t self;
      if (e.ref && IsBSPNode(e.ref) && AbovePieces(AsBSPNode(e.ref), plan->pieceFacets)) {
        const BSPNode* n = AsBSPNode(e.ref);
        const auto index = static_cast<std::int32_t>(plan->topNodes.size());
        plan->topNodes.push_back(TopNode{n->split, n->axis, e.parent, e.side});
        children.push_back({});
        self = ~index;
        const std::uintptr_t pair[2] = {n->lower, n->upper};
        for (std::uint32_t side = 0; side < 2; ++side) {
          if (pair[side]) __builtin_prefetch(reinterpret_cast<const void*>(pair[side] & ~std::uintptr_t(1)));
          next.push_back({pair[side], index, side});
        }
      } else {
        self = static_cast<std::int32_t>(found.size());
        found.push_back(e);
      }
      if (e.parent < 0)
        root = self;
      else
        children[e.parent][e.side] = self;
    }
    std::swap(level, next);
  }
  plan->pieces.reserve(found.size());
  std::vector<std::int32_t> pending{root};
  while (!pending.empty()) {
    const std::int32_t at = pending.back();
    pending.pop_back();
    if (at < 0) {
      plan->order.push_back(at);
      pending.push_back(children[~at][1]);
      pending.push_back(children[~at][0]);
    } else {
      const Entry& e = found[at];
      plan->order.push_back(static_cast<std::int32_t>(plan->pieces.size()));
      Piece& piece = plan->pieces.emplace_back(Piece{e.ref});
      piece.parent = e.parent;
      piece.side = e.side;
      piece.facets = RootFacets(e.ref);
    }
  }
}

// Where each counted piece goes, and its blocks; false when they do not fit
// in what the build left of its budget, or are not to be had.
bool PlaceLayout(LayoutPlan* plan) {
  std::vector<Piece>& pieces = plan->pieces;
  LayoutWork& work = plan->work;
  std::vector<TopNode>& topNodes = plan->topNodes;
  const std::uint64_t facetCount = static_cast<std::uint64_t>(work.facetCount);
  const auto recordOf = [&topNodes](std::int32_t parent, std::uint32_t side) {
    return parent < 0 ? 0 : topNodes[parent].lower + side;
  };
  std::uint64_t facetRecords = 0;
  for (Piece& p : pieces) {
    p.firstRecord = facetRecords;
    facetRecords += p.claimed - p.lost;
  }
  // In the layout's order, a node's children in the next two free records;
  // record 1 is left free, so that every pair of children shares a 32-byte
  // half of a line.
  std::uint32_t records = 2;
  for (const std::int32_t next : plan->order) {
    if (next < 0) {
      topNodes[~next].lower = records;
      records += 2;
    } else {
      Piece& p = pieces[next];
      p.at = recordOf(p.parent, p.side);
      p.firstPair = records;
      records += 2 * p.pairs;
    }
  }
  // Within what the build left of its budget, so that the rest of the frame
  // finds the memory it found before: with the quads when they fit, else
  // without them.
  const std::uint64_t nodeBytes = std::uint64_t(records) * sizeof(BSPFlatNode) + kLine;
  const std::uint64_t recordBlocks = (facetCount + kRecordsPerBlock - 1) / kRecordsPerBlock;
  const auto recordBlockBytes = [&](std::uint64_t i) {
    return std::min<std::uint64_t>(kRecordsPerBlock, facetCount - i * kRecordsPerBlock) * sizeof(LeafFacet) + kLine;
  };
  std::uint64_t fixedCharge = GetAllocationSize(nodeBytes);
  for (std::uint64_t i = 0; i < recordBlocks; ++i) fixedCharge += GetAllocationSize(recordBlockBytes(i));
  const std::uint64_t used = theBSPHeap.allocated + theBSPHeap.ownBlockCharge;
  const std::uint64_t room = used > theBSPHeap.budget ? 0 : theBSPHeap.budget - used;
  std::vector<std::uint64_t> blockBytes;
  const auto fits = [&](bool quads) {
    blockBytes.clear();
    for (Piece& p : pieces) {
      const std::uint64_t bytes = p.bytes[quads];
      if (blockBytes.empty() || (blockBytes.back() && blockBytes.back() + bytes > kCopyBlockBytes))
        blockBytes.push_back(0);
      p.block = static_cast<std::uint32_t>(blockBytes.size() - 1);
      p.offset = blockBytes.back();
      blockBytes.back() += bytes;
    }
    std::uint64_t charge = fixedCharge;
    for (std::uint64_t& b : blockBytes) charge += GetAllocationSize(b += kLine);
    return charge <= room;
  };
  work.quads = fits(true);
  if (!work.quads && !fits(false)) return false;
  std::vector<void*> blocks;
  blocks.push_back(AllocateMemoryBlock(nodeBytes));
  for (std::size_t i = 0; i < blockBytes.size() && blocks.back(); ++i)
    blocks.push_back(AllocateMemoryBlock(blockBytes[i]));
  for (std::uint64_t i = 0; i < recordBlocks && blocks.back(); ++i)
    blocks.push_back(AllocateMemoryBlock(recordBlockBytes(i)));
  if (!blocks.back()) {
    for (void* b : blocks) ReleaseMemoryBlock(b);
    return false;
  }
  auto* flat = reinterpret_cast<BSPFlatNode*>(FirstLine(blocks[0]));
  flat[1] = BSPFlatNode{};
  flat[1].kind = kFlatEmpty;
  for (const TopNode& t : topNodes) {
    BSPFlatNode& n = flat[recordOf(t.parent, t.side)];
    n.split = t.split;
    n.lower = t.lower;
    n.kind = t.axis;
  }
  for (std::size_t i = 1; i <= blockBytes.size(); ++i) plan->bases.push_back(FirstLine(blocks[i]));
  for (std::size_t i = 1 + blockBytes.size(); i < blocks.size(); ++i)
    plan->recordBases.push_back(reinterpret_cast<LeafFacet*>(FirstLine(blocks[i])));
  work.nodes = flat;
  work.bases = plan->bases.data();
  work.records = plan->recordBases.data();
  return true;
}

// The region shares nothing but this global, so that the hand-over marks
// cover everything its threads read.
LayoutPlan* gLayoutPlan = nullptr;

}  // namespace

bool LayOutBSPForWalk(std::uint32_t threads, Facet* const* facets, std::uint32_t facetCount) {
  RayTracerFrame& frame = theRayFrame;
  frame.layout = BSPLayout{};
  if (!frame.bspRoot) return false;
  // The tree's top, down to the pieces, in the layout's order; then, in one
  // region, the pieces' sizes, their places (on the first thread) and the
  // pieces laid out.
  LayoutPlan plan;
  plan.root = frame.bspRoot;
  plan.pieceFacets = PieceFacets(facetCount);
  WalkTop(&plan);
  // Shares by the facets at the pieces' roots: the counting's work, and
  // near enough that of the copies, which then follow the same shares.
  ThreadShares shares(threads, static_cast<std::uint32_t>(plan.pieces.size()),
                      [&plan](std::uint32_t i) { return plan.pieces[i].facets; });
  plan.work = LayoutWork{nullptr, plan.pieces.data(), &shares, nullptr, facets, facetCount, nullptr, false};
  for (WorkStage* stage : {&plan.stages.counted, &plan.stages.filled, &plan.stages.pointed})
    stage->SetItems(plan.pieces.size());
  gLayoutPlan = &plan;
  SyncRelease(&gLayoutPlan);
#pragma omp parallel num_threads(threads)
  {
    SyncAcquire(&gLayoutPlan);
    LayoutPlan* p = gLayoutPlan;
    const auto t = static_cast<std::uint32_t>(omp_get_thread_num());
    p->stages.counted.Finish(
        RunPass(&p->work, kCountPass, t, [p](std::uint32_t i) { CountPiece(p->pieces.data(), i); }));
    // Placed on the first thread, the calling one: its blocks then come from
    // the C heap's arena that took back an earlier frame's pages (placed on
    // another thread, a 16-thread build faulted in new ones).
    if (t == 0) {
      p->stages.counted.Wait();
      p->made = PlaceLayout(p);
      p->stages.placed.Finish(1);
    }
    p->stages.placed.Wait();
    if (p->made) LayOutPieces(&p->work, &p->stages, t);
    SyncRelease(&gLayoutJoin);
  }
  SyncAcquire(&gLayoutJoin);
  gLayoutPlan = nullptr;
  if (!plan.made) return false;
  frame.layout = BSPLayout{frame.bspRoot, plan.work.nodes, plan.work.quads};
  return true;
}
