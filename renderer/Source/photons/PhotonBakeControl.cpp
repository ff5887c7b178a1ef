// The bake control block: the chunk arrays of one group's bake and the count
// snapshots that let the triangle pass reuse their blocks.
#include <omp.h>

#include <cmath>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/Source/photons/PhotonManager.h"

// Holds the memory of one group's bake and lets parts of it be rolled back and used again.
// Snapshots record the counts of the chunk arrays and the head of the list of big blocks. One kind
// is kept on a stack, through SaveCounts and RestoreCounts, and the other in a single slot,
// through SaveCounts2 and RestoreCounts2. Points and lists handed out after a snapshot must not be
// used once it has been restored to their array.
CControlBlock* gBakeControl = nullptr;

namespace {
constexpr std::uint32_t kPoolListLimit = 511;
}

// The group must not be null, as its flags are read at once.
CControlBlock::CControlBlock(float step, std::int32_t edgeSubdivMax, GroupRec* group, std::uint32_t entry,
                             ProgressCounter* progress)
    : mStep(step),
      mEdgeSubdivMax(edgeSubdivMax),
      mGroup(group),
      mSmooth((group->flags & kGroupStoresNormals) ? 1 : 0),
      mMapEntry(entry),
      mProgress(progress) {}

CControlBlock::~CControlBlock() { FreeMemory(); }

// Long lists get a memory block of their own with one extra pointer in front, which links it to
// the previous big block. For n = 600 that is 601 pointers, and the caller receives the address of
// the second. The lists belong to the control block, so callers must not release them.
CPoint** CControlBlock::AllocList(std::uint32_t n) {
  if (n > kPoolListLimit) {
    void** block = static_cast<void**>(AllocateMemoryBlock((std::uint64_t(n) + 1) * sizeof(void*)));
    if (!block) return nullptr;
    block[0] = mBigBlocks;
    mBigBlocks = block;
    return reinterpret_cast<CPoint**>(block + 1);
  }
  return mPtrPool.AllocLinear(n);
}

bool CControlBlock::SaveCounts() {
  CCounts* c = mCountStack.Alloc();
  if (!c) return false;
  *c = CCounts{mPoint.Count(), mEdge.Count(), mPos.Count(), mNormal.Count(), mPtrPool.Count(), mData.Count(),
               mBigBlocks};
  return true;
}

// Takes back only edges, positions and normals; points, their data and the pointer lists stay.
// False when no snapshot is on the stack.
bool CControlBlock::RestoreCounts() {
  if (mCountStack.Count() == 0) return false;
  const CCounts c = mCountStack[mCountStack.Count() - 1];
  mCountStack.SetCount(mCountStack.Count() - 1);
  mEdge.SetCount(c.edge);
  mPos.SetCount(c.pos);
  mNormal.SetCount(c.normal);
  return true;
}

// Overwrites the earlier snapshot of this slot. Restoring does not use it up, so it can be
// restored repeatedly.
void CControlBlock::SaveCounts2() {
  mSaved = CCounts{mPoint.Count(), mEdge.Count(), mPos.Count(), mNormal.Count(), mPtrPool.Count(), mData.Count(),
                   mBigBlocks};
}

// Leaves mOut and mFace alone, so results gathered since the snapshot survive the rollback.
void CControlBlock::RestoreCounts2() {
  mEdgeList.SetCount(0);
  mPoint.SetCount(mSaved.point);
  mEdge.SetCount(mSaved.edge);
  mPos.SetCount(mSaved.pos);
  mNormal.SetCount(mSaved.normal);
  mPtrPool.SetCount(mSaved.pool);
  mData.SetCount(mSaved.data);
  // New blocks are put at the head of the list, so releasing from the head until the saved one
  // removes exactly those added since the snapshot.
  while (mBigBlocks && mBigBlocks != mSaved.big) {
    void** block = static_cast<void**>(mBigBlocks);
    mBigBlocks = block[0];
    ReleaseMemoryBlock(block);
  }
}

void CControlBlock::FreeMemory() {
  while (mBigBlocks) {
    void** block = static_cast<void**>(mBigBlocks);
    mBigBlocks = block[0];
    ReleaseMemoryBlock(block);
  }
  // Clears the saved head as well, which would otherwise point to a released block.
  mSaved = CCounts{};
  mEdgeList.FreeAll();
  mCountStack.FreeAll();
  mOut.FreeAll();
  mData.FreeAll();
  mPtrPool.FreeAll();
  mFace.FreeAll();
  mNormal.FreeAll();
  mPos.FreeAll();
  mEdge.FreeAll();
  mPoint.FreeAll();
}

// Reports progress in tens: item i counts as s units, and a tick is due when the rounded-down
// total has just reached a multiple of ten. With s = 0.5, item 19 moves it from 9 to 10 and ticks,
// while item 20 leaves it at 10 and does not.
void Update10(CControlBlock& cb, std::uint32_t i, double s) {
  if (!cb.mProgress) return;
  const std::uint64_t m = static_cast<std::uint64_t>(std::floor((double(i) + 1) * s));
  const std::uint64_t before = static_cast<std::uint64_t>(std::floor(double(i) * s));
  if (m < 10 || m % 10 != 0 || m == before) return;
  const bool parallel = omp_in_parallel() != 0;
  // The lock is taken only inside a parallel region, where several threads may add at once.
  if (parallel) LockSpin(&cb.mProgressLock);
  cb.mProgress->current += 10;
  ProgressTick(cb.mProgress);
  if (parallel) UnlockSpin(&cb.mProgressLock);
}
