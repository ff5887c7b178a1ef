// The link mesh of an irradiance node.
#include "renderer/Source/GI/IrradianceLinks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/PointKdTree.h"
#include "renderer/services/errors/UError.h"

namespace {

// Builds, prunes and refines the fan of links around one computed cache point. Delaunay projects
// the linked neighbours into the point's tangent plane, gives the old links back to the store,
// works on an index ring, and writes the survivors out as new links at the end. With the conflict
// switch, Refine replaces long links across strong light changes by points found through the k-d
// tree, computing candidates with InsertPt and pruning again after each replacement. The lock of
// CILinkArray covers the shared link store only; a point's own mILink chain is changed outside it.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kNearGap = 0.08726646259971647;  // 5 degrees

void Pause(int n) {
  for (int i = 0; i < n; ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

// A neighbour of the fan's centre in the centre's tangent plane.
struct FanRecord {
  CIPoint* point;
  double dir[2];
  double length;    // in the tangent plane
  double distance;  // in space
  double angle;
  std::int32_t prev, next;
  bool split;
  bool alive;
};

// Takes the offset from o to p along the octagon's U and V axes, V scaled by the aspect, and
// stores it as direction, length and an angle from 0 to two pi.
void Project(const CIPoint* o, CIPoint* p, FanRecord* r) {
  double d[3], dd = 0;
  for (int k = 0; k < 3; ++k) {
    d[k] = p->position[k] - o->position[k];
    dd += d[k] * d[k];
  }
  const COctagon& c = o->octagon;
  const double u = c.U[0] * d[0] + c.U[1] * d[1] + c.U[2] * d[2];
  const double v = (c.V[0] * d[0] + c.V[1] * d[1] + c.V[2] * d[2]) * c.aspect;
  r->point = p;
  r->length = std::sqrt(u * u + v * v);
  r->distance = std::sqrt(dd);
  // The floor avoids a division by zero for a neighbour straight above the centre; below 1e-6 the
  // direction is then shorter than a unit.
  const double l = std::max(r->length, 1e-6);
  r->dir[0] = u / l;
  r->dir[1] = v / l;
  r->angle = std::atan2(r->dir[1], r->dir[0]);
  if (r->angle < 0) r->angle += kTwoPi;
}

// Forward turn between two angles, across the zero direction when needed: from 6.0 to 0.2 gives
// -5.8 + 6.283 = 0.483.
double Gap(double from, double to) {
  const double g = to - from;
  return g < 0 ? g + kTwoPi : g;
}

// The circular list of a fan, in ascending angle from its head.
class Fan {
 public:
  // Ring positions are indices into this vector, so it must not grow or be reordered after Link;
  // removed records keep their slot and can be filled again.
  std::vector<FanRecord> r;
  std::int32_t head = -1;
  std::int32_t alive = 0;

  void Link() {
    std::stable_sort(r.begin(), r.end(), [](const FanRecord& a, const FanRecord& b) { return a.angle < b.angle; });
    const std::int32_t n = std::int32_t(r.size());
    for (std::int32_t i = 0; i < n; ++i) {
      r[std::size_t(i)].prev = (i + n - 1) % n;
      r[std::size_t(i)].next = (i + 1) % n;
      r[std::size_t(i)].alive = true;
    }
    head = n ? 0 : -1;
    alive = n;
  }
  FanRecord& operator[](std::int32_t i) { return r[std::size_t(i)]; }
  void Remove(std::int32_t i) {
    FanRecord& x = (*this)[i];
    (*this)[x.prev].next = x.next;
    (*this)[x.next].prev = x.prev;
    // The record after the head has the next smallest angle, so moving the head there keeps the
    // ring ascending.
    if (head == i) head = alive > 1 ? x.next : -1;
    x.alive = false;
    --alive;
  }
  // Re-inserts a record so that the ring stays ascending from the head.
  void Insert(std::int32_t i) {
    FanRecord& x = (*this)[i];
    x.alive = true;
    if (alive == 0) {
      x.prev = x.next = i;
      head = i;
      alive = 1;
      return;
    }
    std::int32_t at = head;
    bool found = false;
    for (std::int32_t k = 0; k < alive; ++k, at = (*this)[at].next)
      if ((*this)[at].angle > x.angle) {
        found = true;
        break;
      }
    // The ring is circular, so placing the record before the head without moving the head makes it
    // the last one.
    if (!found) at = head;  // after the largest: before the head
    x.next = at;
    x.prev = (*this)[at].prev;
    (*this)[x.prev].next = i;
    (*this)[at].prev = i;
    if (found && at == head) head = i;
    ++alive;
  }
  // A snapshot of the live indices, so callers can remove records while they loop over it.
  std::vector<std::int32_t> Order() {
    std::vector<std::int32_t> o;
    for (std::int32_t i = head, k = 0; k < alive; ++k, i = (*this)[i].next) o.push_back(i);
    return o;
  }
};

// Picks the nearest neighbour in space as a, and as b the nearest one more than 90 degrees away
// from it; either stays -1 when there is none.
void Protected(Fan& fan, std::int32_t* a, std::int32_t* b) {
  *a = *b = -1;
  const std::vector<std::int32_t> order = fan.Order();
  for (std::int32_t i : order)
    if (*a < 0 || fan[i].distance < fan[*a].distance) *a = i;
  if (*a < 0) return;
  for (std::int32_t i : order) {
    double d = std::abs(fan[i].angle - fan[*a].angle);
    if (d > std::numbers::pi) d = kTwoPi - d;
    if (d > std::numbers::pi / 2 && (*b < 0 || fan[i].distance < fan[*b].distance)) *b = i;
  }
}

void NearDirections(Fan& fan) {
  if (fan.alive < 2) return;
  std::int32_t a = fan.head;
  // Steps count moves of a, not removals, so a kept record is compared again with its new
  // follower. Angles 0.00, 0.05 and 0.12 with lengths 3, 2 and 1 collapse onto the last one.
  for (std::int32_t steps = fan.alive; steps > 0 && fan.alive > 1;) {
    const std::int32_t f = fan[a].next;
    if (Gap(fan[a].angle, fan[f].angle) < kNearGap) {
      if (fan[a].length > fan[f].length) {
        fan.Remove(a);
        a = f;
        --steps;
      } else {
        fan.Remove(f);
      }
    } else {
      a = f;
      --steps;
    }
  }
}

// Interior angle in degrees at S of the triangle centre, S, P. For S = (1, 0) and P = (0, 1) it is
// 45.
double Alpha(const FanRecord& s, const double P[2]) {
  const double S[2] = {s.dir[0] * s.length, s.dir[1] * s.length};
  double w[2] = {S[0] - P[0], S[1] - P[1]};
  const double l = std::sqrt(w[0] * w[0] + w[1] * w[1]);
  if (l > 0) {
    w[0] /= l;
    w[1] /= l;
  }
  // Rounding can push the dot product just past 1, where acos would give NaN; hence the clamp.
  return std::acos(std::clamp(w[0] * s.dir[0] + w[1] * s.dir[1], -1.0, 1.0)) * 180 / std::numbers::pi;
}

// The Delaunay test of one record: true when it was removed.
bool TestRemove(Fan& fan, std::int32_t p) {
  FanRecord& x = fan[p];
  // With one or two live records both neighbours are the same, and no quadrilateral can be formed.
  if (x.prev == x.next) return false;
  const double P[2] = {x.dir[0] * x.length, x.dir[1] * x.length};
  double ref = x.length;
  for (std::int32_t s = x.prev; s != p; s = fan[s].prev) {
    if (Gap(fan[s].angle, x.angle) > std::numbers::pi) break;
    // Going outwards on either side, only records no longer than the shortest met so far are
    // tried, starting from the length of p itself.
    if (fan[s].length > ref) continue;
    ref = fan[s].length;
    const double alphaS = Alpha(fan[s], P);
    double forward = x.length;
    for (std::int32_t n = x.next; n != s; n = fan[n].next) {
      if (Gap(fan[s].angle, fan[n].angle) > std::numbers::pi) break;
      if (fan[n].length > forward) continue;
      forward = fan[n].length;
      // Opposite angles of the quadrilateral centre, s, p, n that sum to more than 180 mean that
      // its other diagonal is the Delaunay one. With p at (2, 0) and neighbours at (0.5, 0.5) and
      // (0.5, -0.5), each angle is about 116.6, so p goes.
      if (alphaS + Alpha(fan[n], P) > 180) {
        fan.Remove(p);
        return true;
      }
    }
  }
  return false;
}

void Prune(Fan& fan) {
  std::int32_t a, b;
  // Chosen before anything is removed; the exemption applies to the Delaunay test below, while
  // NearDirections works on the whole fan.
  Protected(fan, &a, &b);
  NearDirections(fan);
  for (std::int32_t i : fan.Order())
    if (i != a && i != b && fan[i].alive) TestRemove(fan, i);
}

// The conflict search: the computed points and the nearest candidate
// around the middle of a long link.
struct ConflictQuery {
  const CIPoint* o;
  double centre[3];
  double radius2;      // search radius, squared
  double acceptance2;  // acceptance radius, squared
  CIPoint* held[32];
  double heldDistance[32];
  std::int32_t count = 0;
  CIPoint* nearestComputed = nullptr;
  double computedDistance = 0;
  CIPoint* nearestCandidate = nullptr;
  double candidateDistance = 0;

  // Hands the tree the squared radius, in the same unit as the distances compared in Insert.
  double Radius() const { return radius2; }
  void Insert(CIPoint* x, float) {
    if (x == o) return;
    double d2 = 0;
    for (int k = 0; k < 3; ++k) d2 += (x->position[k] - centre[k]) * (x->position[k] - centre[k]);
    if (!(d2 < radius2)) return;
    if (LoadFlags(x) & kPointComputed) {
      if (JoinWeight(o, x) < 0.5) return;
      if (count < 32) {
        held[count] = x;
        heldDistance[count++] = d2;
      } else {
        const std::int32_t far = std::int32_t(std::max_element(heldDistance, heldDistance + 32) - heldDistance);
        held[far] = x;
        heldDistance[far] = d2;
      }
      if (!nearestComputed || d2 < computedDistance) {
        nearestComputed = x;
        computedDistance = d2;
      }
    } else if (d2 < acceptance2 || d2 == acceptance2) {
      if (JoinWeight(o, x) < 0.5) return;
      if (!nearestCandidate || d2 < candidateDistance) {
        nearestCandidate = x;
        candidateDistance = d2;
      }
    }
  }
};

void RemoveLink(CILinkArray& array, CIPoint* from, const CIPoint* to) {
  for (CILink** l = &from->mILink; *l; l = &(*l)->mNext)
    if ((*l)->mPoint == to) {
      CILink* gone = *l;
      *l = gone->mNext;
      array.Add2Free(gone);
      return;
    }
}

// Step 8: where a link joins strongly differing light, a point between.
bool Refine(CILinkArray& array, CIPoint* o, CIrradBlock& block, Fan& fan) {
  // Each turn clears one split flag or drops its record, and replacements come in unsplit, so the
  // loop ends long before the guard.
  for (std::int32_t guard = 0; guard < 4 * kMaxFan; ++guard) {
    std::int32_t h = -1;
    for (std::int32_t i : fan.Order())
      if (fan[i].split && (h < 0 || fan[i].length > fan[h].length)) h = i;
    if (h < 0) return true;
    CIPoint* R = fan[h].point;
    ConflictQuery q;
    q.o = o;
    double half = 0;
    for (int k = 0; k < 3; ++k) {
      q.centre[k] = (o->position[k] + R->position[k]) / 2;
      half += (R->position[k] - o->position[k]) * (R->position[k] - o->position[k]);
    }
    half = std::sqrt(half) / 2;
    // For a link of length 2.4 half is 1.2: the search reaches 1.8 from the middle, but a
    // replacement must lie within 1.0. Both ends are 1.2 away and so cannot qualify.
    q.radius2 = 1.5 * half * 1.5 * half;
    q.acceptance2 = (half / 1.2) * (half / 1.2);
    if (block.kdTree) block.kdTree->Lookup(1, q.centre, q);
    // A computed point wins a tie, as it needs no new ray evaluation.
    CIPoint* T = q.nearestComputed && !(q.nearestCandidate && q.candidateDistance < q.computedDistance)
                     ? q.nearestComputed
                     : q.nearestCandidate;
    double t2 = 0;
    if (T)
      for (int k = 0; k < 3; ++k) t2 += (T->position[k] - q.centre[k]) * (T->position[k] - q.centre[k]);
    if (!T || t2 > q.acceptance2) {
      fan[h].split = false;
      continue;
    }
    if (LoadFlags(T) & kPointComputed) {
      fan.Remove(h);
      bool known = T == R;
      for (std::int32_t i : fan.Order()) known = known || fan[i].point == T;
      // T already has its own record, so the long link is dropped without a second entry for the
      // same point.
      if (known) continue;
    } else {
      if (!InsertPt(block, T)) return false;
      fan.Remove(h);
    }
    // R now connects through T, so its link back to o goes as well; the slot of R in the fan is
    // then reused for T.
    RemoveLink(array, R, o);
    Project(o, T, &fan[h]);
    fan[h].split = false;
    fan.Insert(h);
    o->Adjust2Pos(T->position);
    if (!HasLink(T, R) && !Make1Link(array, T, R)) return false;
    for (std::int32_t i = 0; i < q.count; ++i) {
      CIPoint* K = q.held[i];
      if (K == T || K == o) continue;
      if (!Make2Links(array, T, K)) return false;
      T->Adjust2Pos(K->position);
      K->Adjust2Pos(T->position);
    }
    Prune(fan);
  }
  return true;
}

}  // namespace

void CILinkArray::Lock() {
  for (int pause = 1;;) {
    if (mLock.exchange(1, std::memory_order_acquire) == 0) return;
    // Waits of 1, 2, 4, 8 and 16 pauses come first; after that the thread yields its time slice on
    // every failed try.
    if (pause <= 16) {
      Pause(pause);
      pause *= 2;
    } else {
      std::this_thread::yield();
    }
  }
}

CILink* CILinkArray::AllocLink() {
  Lock();
  CILink* l = nullptr;
  if (!UEAborted()) {
    if (mFree) {
      // A recycled link still carries its old contents, so the caller must set point, angle and
      // next itself.
      l = mFree;
      mFree = l->mNext;
    } else {
      l = mLinks.Alloc();
    }
  }
  Unlock();
  return l;
}

// Overwrites mNext, so the link must be out of its chain, and its successor read, before the call.
void CILinkArray::Add2Free(CILink* l) {
  Lock();
  l->mNext = mFree;
  mFree = l;
  Unlock();
}

void CILinkArray::Release() {
  Lock();
  mLinks.FreeAll();
  mFree = nullptr;
  Unlock();
}

bool HasLink(const CIPoint* a, const CIPoint* b) {
  for (const CILink* l = a->mILink; l; l = l->mNext)
    if (l->mPoint == b) return true;
  return false;
}

bool Make1Link(CILinkArray& array, CIPoint* a, CIPoint* b) {
  CILink* l = array.AllocLink();
  if (!l) return false;
  // Marks a link not yet ordered: real angles are never negative, and Delaunay writes them when it
  // rebuilds the fan.
  l->mAngle = -1.0f;
  l->mPoint = b;
  l->mNext = a->mILink;
  a->mILink = l;
  return true;
}

bool Make2Links(CILinkArray& array, CIPoint* a, CIPoint* b) {
  if (a == b) return true;
  if (!HasLink(a, b) && !Make1Link(array, a, b)) return false;
  if (!HasLink(b, a) && !Make1Link(array, b, a)) return false;
  return true;
}

bool InsertPt(CIrradBlock& block, CIPoint* p) {
  CalcIPoint(*block.buffer, p);
  // Taken before Alloc adds the entry, so the index equals the point's position in the list.
  p->mIndex = block.list->Count();
  p->mILink = nullptr;
  CIPoint** slot = block.list->Alloc();
  if (!slot) return false;
  *slot = p;
  return block.octree->AddPoint(p);
}

bool Delaunay(CILinkArray& array, CIPoint* o, CIrradBlock& block) {
  Fan fan;
  std::int32_t read = 0;
  // Links beyond kMaxFan are not read, yet the loop below still returns them to the store.
  for (CILink* l = o->mILink; l && read < kMaxFan; l = l->mNext, ++read) {
    FanRecord r{};
    Project(o, l->mPoint, &r);
    r.split = IsBigColorDiff(o, l->mPoint);
    fan.r.push_back(r);
  }
  for (CILink* l = o->mILink; l;) {
    CILink* next = l->mNext;
    array.Add2Free(l);
    l = next;
  }
  o->mILink = nullptr;
  if (fan.r.empty()) return true;
  fan.Link();
  Prune(fan);
  if (block.conflict && !Refine(array, o, block, fan)) return false;
  // The fan goes back in ascending angle from its head.
  CILink** tail = &o->mILink;
  for (std::int32_t i : fan.Order()) {
    CILink* l = array.AllocLink();
    if (!l) return false;
    // Ends the chain before it is attached, so a failed allocation on a later turn leaves a
    // shorter but properly ended fan.
    l->mNext = nullptr;
    l->mPoint = fan[i].point;
    l->mAngle = float(fan[i].angle);
    *tail = l;
    tail = &l->mNext;
  }
  return true;
}
