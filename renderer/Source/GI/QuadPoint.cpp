// The quad phases' point record: coverage by calculation links, colour
// edges along them, and the join records of the layer builder.
#include "renderer/Source/GI/QuadPoint.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/Delaunay.h"
#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/PointGI.h"

double RelOctRadius(const CRPoint* p, const double position[3]) {
  // The 100 lies far beyond the boundary at 1, so in CalcWeight a target without an octagon covers
  // nothing and its link is dropped.
  if (!p->octagon) return 100;
  return p->octagon->RelRadius(p->position, p->normal, p->radius, position, 1);
}

bool AdjustOct2Pos(CRPoint* p, const double position[3]) {
  if (!p->octagon) return false;
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = float(position[k] - p->position[k]);
  // Only the offset within the tangent plane may narrow the octagon: with a unit normal (0, 0, 1)
  // and an offset (3, 4, 2), m is 2 and (3, 4, 0) goes on.
  const float m = d[0] * p->normal[0] + d[1] * p->normal[1] + d[2] * p->normal[2];
  if (std::abs(m) > 0.001f)
    for (int k = 0; k < 3; ++k) d[k] -= m * p->normal[k];
  return p->octagon->Adjust2Vec(d, &p->radius);
}

void UnlinkTPoint(CTPoint*& head, CTPoint* p) {
  if (p->prev)
    p->prev->next = p->next;
  else
    head = p->next;
  if (p->next) p->next->prev = p->prev;
  p->prev = p->next = nullptr;
}

void CTPoint::Init(std::int32_t cx, std::int32_t cy, CRPoint* p) {
  // The join mask is left alone: the join code writes it before reading.
  x = float(cx);
  y = float(cy);
  mRPoint = p;
  prev = next = nullptr;
  mCalcLinks = nullptr;
  mFixed = 0;
  // A new link's counts are 0, so starting at 1 makes its first Coverage compute the radii.
  mOctagonChanges = 1;
  mTLinks = nullptr;
  bound = 0;
  minD = 100.0f;
  sumW = 0;
  mLayer = nullptr;
  mFacetIdx = 0;
  mJoinInfo = nullptr;
  mJoinNext = nullptr;
  mTIndex = 0;
}

double CTPoint::ScreenDist(const CTPoint& o) const {
  const float dx = x - o.x, dy = y - o.y;
  return std::sqrt(double(dx * dx + dy * dy));
}

Facet* CTPoint::GetFacet() const { return mRPoint ? mRPoint->facet : nullptr; }
GroupRec* CTPoint::Group() const { return mRPoint && mRPoint->facet ? mRPoint->facet->group : nullptr; }

void CTPoint::UnlinkCalc(CCalcLink* l) {
  if (l->prev)
    l->prev->next = l->next;
  else
    mCalcLinks = l->next;
  if (l->next) l->next->prev = l->prev;
}

void CTPoint::Narrow(const double position[3]) {
  AdjustOct2Pos(mRPoint, position);
  ++mOctagonChanges;
}

void CTPoint::Recover(CCalcLink* l) const {
  l->inTarget = RelOctRadius(l->target->mRPoint, mRPoint->position);
  l->inOwner = RelOctRadius(mRPoint, l->target->mRPoint->position);
  l->ownerChanges = mOctagonChanges;
  l->targetChanges = l->target->mOctagonChanges;
}

// The quad loop weighs every open point again after each computed one,
// while only the octagons the new point narrowed changed: the links keep
// their radii until then.
void CTPoint::CalcWeight() {
  sumW = 0;
  for (CCalcLink *l = mCalcLinks, *next; l; l = next) {
    next = l->next;
    if (!(l->weight > 0)) continue;
    double a, b;
    Coverage(l, &a, &b);
    // This point lies outside the target's octagon, so the link is dropped for good; the reverse
    // case, b at 1 or more, keeps the link but adds nothing.
    if (a >= 1) {
      UnlinkCalc(l);
      continue;
    }
    if (b < 1) {
      // The larger radius decides: a weight of 1 with a = 0.2 and b = 0.4 adds 0.6, which passes
      // 0.565 and ends the walk. After that return sumW is only a partial sum, and the links
      // behind are neither weighed nor dropped.
      sumW += l->weight * (1 - float(std::max(a, b)));
      if (sumW >= 0.565f) return;
    }
  }
}

void CTPoint::ChkColorDiff(float limit) {
  CRPoint* R = mRPoint;
  for (CCalcLink *l = mCalcLinks, *next; l; l = next) {
    next = l->next;
    CTPoint* T = l->target;
    CRPoint* S = T->mRPoint;
    if (ColorDiff(R, S) <= limit) {
      if (!mFixed) Narrow(S->position);
      if (!T->mFixed) T->Narrow(R->position);
      continue;
    }
    double M[3];
    for (int k = 0; k < 3; ++k) M[k] = 0.5 * (R->position[k] + S->position[k]);
    // The colours differ, so each octagon is narrowed to the midpoint: points 2 apart keep about 1
    // each. The link then goes from both lists, or the target would still count this point as
    // cover.
    if (!mFixed) Narrow(M);
    if (!T->mFixed) T->Narrow(M);
    UnlinkCalc(l);
    for (CCalcLink* back = T->mCalcLinks; back; back = back->next)
      if (back->target->mRPoint == R) {
        T->UnlinkCalc(back);
        break;
      }
  }
}

CTEdge* CTPoint::LookTEdge(const CTPoint* o) const {
  for (CTLink* l = mTLinks; l; l = l->next)
    if (l->edge->pt0 == o || l->edge->pt1 == o) return l->edge;
  return nullptr;
}

bool CTPoint::FartherDist(const CTPoint* o) const {
  if (!o) return true;
  if (minD > o->minD) return true;
  return minD == o->minD && bound > o->bound;
}

void CTPoint::SetJoinInfo(CJoinInfo* j) {
  mJoinInfo = j;
  mJoinNext = j->mHead;
  j->mHead = this;
}

void CTPoint::MergeJoinInfo(CJoinInfo* k) {
  if (k == mJoinInfo) return;
  // SetJoinInfo overwrites both mJoinNext and mJoinInfo, so the old head is taken once and each
  // next is read before the move. The moved points end up in front of k's, in reverse order.
  for (CTPoint *m = mJoinInfo->mHead, *next; m; m = next) {
    next = m->mJoinNext;
    m->SetJoinInfo(k);
  }
}
