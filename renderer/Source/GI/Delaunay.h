#pragma once
// The Delaunay triangulation, in cell coordinates, of the computed points of
// one layer of one quad: an advancing front of edges, each given the apex
// of the empty-circle triangle on either side.  The finished edges go to
// the thread's mesh edge array.
#include <cstdint>

struct CTPoint;
struct CThreadGI;

struct CTEdge {
  CTEdge* prev;
  CTEdge* next;
  CTPoint* pt0;
  CTPoint* pt1;
  CTPoint* apex2;  // positive side of pt0 -> pt1
  CTPoint* apex3;  // negative side
};

struct CTLink {
  CTLink* next;
  CTEdge* edge;
};

class CDelaunay {
 public:
  CDelaunay(CThreadGI* thread, std::int32_t quadX, std::int32_t quadY, std::int32_t quadSize);
  CTPoint** mPts = nullptr;
  std::int32_t mNumPts = 0;

  // False without memory (reported).
  bool Exec();
  void LookMinEdge(CTEdge* s);
  bool Attach2Edge(CTEdge* e);

 private:
  bool AddNewEdge(CTPoint* a, CTPoint* b, CTPoint* apex2, CTPoint* apex3);
  bool AddVerLinks(CTEdge* e);
  bool LookOverEdge(const CTPoint* a, const CTPoint* b) const;

  CTEdge* mOpen = nullptr;
  CThreadGI* mThread;
  std::int32_t mQuadX, mQuadY, mQuadSize;
};

// Orientation of c against the directed line a -> b on the cells.
double CrossTD(const CTPoint* a, const CTPoint* b, const CTPoint* c);
