// The mesh records' geometry, links, the diagonal flip, the packing of the
// edge array and the list of the mesh's triangles.
#include "renderer/Source/GI/QuadMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/Delaunay.h"
#include "renderer/Source/GI/OcTree.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/services/memory/TVector.h"

// Keeps a triangle mesh as edges, each with two end points and up to two apexes, one for each
// triangle beside it. A point reaches its edges through a chain whose head lies in the bytes of
// its octagon field, so that field cannot hold anything else while the mesh is in use. MakeNewEdge
// chains an edge at both ends, Flip uses the chains to repair the surrounding edges, and
// CollectTriangles reads the triangles off the apexes. PointBefore supplies the order for edge
// ends, for sorting and for finding duplicates.
CRLink* LinksOf(const CRPoint* p) {
  static_assert(sizeof(CRLink*) == sizeof(p->octagon));
  CRLink* head;
  std::memcpy(&head, &p->octagon, sizeof head);
  return head;
}
void SetLinks(CRPoint* p, CRLink* head) { std::memcpy(&p->octagon, &head, sizeof head); }

bool PointBefore(const CSPoint& a, const CSPoint& b) {
  if (a.y != b.y) return a.y < b.y;
  if (a.x != b.x) return a.x < b.x;
  if (a.mRPoint == b.mRPoint) return false;
  const CBufferGI& g = theBufferGI;
  // Points of one cell are ordered by their place in the cell's list. The checks come first
  // because the coordinates may lie outside the buffer or the line may be absent.
  if (a.y >= 0 && std::uint32_t(a.y) < g.mLines.Count() && g.mLines[std::uint32_t(a.y)] && a.x >= 0 &&
      a.x < g.mNumCols)
    for (const CAPoint* p = g.mLines[std::uint32_t(a.y)][a.x]; IsPointLink(p); p = p->link) {
      if (p == a.mRPoint) return true;
      if (p == b.mRPoint) return false;
    }
  const double* pa = a.mRPoint ? a.mRPoint->position : nullptr;
  const double* pb = b.mRPoint ? b.mRPoint->position : nullptr;
  // An empty point goes before a real one. Two points with equal positions are not before each
  // other, so they count as equivalent.
  if (!pa || !pb) return !pa && pb;
  return std::lexicographical_compare(pa, pa + 3, pb, pb + 3);
}

void CSPoint::Init(const CTPoint* t) {
  if (!t) {
    *this = CSPoint{};
    return;
  }
  Init(std::int32_t(t->x), std::int32_t(t->y), t->mRPoint);
}

double CSPoint::Angle(const CSPoint& o) const {
  const double a = std::atan2(double(y - o.y), double(x - o.x));
  // Moves the result into the range from 0 to 2 pi: a point straight above o in the grid, at (0,
  // -1) from it, gives 3/2 pi instead of -1/2 pi.
  return a < 0 ? a + 2 * std::numbers::pi : a;
}
std::int32_t CSPoint::MaxDelta(const CSPoint& o) const { return std::max(DeltaX(o), DeltaY(o)); }
std::int32_t CSPoint::DeltaX(const CSPoint& o) const { return std::abs(x - o.x); }
std::int32_t CSPoint::DeltaY(const CSPoint& o) const { return std::abs(y - o.y); }
double CSPoint::Distance2(const CSPoint& o) const {
  const double dx = x - o.x, dy = y - o.y;
  // This is the distance itself, not its square: differences of 3 and 4 give 5.
  return std::sqrt(dx * dx + dy * dy);
}

double CSPoint::Distance2(const CREdge& e, double* t) const {
  const double Dx = e.sp1.x - e.sp0.x, Dy = e.sp1.y - e.sp0.y;
  const double g = double(e.sp0.x - x) * Dx + double(e.sp0.y - y) * Dy;
  const double h = Dx * double(e.sp1.x - x) + Dy * double(e.sp1.y - y);
  // Equal signs mean that the foot of the perpendicular lies beyond an end; the answer is then -1
  // and t stays unwritten.
  if (g * h > 0) return -1;
  // The weight belongs to sp0. For an edge from (0, 0) to (4, 0) and the point (1, 2), g is -4 and
  // h is 12, so w is 0.75, the foot is (1, 0) and the distance 2. g equals h only for an edge
  // without length, which is measured from sp0.
  const double w = g == h ? 1 : std::abs(h / (g - h));
  if (t) *t = w;
  const double fx = w * e.sp0.x + (1 - w) * e.sp1.x - x, fy = w * e.sp0.y + (1 - w) * e.sp1.y - y;
  return std::sqrt(fx * fx + fy * fy);
}

float CSPoint::Dot(const CSPoint& a, const CSPoint& b) const {
  const float ax = float(a.x - x), ay = float(a.y - y), bx = float(b.x - x), by = float(b.y - y);
  const float l = std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
  // The cosine of the angle at this point between a and b, or 0 when either coincides with it.
  return l > 0 ? (ax * bx + ay * by) / l : 0;
}

std::int32_t CSPoint::Cross(const CSPoint& a, const CSPoint& b) const {
  return (a.x - x) * (b.y - y) - (a.y - y) * (b.x - x);
}

CRLink* CSPoint::LookRLink(const CSPoint& o) const {
  if (!mRPoint) return nullptr;
  for (CRLink* l = LinksOf(mRPoint); l; l = l->next)
    if (l->mREdge->Has01(o.mRPoint)) return l;
  return nullptr;
}

CREdge* CSPoint::LookREdge(const CSPoint& o) const {
  CRLink* l = LookRLink(o);
  return l ? l->mREdge : nullptr;
}

bool CSPoint::HasOverEdge(const CSPoint& o) const {
  if (!mRPoint || !o.mRPoint) return false;
  const std::int32_t x0 = std::min(x, o.x), x1 = std::max(x, o.x), y0 = std::min(y, o.y), y1 = std::max(y, o.y);
  // An edge is in the way when it is collinear with the segment and its far end lies in the
  // segment's box. For a segment from (0, 0) to (4, 4), an edge from (0, 0) to (2, 2) counts and
  // one to (2, 1) does not. An edge that runs on past the other end is not reported.
  auto along = [&](const CSPoint& from, const CSPoint& q) {
    return q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1 &&
           std::int64_t(x - o.x) * (from.y - q.y) == std::int64_t(y - o.y) * (from.x - q.x);
  };
  for (CRLink* l = LinksOf(mRPoint); l; l = l->next)
    if (along(*this, l->mREdge->Other01(*this))) return true;
  for (CRLink* l = LinksOf(o.mRPoint); l; l = l->next)
    if (along(o, l->mREdge->Other01(o))) return true;
  return false;
}

bool CREdge::CanAdd23(const CSPoint& sp) const {
  if (!sp2.IsEmpty() && !sp3.IsEmpty()) return false;
  if (sp2.IsEmpty() && sp3.IsEmpty()) return true;
  const CSPoint& A = Closed23();
  const std::int64_t Dx = sp1.x - sp0.x, Dy = sp1.y - sp0.y;
  const std::int64_t cA = Dx * (A.y - sp0.y) - Dy * (A.x - sp0.x);
  const std::int64_t cS = Dx * (sp.y - sp0.y) - Dy * (sp.x - sp0.x);
  // The new apex must lie strictly across the line from the present one. For the edge (0, 0) to
  // (4, 0) with apex (1, 2), cA is 8; (1, -1) gives -4 and is accepted, while a point on the line
  // gives 0 and is refused.
  return (cA > 0 && cS < 0) || (cA < 0 && cS > 0);
}

bool CREdge::AddRLink(const CSPoint& sp, CScratchGI* allocator) {
  auto* l = static_cast<CRLink*>(allocator->Alloc(sizeof(CRLink)));
  if (!l) return false;
  l->mREdge = this;
  // The point must not be null here, as its chain head is read and written.
  l->next = LinksOf(sp.mRPoint);
  SetLinks(sp.mRPoint, l);
  return true;
}

void CREdge::Init(const CTEdge* e) {
  flags = 0;
  mid = CSPoint{};
  if (!e) {
    sp0 = sp1 = sp2 = sp3 = CSPoint{};
    return;
  }
  CSPoint a, b;
  a.Init(e->pt0);
  b.Init(e->pt1);
  const bool inOrder = !PointBefore(b, a);
  sp0 = inOrder ? a : b;
  sp1 = inOrder ? b : a;
  // When the ends change places the apexes do too, so each keeps its side relative to the
  // direction from sp0 to sp1.
  sp2.Init(inOrder ? e->apex2 : e->apex3);
  sp3.Init(inOrder ? e->apex3 : e->apex2);
}

void CREdge::GetBox(float box[6], std::int32_t s) const {
  const float dx = float(sp1.x - sp0.x), dy = float(sp1.y - sp0.y);
  const float L = std::sqrt(dx * dx + dy * dy);
  // This is the edge's normal with length s. An edge from (0, 0) to (4, 0) with s = 2 gives (0,
  // 2), so the box spans 0 to 4 by -2 to 2 and is not lengthened beyond the ends.
  const float nx = L > 0 ? float(sp0.y - sp1.y) * float(s) / L : 0, ny = L > 0 ? float(sp1.x - sp0.x) * float(s) / L : 0;
  const float xs[4] = {sp0.x - nx, sp0.x + nx, sp1.x - nx, sp1.x + nx};
  const float ys[4] = {sp0.y - ny, sp0.y + ny, sp1.y - ny, sp1.y + ny};
  box[0] = *std::min_element(xs, xs + 4);
  box[1] = *std::min_element(ys, ys + 4);
  box[3] = *std::max_element(xs, xs + 4);
  box[4] = *std::max_element(ys, ys + 4);
  box[2] = box[5] = 0;
}

namespace {
std::int32_t gSearchSize = 1;
}  // namespace

// The size is shared by both COctBox versions of GetBox, so it has to be set before boxes are
// made; those made before and after a change differ in width. It is at least 1.
void SetMeshSearchSize(std::int32_t quadSize) { gSearchSize = std::max(quadSize, 1); }

void CSPoint::GetBox(COctBox* box) const {
  const float h = 0.565f * float(gSearchSize);
  *box = COctBox{{float(x) - h, float(y) - h, 0}, {float(x) + h, float(y) + h, 0}};
}

void CREdge::GetBox(COctBox* box) const {
  float b[6];
  GetBox(b, gSearchSize);
  *box = COctBox{{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
}

bool EdgeLess(const CREdge& a, const CREdge& b, std::int32_t q) {
  auto keys = [q](const CREdge& e) {
    const std::int32_t x0 = std::min(e.sp0.x, e.sp1.x), y0 = std::min(e.sp0.y, e.sp1.y);
    const std::int32_t x1 = std::max(e.sp0.x, e.sp1.x), y1 = std::max(e.sp0.y, e.sp1.y);
    // Edges are sorted by tile of side q first, which keeps close ones together: with q = 4, lower
    // corner (3, 9) in tile (0, 2) goes before (5, 0) in tile (1, 0). The two diagonals of one
    // square compare as equal. q must not be 0.
    return std::array<std::int32_t, 6>{x0 / q, y0 / q, x0, y0, x1, y1};
  };
  return keys(a) < keys(b);
}

void ReplaceApex(const CSPoint& a, const CSPoint& b, const CRPoint* old, const CSPoint& replacement) {
  CREdge* e = a.LookREdge(b);
  // Nothing happens when a and b share no edge, or when neither apex is the old point.
  if (!e) return;
  if (e->sp2.mRPoint == old)
    e->sp2 = replacement;
  else if (e->sp3.mRPoint == old)
    e->sp3 = replacement;
}

namespace {

struct Dir {
  double x, y;
};
Dir Unit(const CSPoint& a, const CSPoint& b) {
  Dir d{double(b.x - a.x), -double(b.y - a.y)};
  const double l = std::sqrt(d.x * d.x + d.y * d.y);
  // The coordinates are whole numbers, so only a vector of length 0 stays unscaled.
  if (l >= 1e-6) d.x /= l, d.y /= l;
  return d;
}
double Z(const Dir& a, const Dir& b) { return a.x * b.y - a.y * b.x; }
double AngleDeg(const Dir& a, const Dir& b) {
  // The inner angle at a corner that a enters and b leaves, hence the minus: going straight on
  // gives 180 degrees. The clamp keeps rounding from pushing acos out of its range.
  return std::acos(std::clamp(-(a.x * b.x + a.y * b.y), -1.0, 1.0)) * 180 / std::numbers::pi;
}

}  // namespace

bool CREdge::Flip() {
  if (sp0.IsEmpty() || sp1.IsEmpty() || sp2.IsEmpty() || sp3.IsEmpty()) return false;
  // The other diagonal exists already, and a flip would make it twice.
  if (sp2.LookREdge(sp3)) return false;
  const Dir u1 = Unit(sp0, sp2), u2 = Unit(sp2, sp1), u3 = Unit(sp1, sp3), u4 = Unit(sp3, sp0);
  const double z41 = Z(u4, u1);
  // The outline runs sp0, sp2, sp1, sp3. A corner that turns against the others makes it concave,
  // and the new diagonal would leave it.
  if (z41 * Z(u1, u2) < 0 || z41 * Z(u2, u3) < 0 || z41 * Z(u3, u4) < 0) return false;
  const double a0 = AngleDeg(u4, u1);
  if (a0 > 179.99) return false;
  const double sum = a0 + AngleDeg(u2, u3);
  // The Delaunay test, read from the angles at the ends of the present diagonal: above 180 degrees
  // together, the diagonal is already the better one. At about 180, as in a square with 90 + 90,
  // the join weights decide, and the margin of 0.01 keeps the edge from flipping back and forth.
  if (sum > 180.01) return false;
  if (sum > 179.99 && !(JoinWeight(sp2.mRPoint, sp3.mRPoint) - JoinWeight(sp0.mRPoint, sp1.mRPoint) > 0.01))
    return false;
  const CSPoint o0 = sp0, o1 = sp1, o2 = sp2, o3 = sp3;
  // Each outer edge loses the triangle that had the old diagonal as a side. The edge from o0 to o2
  // had apex o1 and now has o3.
  ReplaceApex(o0, o2, o1.mRPoint, o3);
  ReplaceApex(o0, o3, o1.mRPoint, o2);
  ReplaceApex(o1, o2, o0.mRPoint, o3);
  ReplaceApex(o1, o3, o0.mRPoint, o2);
  // The two link records move to the new ends, so a flip needs no memory.
  CRLink* l0 = RemRLink(o0.mRPoint, this);
  CRLink* l1 = RemRLink(o1.mRPoint, this);
  sp0 = o2, sp1 = o3, sp2 = o1, sp3 = o0;
  if (l0) {
    l0->next = LinksOf(sp0.mRPoint);
    SetLinks(sp0.mRPoint, l0);
  }
  if (l1) {
    l1->next = LinksOf(sp1.mRPoint);
    SetLinks(sp1.mRPoint, l1);
  }
  SetFlag(1);
  return true;
}

CRLink* RemRLink(CRPoint* p, const CREdge* e) {
  if (!p) return nullptr;
  CRLink* previous = nullptr;
  for (CRLink* l = LinksOf(p); l; previous = l, l = l->next)
    if (l->mREdge == e) {
      if (previous)
        previous->next = l->next;
      else
        SetLinks(p, l->next);
      // The record goes to the caller for reuse, with its next still pointing into the old chain.
      return l;
    }
  return nullptr;
}

CREdge* MakeNewEdge(const CSPoint& a, const CSPoint& b, const CSPoint& c, const CSPoint& d, CChunkArray<CREdge>* edges,
                    CScratchGI* allocator) {
  CREdge* e = edges->Alloc();
  if (!e) return nullptr;
  const bool inOrder = !PointBefore(b, a);
  e->sp0 = inOrder ? a : b;
  e->sp1 = inOrder ? b : a;
  e->sp2 = c;
  e->sp3 = d;
  if (!e->AddRLink(a, allocator) || !e->AddRLink(b, allocator)) return nullptr;
  return e;
}

void PackEdges(CChunkArray<CREdge>* edges) {
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < edges->Count(); ++i)
    if (!edges->At(i).IsDeleted()) {
      // Kept edges slide down over deleted ones in their old order. Links and triangles that point
      // at edge records do not follow, so triangles should be collected after packing.
      if (kept != i) edges->At(kept) = edges->At(i);
      ++kept;
    }
  edges->SetCount(kept);
  // Rounded up, so a partly filled last chunk stays, and no edges leave no chunks.
  const std::int32_t chunks = std::int32_t((kept + CChunkArray<CREdge>::kPerChunk - 1) / CChunkArray<CREdge>::kPerChunk);
  if (chunks < edges->ChunkCount()) edges->ResizeTable(chunks);
}

namespace {

bool TriangleLess(const CRTriangle& a, const CRTriangle& b) {
  for (int k = 0; k < 3; ++k)
    if (a.p[k]->mRPoint != b.p[k]->mRPoint) return PointBefore(*a.p[k], *b.p[k]);
  return false;
}
bool SameTriangle(const CRTriangle& a, const CRTriangle& b) { return !TriangleLess(a, b) && !TriangleLess(b, a); }

}  // namespace

bool CollectTriangles(CChunkArray<CREdge>* edges, CChunkArray<CRTriangle>* triangles) {
  // Every triangle comes from each of its edges: sorted in one block (the
  // chunks' indexing costs a division a step), each is kept once.
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < edges->Count(); ++i) {
    const CREdge& e = edges->At(i);
    if (!e.IsDeleted()) n += std::uint32_t(!e.sp2.IsEmpty()) + std::uint32_t(!e.sp3.IsEmpty());
  }
  TVector<CRTriangle> all;
  // The count is exact, so the appends below stay within this capacity.
  if (!all.SetCapacity(n)) return false;
  for (std::uint32_t i = 0; i < edges->Count(); ++i) {
    const CREdge& e = edges->At(i);
    if (e.IsDeleted()) continue;
    for (const CSPoint* apex : {&e.sp2, &e.sp3}) {
      if (apex->IsEmpty()) continue;
      // The corners are pointers into the edge records, so the edges must stay in place as long as
      // the triangles are used.
      CRTriangle t{{&e.sp0, &e.sp1, apex}};
      // With sorted corners, the copies found from different edges come out the same and lie side
      // by side after the sort.
      std::sort(t.p, t.p + 3, [](const CSPoint* a, const CSPoint* b) { return PointBefore(*a, *b); });
      all.Append(t);
    }
  }
  std::sort(all.begin(), all.end(), TriangleLess);
  for (std::uint32_t i = 0; i < all.Count(); ++i) {
    if (i > 0 && SameTriangle(all[i - 1], all[i])) continue;
    CRTriangle* t = triangles->Alloc();
    if (!t) return false;
    *t = all[i];
  }
  return true;
}

int CompLinkAngle(const void* a, const void* b) {
  // Each element is a pointer to a record, and the record must begin with the float that is
  // compared.
  const float fa = **static_cast<const float* const*>(a), fb = **static_cast<const float* const*>(b);
  return fa < fb ? -1 : fa > fb ? 1 : 0;
}

int CompEdgePoints(const void* a, const void* b) {
  const CREdge* ea = *static_cast<const CREdge* const*>(a);
  const CREdge* eb = *static_cast<const CREdge* const*>(b);
  // Ends are matched by point identity, so 0 is returned only for two edges with the same sp0 and
  // the same sp1.
  if (ea->sp0.mRPoint != eb->sp0.mRPoint) return PointBefore(ea->sp0, eb->sp0) ? -1 : 1;
  if (ea->sp1.mRPoint != eb->sp1.mRPoint) return PointBefore(ea->sp1, eb->sp1) ? -1 : 1;
  return 0;
}
