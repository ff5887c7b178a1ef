#pragma once
// The refinement of a slab's mesh where the indirect light changes: edges
// whose ends differ in colour, or are too unlike to be blended, are split
// at an uncomputed point near their middle, the Delaunay condition is
// restored around it, and the points of a pass are computed together.
// Everything but that computation runs on the thread that owns the mesh.
#include <cstdint>

#include "renderer/Source/GI/MeshClosing.h"
#include "renderer/Source/GI/MeshRepair.h"
#include "renderer/Source/GI/QuadMesh.h"
#include "renderer/services/memory/TVector.h"

class CBufferGI;
struct CScratchGI;

// Whether the edge is to be split: its ends are not neighbouring cells and
// their colours differ by more than colourLimit or their join weight is
// below weightLimit.
bool NeedsSplit(const CREdge& e, float colourLimit, double weightLimit);
// Chooses the uncomputed point near the middle of the edge that may split
// it and stores it in the edge's mid.  False when none may; *blocking is
// then the first edge that kept a candidate out (or null).
bool FindMidEdge(CBufferGI* buffer, CREdge* e, CREdge** blocking);
// Whether the edge's mid may be inserted: no edge runs through the new
// edges and mid lies inside the two triangles' outer lines; else false,
// with the edge whose line it crossed in *blocking (or null).
bool ValidMid(const CREdge& e, CREdge** blocking);
// Splits the edge at its mid: two new edges for an edge with one apex,
// three with two; the edge keeps the sp0 half.  False without memory.
bool InsertMid(CREdge* e, CChunkArray<CREdge>* edges, CScratchGI* allocator);
// Queues the edge and the four edges around it for the flip test (each
// once: flag 4); false without memory.
bool Add2Flip(CREdge* e, CFlipper* queue);

// One run of the refinement over a slab's mesh.  The stack is the one
// that closed the mesh; the octagons of the points the run computes join
// the detached ones, to come back with them.
class CAdaptiveRun {
 public:
  static constexpr std::int32_t kMaxPasses = 10;

  CAdaptiveRun(CBufferGI* buffer, CChunkArray<CREdge>* edges, CFlipper* stack, CScratchGI* allocator,
               TVector<CDetachedOctagon>* detached);
  // Points split but never computed (a run that failed) lose the computed
  // mark their split gave them.
  ~CAdaptiveRun();
  CAdaptiveRun(const CAdaptiveRun&) = delete;
  CAdaptiveRun& operator=(const CAdaptiveRun&) = delete;
  // False without memory (reported) or when the frame is aborted at the end.
  bool Run();

  // The steps of a pass, for the run and its tests.  Pushes every complete
  // edge onto the stack; false after a report.
  bool PushAll();
  // Examines one popped edge: splits it when asked and flips around the
  // split, or queues the edge that blocked it for the next pass.  False
  // after a report.
  bool Examine(CREdge* e);
  // Computes the pass's new points by rays.  False after a report.
  bool ComputeNewPoints();
  // The next pass's edges, with their flags reset, become the stack.
  void NextPass();
  std::uint32_t NewPoints() const { return mNewPoints.Count(); }
  const CFlipper& NextPassList() const { return mNext; }

 private:
  bool Flips(CREdge* e, std::uint32_t firstNew);
  bool QueueNext(CREdge* e, std::int64_t reportSize);
  CBufferGI* mBuffer;
  CChunkArray<CREdge>* mEdges;
  CFlipper* mStack;
  CScratchGI* mAllocator;
  TVector<CDetachedOctagon>* mDetached;
  CFlipper mNext;
  CFlipper mFlips;
  TVector<CSPoint> mNewPoints;
  TVector<CRPoint*> mNeighbours;  // sp0, sp1, sp2, sp3 of each split
};

// Refines the mesh after its closing; false without memory (reported) or
// when the frame is aborted at the end.
bool AdaptiveRun(CBufferGI* buffer, CChunkArray<CREdge>* edges, CFlipper* stack, CScratchGI* allocator,
                 TVector<CDetachedOctagon>* detached);
