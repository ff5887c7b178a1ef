// The advancing-front Delaunay joiner of a quad layer's computed points.
#include "renderer/Source/GI/Delaunay.h"

#include <cmath>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/QuadMesh.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/ThreadGI.h"

namespace {

std::int32_t Ix(const CTPoint* p) { return std::int32_t(p->x); }
std::int32_t Iy(const CTPoint* p) { return std::int32_t(p->y); }

// True when g lies on the closed segment a-b, ends included: first the bounding box, then equal
// slopes by cross-multiplication. For a (0,0), b (4,2), g (2,1) both products are -4.
bool TestBetween(const CTPoint* g, const CTPoint* a, const CTPoint* b) {
  const std::int32_t gx = Ix(g), gy = Iy(g), ax = Ix(a), ay = Iy(a), bx = Ix(b), by = Iy(b);
  return std::min(ax, bx) <= gx && gx <= std::max(ax, bx) && std::min(ay, by) <= gy && gy <= std::max(ay, by) &&
         double(ay - by) * (gx - ax) == double(gy - ay) * (ax - bx);
}

struct Circle {
  double cx, cy, r2;
};
// Solves for the centre relative to a from the two half edges; near-collinear points have no
// circle and give false. For (0,0), (4,0), (0,2) the centre is (2,1) and r2 is 5.
bool GetCircle(const CTPoint* a, const CTPoint* b, const CTPoint* c, Circle* out) {
  const double ux = (double(b->x) - a->x) / 2, uy = (double(b->y) - a->y) / 2;
  const double vx = (double(c->x) - a->x) / 2, vy = (double(c->y) - a->y) / 2;
  const double det = ux * vy - uy * vx;
  if (std::abs(det) < 1e-6) return false;
  const double u2 = ux * ux + uy * uy, v2 = vx * vx + vy * vy;
  const double X = (vy * u2 - uy * v2) / det, Y = (ux * v2 - vx * u2) / det;
  *out = Circle{a->x + X, a->y + Y, X * X + Y * Y};
  return true;
}

// A side that already has an apex accepts only that same point. The side value goes on to Set23,
// which picks the apex by its sign.
bool CanSet23(const CTEdge* e, const CTPoint* c, double* side) {
  const double s = CrossTD(e->pt0, e->pt1, c);
  *side = s;
  if (std::abs(s) < 1e-6) return false;
  if (s > 0 && e->apex2 && e->apex2 != c) return false;
  if (s < 0 && e->apex3 && e->apex3 != c) return false;
  return true;
}
void Set23(CTEdge* e, CTPoint* c, double s) { (s > 0 ? e->apex2 : e->apex3) = c; }

// Raw scratch memory with no constructor run, so the caller must assign the whole struct before
// reading it.
template <class T>
T* New(CThreadGI* t) {
  return static_cast<T*>(t->mScratch.Alloc(sizeof(T)));
}

}  // namespace

double CrossTD(const CTPoint* a, const CTPoint* b, const CTPoint* c) {
  // Twice the signed area of the triangle: (0,0), (2,0), (0,2) gives 4. Turning the three points
  // cyclically keeps the sign.
  return double(Ix(b) - Ix(a)) * (Iy(c) - Iy(b)) - double(Ix(c) - Ix(b)) * (Iy(b) - Iy(a));
}

CDelaunay::CDelaunay(CThreadGI* thread, std::int32_t quadX, std::int32_t quadY, std::int32_t quadSize)
    : mThread(thread), mQuadX(quadX), mQuadY(quadY), mQuadSize(quadSize) {}

// Both links are allocated before either is hooked in, so a failure leaves the point lists and the
// front as they were.
bool CDelaunay::AddVerLinks(CTEdge* e) {
  auto* l0 = New<CTLink>(mThread);
  auto* l1 = l0 ? New<CTLink>(mThread) : nullptr;
  if (!l1) return GIMemoryError(-8, 48) != 0;
  *l0 = CTLink{e->pt0->mTLinks, e};
  e->pt0->mTLinks = l0;
  *l1 = CTLink{e->pt1->mTLinks, e};
  e->pt1->mTLinks = l1;
  e->prev = nullptr;
  e->next = mOpen;
  if (mOpen) mOpen->prev = e;
  mOpen = e;
  return true;
}

bool CDelaunay::AddNewEdge(CTPoint* a, CTPoint* b, CTPoint* apex2, CTPoint* apex3) {
  auto* e = New<CTEdge>(mThread);
  if (!e) return GIMemoryError(-8, 48) != 0;
  *e = CTEdge{nullptr, nullptr, a, b, apex2, apex3};
  return AddVerLinks(e);
}

// Finds an edge from a that ends on the way to b: with an edge (0,0)-(1,1), a new one (0,0)-(2,2)
// would run over it. Only a's links are walked, so callers ask in both directions.
bool CDelaunay::LookOverEdge(const CTPoint* a, const CTPoint* b) const {
  for (const CTLink* l = a->mTLinks; l; l = l->next) {
    const CTPoint* g = l->edge->pt0 == a ? l->edge->pt1 : l->edge->pt0;
    if (g != b && TestBetween(g, b, a)) return true;
  }
  return false;
}

// Seeds the front with the closest pair among points that have no edge yet. pt0 stays null when
// fewer than two such points remain.
void CDelaunay::LookMinEdge(CTEdge* s) {
  *s = CTEdge{};
  double best = 0;
  for (std::int32_t i = 0; i < mNumPts; ++i) {
    if (mPts[i]->mTLinks) continue;
    for (std::int32_t j = i + 1; j < mNumPts; ++j) {
      if (mPts[j]->mTLinks) continue;
      const double d = mPts[i]->ScreenDist(*mPts[j]);
      if (!s->pt0 || d < best) {
        s->pt0 = mPts[i];
        s->pt1 = mPts[j];
        best = d;
        // A distance that rounds to 1 ends the search at once, even if a later pair is slightly
        // closer.
        if (std::lround(d) == 1) return;
      }
    }
  }
}

// Looks on each open side of E for a point whose circle through both ends holds no other point,
// then completes that triangle with existing or new edges. New edges join the front.
bool CDelaunay::Attach2Edge(CTEdge* E) {
  if (E->apex2 && E->apex3) return true;
  CTPoint *q = E->pt0, *r = E->pt1;
  for (std::int32_t i = 0; i < mNumPts; ++i) {
    CTPoint* p = mPts[i];
    const double s = CrossTD(q, r, p);
    if (s == 0) continue;
    const bool positive = s > 0;
    if (positive ? E->apex2 : E->apex3) continue;
    Circle c;
    if (!GetCircle(q, r, p, &c)) continue;
    bool empty = true;
    for (std::int32_t k = 0; k < mNumPts && empty; ++k) {
      const CTPoint* t = mPts[k];
      if (t == q || t == r || t == p) continue;
      const double dx = t->x - c.cx, dy = t->y - c.cy;
      // Points exactly on the circle do not count as inside, so among the corners of a square the
      // first in mPts order that passes the other tests is taken.
      if (dx * dx + dy * dy - c.r2 < 0) empty = false;
    }
    if (!empty) continue;
    CTEdge* e1 = q->LookTEdge(p);
    CTEdge* e2 = r->LookTEdge(p);
    if (!e1 && (LookOverEdge(q, p) || LookOverEdge(p, q))) continue;
    if (!e2 && (LookOverEdge(r, p) || LookOverEdge(p, r))) continue;
    double s1 = 0, s2 = 0;
    // These checks come before anything is written, so a rejected candidate changes no edge.
    if (e1 && !CanSet23(e1, r, &s1)) continue;
    if (e2 && !CanSet23(e2, q, &s2)) continue;
    (positive ? E->apex2 : E->apex3) = p;
    if (e1)
      Set23(e1, r, s1);
    else if (CrossTD(p, q, r) > 0 ? !AddNewEdge(p, q, r, nullptr) : !AddNewEdge(p, q, nullptr, r))
      return false;
    // r, p, q is a cyclic turn of q, r, p, so the side already known for E holds here too.
    if (e2)
      Set23(e2, q, s2);
    else if (positive ? !AddNewEdge(r, p, q, nullptr) : !AddNewEdge(r, p, nullptr, q))
      return false;
    if (E->apex2 && E->apex3) return true;
  }
  return true;
}

// Empties the front, then seeds a new one from points still without edges, until no pair is left.
// Each seed links two points, so the loop ends.
bool CDelaunay::Exec() {
  CTEdge* closed = nullptr;
  for (;;) {
    while (mOpen) {
      // The edge leaves the front before it is worked on, because Attach2Edge pushes new edges
      // onto the head of mOpen.
      CTEdge* e = mOpen;
      mOpen = e->next;
      if (mOpen) mOpen->prev = nullptr;
      e->prev = nullptr;
      e->next = closed;
      closed = e;
      Attach2Edge(e);
    }
    auto* s = New<CTEdge>(mThread);
    if (!s) return GIMemoryError(-8, 48) != 0;
    LookMinEdge(s);
    if (!s->pt0) break;
    if (!AddVerLinks(s)) return false;
  }
  // Output waits until the front is done, since a closed edge can still gain an apex from a later
  // triangle.
  for (CTEdge* e = closed; e; e = e->next) {
    CREdge* out = mThread->mEdges.Alloc();
    if (!out) return GIMemoryError(-8, 88) != 0;
    out->Init(e);
  }
  return true;
}
