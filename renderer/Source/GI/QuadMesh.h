#pragma once
// The screen-space triangle mesh of a slab's computed points: a point as the
// mesh sees it (CSPoint), the edge with the apexes of the triangles on its
// two sides (CREdge) and a point's links to its edges (CRLink).  Edges live
// in chunk arrays and links in a thread's scratch blocks, so nothing of the
// mesh is freed one by one.
#include <cstdint>

#include "renderer/services/memory/ChunkArray.h"

struct CRPoint;
struct CTPoint;
struct CREdge;
struct CScratchGI;
struct COctBox;

// The half-size of the boxes mesh points and edges are filed under in an
// octree: the quad size of the slab being extrapolated.
void SetMeshSearchSize(std::int32_t quadSize);

struct CRLink {
  CRLink* next;
  CREdge* mREdge;
};

// The head of a point's link list lives in its octagon slot while a mesh
// exists; the slot is copied, never written through another pointer type.
CRLink* LinksOf(const CRPoint* p);
void SetLinks(CRPoint* p, CRLink* head);

struct CSPoint {
  CRPoint* mRPoint = nullptr;
  std::int32_t x = -1, y = -1;

  void Init(std::int32_t px, std::int32_t py, CRPoint* p) { x = px, y = py, mRPoint = p; }
  void Init(const CTPoint* t);
  bool IsEmpty() const { return mRPoint == nullptr; }
  bool operator==(const CSPoint& o) const { return mRPoint == o.mRPoint; }
  bool At(std::int32_t px, std::int32_t py) const { return x == px && y == py; }
  // Direction from o to this point in [0, 2 pi).
  double Angle(const CSPoint& o) const;
  std::int32_t MaxDelta(const CSPoint& o) const;
  std::int32_t DeltaX(const CSPoint& o) const;
  std::int32_t DeltaY(const CSPoint& o) const;
  double Distance2(const CSPoint& o) const;
  // Distance to the edge's segment, with the weight of sp0 at the foot in
  // *t; -1 (t untouched) when the foot lies outside the segment.
  double Distance2(const CREdge& e, double* t) const;
  float Dot(const CSPoint& a, const CSPoint& b) const;
  std::int32_t Cross(const CSPoint& a, const CSPoint& b) const;
  CRLink* LookRLink(const CSPoint& o) const;
  CREdge* LookREdge(const CSPoint& o) const;
  // Whether an edge from this point or from o already runs along the
  // segment between them.
  bool HasOverEdge(const CSPoint& o) const;
  // The square of 0.565 search sizes around the cell.
  void GetBox(COctBox* box) const;
};

// The mesh's order of points, which no address decides, so that a slab's
// mesh comes out alike wherever its points were allocated: by row, column,
// then place in the cell's list (points outside the grid by position).
bool PointBefore(const CSPoint& a, const CSPoint& b);

struct CTEdge;

struct CREdge {
  CSPoint sp0, sp1;  // ends, sp0 first in the point order when made
  CSPoint sp2, sp3;  // apexes of the triangles on the two sides
  CSPoint mid;       // where a refinement splits the edge
  std::int32_t flags = 0;

  bool Has01(const CRPoint* p) const { return sp0.mRPoint == p || sp1.mRPoint == p; }
  bool Has23(const CRPoint* p) const { return sp2.mRPoint == p || sp3.mRPoint == p; }
  const CSPoint& Other01(const CSPoint& sp) const { return sp0.mRPoint == sp.mRPoint ? sp1 : sp0; }
  CSPoint& Opened23() { return sp2.IsEmpty() ? sp2 : sp3; }
  CSPoint& Closed23() { return !sp2.IsEmpty() ? sp2 : sp3; }
  const CSPoint& Closed23() const { return !sp2.IsEmpty() ? sp2 : sp3; }
  bool IsOpened() const { return sp2.IsEmpty() || sp3.IsEmpty(); }
  bool IsIsolated() const { return sp2.IsEmpty() && sp3.IsEmpty(); }
  bool IsDeleted() const { return sp0.IsEmpty() || sp1.IsEmpty(); }
  void SetDeleted() { sp0.mRPoint = sp1.mRPoint = nullptr; }
  bool GetFlag(std::int32_t m) const { return (flags & m) == m; }
  void SetFlag(std::int32_t m) { flags |= m; }
  void ClrFlag(std::int32_t m) { flags &= ~m; }
  bool IsOnQuadRow(std::int32_t q) const { return sp0.y == sp1.y && sp0.y % q == 0; }
  bool IsOnQuadColumn(std::int32_t q) const { return sp0.x == sp1.x && sp0.x % q == 0; }
  bool IsQuadLineXY(std::int32_t q) const { return IsOnQuadRow(q) || IsOnQuadColumn(q); }
  // Whether sp may become the missing apex: strictly on the other side of
  // the line than the apex already set.
  bool CanAdd23(const CSPoint& sp) const;
  // Fills the empty apex from the duplicate edge sec.
  void Combine(const CREdge& sec) { Opened23() = sec.Closed23(); }
  bool AddRLink(const CSPoint& sp, CScratchGI* allocator);
  // From an edge of the Delaunay joiner (null: all points empty).
  void Init(const CTEdge* e);
  // Box of the band one quad size wide around the edge (x0, y0, z0, x1,
  // y1, z1).
  void GetBox(float box[6], std::int32_t quadSize) const;
  // GetBox with the search size.
  void GetBox(COctBox* box) const;
  // Turns the diagonal of the quadrilateral sp0 sp2 sp1 sp3 when the
  // Delaunay angle test asks for it.
  bool Flip();
};

// Edges of one quad block come together.
bool EdgeLess(const CREdge& a, const CREdge& b, std::int32_t quadSize);

CRLink* RemRLink(CRPoint* p, const CREdge* e);
// The apex slot of the edge a-b (found through a's links) that holds the
// old point gets the replacement.
void ReplaceApex(const CSPoint& a, const CSPoint& b, const CRPoint* old, const CSPoint& replacement);
CREdge* MakeNewEdge(const CSPoint& a, const CSPoint& b, const CSPoint& c, const CSPoint& d,
                    CChunkArray<CREdge>* edges, CScratchGI* allocator);
// Removes the deleted edges; only while no links exist.
void PackEdges(CChunkArray<CREdge>* edges);

struct CRTriangle {
  const CSPoint* p[3];
};
// Every triangle of the mesh once; false without memory.
bool CollectTriangles(CChunkArray<CREdge>* edges, CChunkArray<CRTriangle>* triangles);

// Orders record pointers by the float in their first four bytes.
int CompLinkAngle(const void* a, const void* b);
// Orders edge pointers by sp0's point, then sp1's (any fixed order groups
// the copies of an edge).
int CompEdgePoints(const void* a, const void* b);
