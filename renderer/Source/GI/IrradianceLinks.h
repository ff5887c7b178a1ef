#pragma once
// The link mesh of an irradiance node: every computed cache point keeps a
// fan of links to neighbouring computed points, ordered by angle in its
// tangent plane and pruned to a Delaunay-like set (the smoothing reads it).
#include <atomic>
#include <cstdint>

#include "renderer/Source/GI/IrradiancePoint.h"
#include "renderer/Source/GI/OcTree.h"
#include "renderer/services/memory/ChunkArray.h"

class CBufferGI;
class PKdTree;

// The link store of one node, shared by the threads that compute its parts.
class CILinkArray {
 public:
  CILinkArray() = default;
  CILinkArray(const CILinkArray&) = delete;
  CILinkArray& operator=(const CILinkArray&) = delete;
  // A link from the free list or the chunks; null when aborted or without memory.
  CILink* AllocLink();
  void Add2Free(CILink* link);
  // Releases every chunk; the links handed out are gone.
  void Release();
  std::uint32_t Count() const { return mLinks.Count(); }

 private:
  void Lock();
  void Unlock() { mLock.store(0, std::memory_order_release); }
  CChunkArray<CILink> mLinks;
  CILink* mFree = nullptr;
  std::atomic<std::uint8_t> mLock{0};
};

// a to b and b to a, each when missing; false when a link cannot be had
// (the first direction may then stay made).
bool Make2Links(CILinkArray& array, CIPoint* a, CIPoint* b);
bool Make1Link(CILinkArray& array, CIPoint* a, CIPoint* b);
bool HasLink(const CIPoint* a, const CIPoint* b);

// One calculation pass over a node part.
struct CIrradBlock {
  CBufferGI* buffer;
  const PKdTree* kdTree;
  COcTree<CIPoint>* octree;
  bool conflict;
  CIPointList* list;
};

// Computes candidate p and files it among the block's computed points.
bool InsertPt(CIrradBlock& block, CIPoint* p);
// Orders and prunes p's fan (and, with the conflict switch, puts points
// between strongly differing neighbours); false without links or memory.
bool Delaunay(CILinkArray& array, CIPoint* p, CIrradBlock& block);

constexpr std::int32_t kMaxFan = 1024;
