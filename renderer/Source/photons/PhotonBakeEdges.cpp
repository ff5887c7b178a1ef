// Edge subdivision of the baker: evenly spaced points on every edge, baked
// as jobs of the ray tracer's job queue and blurred with their neighbours
// along the edge.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/Source/photons/PhotonJobs.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"

namespace {

using Atlas::MakeFourCC;
constexpr ModuleTag kBakeTag = MakeFourCC("PHBK");
constexpr std::uint32_t kEdgeJob = MakeFourCC("BKEG");
constexpr std::uint32_t kPointJob = MakeFourCC("PHBK");
// An edge may not take more points than this (2^24 + 1): the memory runs out long before.
constexpr std::uint32_t kMaxSegmentsLog = 24;

// The head is the first member of both job records, so the ThreadJob pointer that PutJob returns
// and the job functions receive can be cast to the whole record.
struct EdgeJob {
  ThreadJob head;
  CPoint** list;
  std::uint32_t count;
};
struct PointJob {
  ThreadJob head;
  double position[3];
  float normal[3];
  CPointData* data;
};
// With 8-byte pointers a PointJob is 8 + 24 + 12 bytes, 4 of padding and 8 for the data pointer,
// so 56.
static_assert(sizeof(EdgeJob) == 24 && sizeof(PointJob) == 56);

double Distance(const double* a, const double* b) {
  double d = 0;
  for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(d);
}

// Fills the edge's list with its ends and n - 2 new points between them;
// false after an out-of-memory report.
bool CreatePoints(CEdge* e, CPoint* first, CPoint* second, CControlBlock& cb, float weight) {
  const double L = Distance(first->pos, second->pos);
  e->length = float(L);
  const std::uint32_t n = EdgePointCount(L, cb.mStep, cb.mEdgeSubdivMax);
  e->list = cb.AllocList(n);
  if (!e->list) {
    UEMemoryError(kBakeTag, -3, 1024, nullptr);
    return false;
  }
  e->count = n;
  e->a = first;
  e->b = second;
  e->list[0] = first;
  e->list[n - 1] = second;
  for (std::uint32_t i = 1; i + 1 < n; ++i) {
    CPoint* p = cb.mPoint.Alloc();
    CBakePos* pos = p ? cb.mPos.Alloc() : nullptr;
    CBakeNormal* nn = pos ? cb.mNormal.Alloc() : nullptr;
    if (!nn) {
      UEMemoryError(kBakeTag, -3, 1024, nullptr);
      return false;
    }
    const double s = double(i) / double(n - 1);
    // The whole-number weights add up to n - 1: for n = 5 and i = 1 the first end counts 3/4 and
    // the second 1/4.
    for (int k = 0; k < 3; ++k) pos->v[k] = (first->pos[k] * double(n - 1 - i) + second->pos[k] * double(i)) / (n - 1);
    float l = 0;
    for (int k = 0; k < 3; ++k) {
      nn->v[k] = float(first->normal[k] * (1 - s) + second->normal[k] * s);
      l += nn->v[k] * nn->v[k];
    }
    // Opposite end normals can cancel to zero halfway, and such a normal is left at zero instead
    // of being divided by it.
    if (l > 0)
      for (float& c : nn->v) c /= std::sqrt(l);
    CPointData* d = cb.mData.Alloc();
    if (!d) {
      UEMemoryError(kBakeTag, -1, 40, nullptr);
      return false;
    }
    CPointOut* o = cb.mOut.Alloc();
    if (!o) {
      UEMemoryError(kBakeTag, -2, 24, nullptr);
      return false;
    }
    // own is the weight the point carries into its neighbours' means, while acc is the weight
    // gathered so far in its own mean and grows in AddBlur.
    d->own = d->acc = weight;
    d->out = o;
    p->pos = pos->v;
    p->normal = nn->v;
    p->data = d;
    p->next = nullptr;
    p->out = cb.mOut.Count() - 1;
    e->list[i] = p;
  }
  return true;
}

void Copy6(const CPointData* from, CPointOut* to) {
  std::memcpy(to->front, from->front, sizeof to->front);
  std::memcpy(to->back, from->back, sizeof to->back);
}

std::uint32_t Thread() { return static_cast<std::uint32_t>(omp_get_thread_num()); }

}  // namespace

// Points for an edge of length L, ends included. The segment is at least step and at least L / N
// long, and the count is a power of two plus one, so an edge can be halved at an existing point
// down to single segments. For L = 10, step = 1, N = 100, r goes 10, 5, 2.5, 1.25 with k = 3,
// giving 9 points.
std::uint32_t EdgePointCount(double L, float step, std::int32_t N) {
  if (N <= 0) return 2;
  const double s = std::max(L / N, double(step));
  double r = L / s;
  // Written as a negation so that a NaN, from zero length and zero step, also yields the two ends.
  if (!(r > 1.05)) return 2;
  std::uint32_t k = 1;
  r *= 0.5;
  while (r > 1.25 && k < kMaxSegmentsLog) {
    r *= 0.5;
    ++k;
  }
  return (1u << k) + 1;
}

bool Create3Edges(CPoint* c0, CPoint* c1, CPoint* c2, CControlBlock& cb) {
  CPoint* ends[3][2] = {{c0, c1}, {c1, c2}, {c2, c0}};
  for (auto& pair : ends) {
    CEdge* e = cb.mEdge.Alloc();
    if (!e) return false;
    // The ends are stored in pointer order, so the same edge met from two facets, or a quad's
    // diagonal met from its two halves, compares equal in BakeEdges.
    const bool lower = std::less<CPoint*>()(pair[0], pair[1]);
    *e = CEdge{lower ? pair[0] : pair[1], lower ? pair[1] : pair[0], 0, nullptr, -1};
  }
  return true;
}

// Weighted running mean in self's output record. It reads other's unblurred colours, so the result
// does not build on blurs already done to other. With acc = 1 and other->own = 0.1 the neighbour
// gets 0.1 / 1.1 of the mean. The caller must rule out own = 0, or two zero weights would divide
// by zero.
void AddBlur(CPointData* self, const CPointData* other) {
  CPointOut* o = self->out;
  if (self->acc == 0) {
    Copy6(other, o);
    self->acc = other->own;
    return;
  }
  const float total = self->acc + other->own;
  for (int k = 0; k < 3; ++k) {
    o->front[k] = (o->front[k] * self->acc + other->front[k] * other->own) / total;
    o->back[k] = (o->back[k] * self->acc + other->back[k] * other->own) / total;
  }
  self->acc = total;
}

// The first call changes only p's output and acc, neither of which the second call reads, so the
// exchange is symmetric.
void MutualBlur(CPoint* p, CPoint* q) {
  if (q->data->own != 0) AddBlur(p->data, q->data);
  if (p->data->own != 0) AddBlur(q->data, p->data);
}

// Runs the blurs that CreateFPoints_MP put off. The point jobs must be finished first, since
// BakeAt overwrites the output record and would wipe out a blur. Emptying the list keeps an edge
// from being blurred twice.
void BlurInterior(CControlBlock& cb) {
  for (std::uint32_t i = 0; i < cb.mEdgeList.Count(); ++i) {
    const CEdgeList& l = cb.mEdgeList[i];
    for (std::uint32_t k = 0; k + 1 < l.count; ++k) MutualBlur(l.list[k], l.list[k + 1]);
  }
  cb.mEdgeList.SetCount(0);
}

bool CreateEPoints_MP(CEdge* e, CPoint* first, CPoint* second, CControlBlock& cb, float weight) {
  if (UEAborted()) return false;
  if (!CreatePoints(e, first, second, cb, weight)) return false;
  // With no points between the ends there is nothing to bake, and the exchange between the two
  // corners is done at once.
  if (e->count == 2) {
    MutualBlur(first, second);
    return true;
  }
  auto* job = reinterpret_cast<EdgeJob*>(PutJob(kEdgeJob, sizeof(EdgeJob)));
  if (!job) {
    UEMemoryError(kBakeTag, -3, sizeof(EdgeJob), nullptr);
    return false;
  }
  job->list = e->list;
  job->count = e->count;
  if (NumThreadJobs() > 32767) EndThreads();
  return !UEAborted();
}

bool CreateFPoints_MP(CEdge* e, CPoint* first, CPoint* second, CControlBlock& cb, float weight) {
  if (UEAborted()) return false;
  if (!CreatePoints(e, first, second, cb, weight)) return false;
  for (std::uint32_t i = 1; i + 1 < e->count; ++i) {
    auto* job = reinterpret_cast<PointJob*>(PutJob(kPointJob, sizeof(PointJob)));
    if (!job) {
      UEMemoryError(kBakeTag, -3, sizeof(PointJob), nullptr);
      return false;
    }
    const CPoint* p = e->list[i];
    // Position and normal are copied into the job, so of the point's records it needs just the
    // data and its output when it runs.
    std::memcpy(job->position, p->pos, sizeof job->position);
    std::memcpy(job->normal, p->normal, sizeof job->normal);
    job->data = p->data;
  }
  CEdgeList* l = cb.mEdgeList.Alloc();
  if (!l) {
    UEMemoryError(kBakeTag, -4, sizeof(CEdgeList), nullptr);
    return false;
  }
  *l = CEdgeList{e->list, e->count};
  // Below this many queued jobs the blur stays pending in mEdgeList; from there on the jobs are
  // ended and the pending lists blurred here.
  if (NumThreadJobs() < 16384) return true;
  EndThreads();
  BlurInterior(cb);
  return !UEAborted();
}

// Adds three edge records per triangle, in facet order, which Process1Triangle later relies on to
// find them by index. Sorting works on pointers, so that order stays intact while equal edges come
// together.
bool BakeEdges(CControlBlock& cb, CPrim* prims) {
  const std::uint32_t facets = cb.mGroup->facetCount;
  for (std::uint32_t i = 0; i < facets; ++i) {
    CPrim& p = prims[i];
    if (p.count < 3) continue;
    if (!Create3Edges(p.corner[0], p.corner[1], p.corner[2], cb)) return false;
    if (p.count == 4 && !Create3Edges(p.corner[0], p.corner[2], p.corner[3], cb)) return false;
  }
  const std::uint32_t n = cb.mEdge.Count();
  if (n > 0) {
    auto** sorted = static_cast<CEdge**>(AllocateMemoryBlock(std::uint64_t(n) * sizeof(CEdge*)));
    if (!sorted) return false;
    for (std::uint32_t i = 0; i < n; ++i) sorted[i] = &cb.mEdge[i];
    auto less = [](const CEdge* x, const CEdge* y) {
      if (x->a != y->a) return std::less<CPoint*>()(x->a, y->a);
      return std::less<CPoint*>()(x->b, y->b);
    };
    std::sort(sorted, sorted + n, less);
    auto same = [](const CEdge* x, const CEdge* y) { return x->a == y->a && x->b == y->b; };
    const double scale = double(facets) / n * 0.5;
    bool ok = true;
    // Two passes, because blurring in the second reads the corner weights: an edge without a twin
    // must have lowered its ends to 0.1 before the first blur starts.
    for (int pass = 0; pass < 2 && ok; ++pass) {
      for (std::uint32_t j = 0; j < n && ok;) {
        CEdge* e = sorted[j];
        const bool border = j + 1 == n || !same(e, sorted[j + 1]);
        if (pass == 0 && border) {
          e->a->data->own = e->a->data->acc = 0.1f;
          e->b->data->own = e->b->data->acc = 0.1f;
        }
        if (pass == 1) {
          ok = CreateEPoints_MP(e, e->a, e->b, cb, border ? 0.1f : 1.0f);
          Update10(cb, j, scale);
        }
        std::uint32_t k = j + 1;
        // The twins take over the first record's list instead of a copy, so the points are made
        // and baked once and both sides see the same ones.
        for (; k < n && same(e, sorted[k]); ++k)
          if (pass == 1) {
            sorted[k]->count = e->count;
            sorted[k]->list = e->list;
            sorted[k]->length = e->length;
          }
        j = k;
      }
    }
    ReleaseMemoryBlock(sorted);
    if (!ok) return false;
  }
  EndThreads();
  if (UEAborted()) return false;
  cb.SaveCounts2();
  return true;
}

// Bakes the interior points in order and blurs each adjacent pair once, when both of its points
// are baked. For 3 points that is the pair 0-1 in the loop and 1-2 after it.
void BakeEdgeJob(ThreadJob* job) {
  CControlBlock* cb = gBakeControl;
  const auto* e = reinterpret_cast<const EdgeJob*>(job);
  if (!cb || e->count < 2) return;
  const std::uint32_t t = Thread();
  CPoint** l = e->list;
  for (std::uint32_t i = 1; i + 1 < e->count; ++i) {
    BakeAt(*cb, l[i]->pos, l[i]->normal, l[i]->data, t);
    // The first and last points are corners that other edges' jobs may blur too, so those pairs
    // need the lock. Pairs inside belong to this edge alone, and the costly BakeAt stays outside
    // the lock.
    if (i == 1) LockSpin(&cb->mEndLock);
    MutualBlur(l[i - 1], l[i]);
    if (i == 1) UnlockSpin(&cb->mEndLock);
  }
  LockSpin(&cb->mEndLock);
  MutualBlur(l[e->count - 2], l[e->count - 1]);
  UnlockSpin(&cb->mEndLock);
}

// Bakes without blurring, as the neighbours may still be waiting in the queue; BlurInterior does
// that part later.
void BakePhotonJob(ThreadJob* job) {
  CControlBlock* cb = gBakeControl;
  auto* p = reinterpret_cast<PointJob*>(job);
  if (!cb || !p->data) return;
  BakeAt(*cb, p->position, p->normal, p->data, Thread());
}
