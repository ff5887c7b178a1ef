// The stack of edges and the operations that close and flip the mesh.
#include "renderer/Source/GI/MeshClosing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/services/errors/UError.h"

// Keeps the worklist of mesh edges and runs the local operations that feed on it: filling gaps
// around a point, giving lone edges a triangle, flipping, and cutting flat border triangles. An
// operation pops an edge, changes the mesh around it, and some push the edges that the change
// affects, so work spreads until the list is empty. Cells come from the free list first and then
// from the scratch allocator, whose failure travels up as null, false or a negative count. Points
// carry a visited flag that keeps gap filling from repeating a point until a new edge touches it.
CFlipper::Cell* CFlipper::Take() {
  if (mFree) {
    Cell* c = mFree;
    mFree = c->next;
    return c;
  }
  return static_cast<Cell*>(mSource->Alloc(sizeof(Cell)));
}

bool CFlipper::Push(CREdge* e) {
  Cell* c = Take();
  if (!c) return false;
  c->edge = e;
  if (mQueue) {
    c->next = nullptr;
    (mBottom ? mBottom->next : mTop) = c;
    mBottom = c;
    return true;
  }
  c->next = mTop;
  mTop = c;
  return true;
}

CREdge* CFlipper::Pop() {
  if (!mTop) return nullptr;
  Cell* c = mTop;
  mTop = c->next;
  // Without this reset the next queue push would link behind a cell that is already on the free
  // list.
  if (!mTop) mBottom = nullptr;
  c->next = mFree;
  mFree = c;
  return c->edge;
}

void CFlipper::TakeOver(CFlipper* other) {
  // Whatever this one still held goes to its free list.
  while (mTop) Pop();
  mTop = std::exchange(other->mTop, nullptr);
  mBottom = std::exchange(other->mBottom, nullptr);
  // The free lists change places, so other gets the cells popped here and neither list is lost.
  std::swap(mFree, other->mFree);
}

// The link's memory is reused as a stack cell, which overwrites its next pointer. It must
// therefore be out of its point's list already.
void CFlipper::Recycle(CRLink* l) {
  if (!l) return;
  auto* c = reinterpret_cast<Cell*>(l);
  c->edge = nullptr;
  c->next = mFree;
  mFree = c;
}

bool CFlipper::PushEdge(CREdge* e) {
  // An abort counts as success, so callers drain what is left instead of reporting a lack of
  // memory.
  if (!e || UEAborted()) return true;
  return Push(e);
}

bool CFlipper::PushOpened(CREdge* e) {
  if (!e || !IsOpenComplete(*e)) return true;
  return PushEdge(e);
}

bool CFlipper::Push2Flip(CREdge* e) {
  if (!e || e->IsDeleted() || e->IsOpened() || e->GetFlag(1) || UEAborted()) return true;
  return Push(e);
}

std::int32_t ExecFlip(CFlipper* stack) {
  std::int32_t flips = 0;
  while (!stack->Empty()) {
    CREdge* e = stack->Pop();
    if (!e || !e->Flip()) continue;
    // A flip changes the triangles of the four edges around it, so each gets another test. A
    // lookup that finds nothing is null, which Push2Flip accepts.
    CREdge* around[4] = {e->sp0.LookREdge(e->sp2), e->sp0.LookREdge(e->sp3), e->sp1.LookREdge(e->sp2),
                         e->sp1.LookREdge(e->sp3)};
    for (CREdge* a : around)
      if (!stack->Push2Flip(a)) return -1;
    ++flips;
  }
  return flips;
}

std::int32_t CombineOpened(CChunkArray<CREdge>* edges, std::int32_t quadSize, CFlipper* stack, CScratchGI* allocator) {
  CREdge* e = stack->Pop();
  if (!e || !IsOpenComplete(*e)) return 0;
  const CSPoint first = e->sp0, second = e->sp1;
  std::int32_t r1 = 0;
  if (!(first.mRPoint->flags & kPointMeshVisited)) {
    r1 = CombineEdges(first, edges, quadSize, stack, allocator);
    if (r1 < 0) return r1;
  }
  // Read after the first call, because an edge made there clears the flag on its ends, and this
  // point may be one of them.
  if (second.mRPoint->flags & kPointMeshVisited) return r1;
  const std::int32_t r2 = CombineEdges(second, edges, quadSize, stack, allocator);
  return r2 < 0 ? r2 : r1 + r2;
}

namespace {

constexpr std::uint32_t kMaxSortedLinks = 512;

// Whether both ends of a border edge have one layer toward the cell on the
// side of `toward`; an edge off the quad lines passes.
bool BorderLayersAgree(const CREdge& e, const CSPoint& toward, std::int32_t q) {
  std::int32_t cx = 0, cy = 0;
  if (e.IsOnQuadRow(q)) {
    const std::int32_t y = e.sp0.y;
    // Integer division finds the cell that holds the edge: with q 8, an edge from x 8 to 16 gives
    // column 8. The row is the one above or below the line, whichever holds `toward`.
    cx = q * (std::min(e.sp0.x, e.sp1.x) / q);
    cy = toward.y < y ? y - q : y;
  } else if (e.IsOnQuadColumn(q)) {
    const std::int32_t x = e.sp0.x;
    cx = toward.x < x ? x - q : x;
    cy = q * (std::min(e.sp0.y, e.sp1.y) / q);
  } else {
    return true;
  }
  GICellTest a, b;
  a.Init(e.sp0.x, e.sp0.y, cx, cy, q);
  b.Init(e.sp1.x, e.sp1.y, cx, cy, q);
  return a.GetLayer(e.sp0.mRPoint) == b.GetLayer(e.sp1.mRPoint);
}

struct SortedLink {
  float angle;
  CRLink* link;
};

}  // namespace

std::int32_t CombineEdges(const CSPoint& c, CChunkArray<CREdge>* edges, std::int32_t q, CFlipper* stack,
                          CScratchGI* allocator) {
  c.mRPoint->flags |= kPointMeshVisited;
  SortedLink sorted[kMaxSortedLinks];
  std::uint32_t n = 0;
  CRLink* rest = LinksOf(c.mRPoint);
  for (; rest && n < kMaxSortedLinks; rest = rest->next)
    sorted[n++] = {float(rest->mREdge->Other01(c).Angle(c)), rest};
  if (n < 2) return 0;
  // Equal angles keep their list order, so the result never depends on the
  // sort's choice among them.
  std::stable_sort(sorted, sorted + n, [](const SortedLink& a, const SortedLink& b) { return a.angle < b.angle; });
  for (std::uint32_t i = 0; i + 1 < n; ++i) sorted[i].link->next = sorted[i + 1].link;
  // Links beyond the sorted ones stay attached behind them, so the point loses none.
  sorted[n - 1].link->next = rest;
  SetLinks(c.mRPoint, sorted[0].link);

  constexpr double kMaxTurn = 120.0 * std::numbers::pi / 180.0;
  std::int32_t made = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    CREdge* e1 = sorted[i].link->mREdge;
    // The last edge is paired with the first, which closes the circle around c.
    CREdge* e2 = sorted[(i + 1) % n].link->mREdge;
    if (!e1->IsOpened() || !e2->IsOpened()) continue;
    const CSPoint a = e1->Other01(c), b = e2->Other01(c);
    if (!BorderLayersAgree(*e1, b, q) || !BorderLayersAgree(*e2, a, q)) continue;
    // Three points on one line span no triangle. The products are taken in 64 bits so that they
    // cannot overflow.
    if (std::int64_t(a.x - c.x) * (b.y - c.y) - std::int64_t(a.y - c.y) * (b.x - c.x) == 0) continue;
    if (std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) > 2 * q) continue;
    if (a.LookREdge(b)) continue;
    if (!e1->CanAdd23(b) || !e2->CanAdd23(a)) continue;
    if (JoinWeight(a.mRPoint, b.mRPoint) < 0.5) continue;
    double turn = b.Angle(c) - a.Angle(c);
    // A pair across the start of the circle gives a negative difference: -330 degrees becomes 30.
    if (turn < 0) turn += 2 * std::numbers::pi;
    if (turn > kMaxTurn) continue;
    if (a.HasOverEdge(b)) continue;
    CREdge* e = MakeNewEdge(a, b, c, CSPoint{}, edges, allocator);
    if (!e) return -1;
    e->SetFlag(4);
    ++made;
    stack->PushEdge(e);  // a cell that cannot be had leaves it unpushed
    // Both ends have a new open edge, so their gaps must be examined again.
    a.mRPoint->flags &= ~kPointMeshVisited;
    b.mRPoint->flags &= ~kPointMeshVisited;
    // The new triangle takes the open side of both edges. The next pair sees this through IsOpened
    // and does not fill the same side twice.
    e1->Opened23() = b;
    e2->Opened23() = a;
  }
  return made;
}

// Looks around one end, then the other, for the open edge at the smallest angle to the isolated
// one. The first end with a partner within 120 degrees (cosine -0.5) supplies the triangle; if
// neither has one, the edge stays isolated.
bool CombineIsolated(CChunkArray<CREdge>* edges, CFlipper* stack, CScratchGI* allocator) {
  CREdge* q = stack->Pop();
  if (!q || q->IsDeleted() || !q->IsIsolated()) return true;
  for (int side = 0; side < 2; ++side) {
    const CSPoint r = side == 0 ? q->sp0 : q->sp1, s = side == 0 ? q->sp1 : q->sp0;
    CREdge* best = nullptr;
    float bestCosine = -1;
    for (CRLink* l = LinksOf(r.mRPoint); l; l = l->next) {
      CREdge* e = l->mREdge;
      if (e == q || !e->IsOpened() || e->IsDeleted()) continue;
      const CSPoint& p = e->Other01(r);
      if (s.HasOverEdge(p) || JoinWeight(r.mRPoint, p.mRPoint) < 0.5) continue;
      const float cosine = r.Dot(s, p);
      // A cosine near 1 means that both edges leave r in almost the same direction, which would
      // give a sliver.
      if (std::abs(1 - cosine) < 0.001f) continue;
      if ((!best || cosine > bestCosine) && e->CanAdd23(s)) best = e, bestCosine = cosine;
    }
    if (best && bestCosine >= -0.5f) {
      const CSPoint p = best->Other01(r);
      best->Opened23() = s;
      if (!MakeNewEdge(s, p, r, CSPoint{}, edges, allocator)) return false;
      q->sp2 = p;
      return true;
    }
  }
  return true;
}

std::int32_t RemoveObtused(CFlipper* stack) {
  static const float kCos135 = float(std::cos(135.0 * std::numbers::pi / 180.0));
  std::int32_t removed = 0;
  while (!stack->Empty()) {
    CREdge* e = stack->Pop();
    if (!e || e->IsDeleted() || e->IsIsolated()) continue;
    const CSPoint s = e->Closed23();
    float u[2] = {float(e->sp0.x - s.x), float(e->sp0.y - s.y)}, v[2] = {float(e->sp1.x - s.x), float(e->sp1.y - s.y)};
    const float lu = std::sqrt(u[0] * u[0] + u[1] * u[1]), lv = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (lu <= 0 || lv <= 0) continue;
    // A larger cosine is a smaller angle. Sides (-3, 1) and (3, 1) give -8 / 10 = -0.8, below
    // about -0.707, so that triangle goes; (-1, 1) and (1, 1) give 0 and it stays.
    if ((u[0] * v[0] + u[1] * v[1]) / (lu * lv) > kCos135) continue;
    stack->Recycle(RemRLink(e->sp0.mRPoint, e));
    stack->Recycle(RemRLink(e->sp1.mRPoint, e));
    for (const CSPoint* end : {&e->sp0, &e->sp1}) {
      CREdge* side = end->LookREdge(s);
      if (!side) continue;
      // The deleted triangle's apex, seen from this side, is the other end of e. Clearing that
      // slot opens the side.
      if (side->sp2.mRPoint && e->Has01(side->sp2.mRPoint))
        side->sp2 = CSPoint{};
      else if (side->sp3.mRPoint && e->Has01(side->sp3.mRPoint))
        side->sp3 = CSPoint{};
      // The side is now border itself, so removal can go on inward from it.
      if (IsOpenComplete(*side) && !stack->PushEdge(side)) return -1;
    }
    e->SetDeleted();
    ++removed;
  }
  return removed;
}
