#pragma once
// The operations that close and flip a slab's mesh, driven through one stack
// of edges: triangles for edges that have none, the gaps between open edges
// around a point, the Delaunay flips, and the removal of flat border
// triangles.  Everything runs on the thread that owns the mesh.
#include <cstdint>

#include "renderer/Source/GI/QuadMesh.h"

struct CScratchGI;

// A stack of edges in 16-byte cells from a scratch allocator; popped cells
// are reused before the allocator is asked again.  Made as a queue, it
// pushes at its end and pops from its front.
class CFlipper {
 public:
  explicit CFlipper(CScratchGI* source, bool queue = false) : mSource(source), mQueue(queue) {}
  bool Empty() const { return mTop == nullptr; }
  // False only when no cell can be had.
  bool Push(CREdge* e);
  CREdge* Pop();
  // A link cell given back (same size as a stack cell).
  void Recycle(CRLink* l);
  // Each edge from the top (a queue's front) on, entries pushed meanwhile
  // included.
  template <class F>
  void ForEach(F f) const {
    for (const Cell* c = mTop; c; c = c->next) f(c->edge);
  }
  // Every entry goes to the free list, its edge through f first.
  template <class F>
  void Clear(F f) {
    while (mTop) f(Pop());
  }
  // This stack's content becomes other's (other is left empty), and other
  // pushes into the cells this one popped.
  void TakeOver(CFlipper* other);

  // Pushes unless the edge is null or the frame is aborted; false only when
  // no cell can be had.
  bool PushEdge(CREdge* e);
  // Pushes an open edge with both ends that is not isolated.
  bool PushOpened(CREdge* e);
  // Pushes a closed edge with both ends that has not been flipped (flag 1).
  bool Push2Flip(CREdge* e);

 private:
  struct Cell {
    Cell* next;
    CREdge* edge;
  };
  static_assert(sizeof(Cell) == sizeof(CRLink));
  Cell* Take();
  CScratchGI* mSource;
  bool mQueue;
  Cell* mTop = nullptr;
  Cell* mBottom = nullptr;  // a queue's last cell
  Cell* mFree = nullptr;
};

// Whether an edge is open, not isolated and has both ends.
inline bool IsOpenComplete(const CREdge& e) { return !e.IsDeleted() && e.IsOpened() && !e.IsIsolated(); }

// Flips until the stack is empty; the flips made, or -1 when a push failed.
std::int32_t ExecFlip(CFlipper* stack);
// Pops one edge and closes the gaps at its unvisited ends; the edges made,
// or a negative value without memory.
std::int32_t CombineOpened(CChunkArray<CREdge>* edges, std::int32_t quadSize, CFlipper* stack,
                           CScratchGI* allocator);
// Closes the gaps between the open edges around C; the edges made, or -1
// without memory.  At most the first 512 links of a point are examined.
std::int32_t CombineEdges(const CSPoint& c, CChunkArray<CREdge>* edges, std::int32_t quadSize, CFlipper* stack,
                          CScratchGI* allocator);
// Pops one edge and, if it is isolated, gives it a first triangle; false
// without memory.
bool CombineIsolated(CChunkArray<CREdge>* edges, CFlipper* stack, CScratchGI* allocator);
// Deletes border triangles whose apex angle is 135 degrees or more, for
// the open edges on the stack; the edges deleted, or -1 when a push failed.
std::int32_t RemoveObtused(CFlipper* stack);
