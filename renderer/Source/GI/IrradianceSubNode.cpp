// The calculation of one node part: the least covered candidate is
// computed next, until every candidate left is covered by more than a
// half; computed neighbours are linked on the way.  The part that finishes
// its node last does the same across the whole node, orders every fan and
// smooths the node's light.
#include <algorithm>
#include <cmath>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/IrradianceNodes.h"
#include "renderer/Source/GI/PointKdTree.h"

namespace {

constexpr std::int32_t kBuckets = 100;
constexpr std::int32_t kMaxFound = 64;

double Distance2(const CIPoint* a, const CIPoint* b) {
  double d = 0;
  for (int k = 0; k < 3; ++k) d += (a->position[k] - b->position[k]) * (a->position[k] - b->position[k]);
  return d;
}

float ViewDot(const CIPoint* a, const CIPoint* b) {
  return a->view[0] * b->view[0] + a->view[1] * b->view[1] + a->view[2] * b->view[2];
}

float Pos(const CIPoint* p, int k) { return float(p->position[k]); }

// How much of a candidate the computed points around it already cover.
struct Coverage {
  CIPoint* q;
  bool collect;
  double sumW = 0;
  double radius2;
  CIPoint* found[kMaxFound];
  std::int32_t count = 0;

  bool Found(const float*, CIPoint* p) {
    if (p == q) return false;
    const double g = Distance2(q, p);
    float h = 1;
    if (gGlossyGI && !(q->flags & kIPointNoGlossy)) h = GlossyDotWeight(ViewDot(p, q));
    if (h == 0 || g > radius2) return false;
    bool contributing = true;
    if (g > double(p->radius) * p->radius) {
      if (!collect) return false;
      contributing = false;
    }
    const double u = JoinWeight(q, p);
    if (u < 0.5) return false;
    const double e = q->RelRadius(p->position);
    if (e > 1) return false;
    const double v = p->RelRadius(q->position);
    if (v > 1) {
      if (!collect) return false;
      contributing = false;
    }
    if (contributing) sumW += h * (u - 0.5) * 2 * (1 - std::max(e, v));
    found[count++] = p;
    while (count >= kMaxFound) {
      radius2 /= 2;
      std::int32_t kept = 0;
      for (std::int32_t i = 0; i < count; ++i)
        if (!(Distance2(q, found[i]) > radius2)) found[kept++] = found[i];
      count = kept;
    }
    return sumW > 0.5;
  }
};

// Fits the octagons of a computed point and of those around it to each other.
struct Fitting {
  CIPoint* q;
  bool Found(const float*, CIPoint* p) {
    if (p == q) return false;
    if (!(q->flags & kIPointNoGlossy) && GlossyCompatible(q, p) == 0) return false;
    const double e = Distance2(q, p);
    double f = -1;
    if (e < double(q->radius) * q->radius) {
      f = JoinWeight(q, p);
      if (f <= 0) return false;
      q->Adjust2Pos(p->position);
    }
    if (e < double(p->radius) * p->radius && (f > 0 || (f < 0 && JoinWeight(q, p) > 0))) p->Adjust2Pos(q->position);
    return false;
  }
};

class PartCalc {
 public:
  PartCalc(CBufferGI& b, CIrradNode* node) : b_(b), node_(node) {}
  ~PartCalc() {
    tree_.Free();
    octree_.FreeAll();
    list_.FreeAll();
  }

  // The part's points: computed ones listed and filed, candidates queued.
  bool Start(CIPoint* const* members, std::int32_t count) {
    std::fill(bucket_, bucket_ + kBuckets, nullptr);
    lowest_ = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      CIPoint* p = members[i];
      p->ClearFlags(kIPointPlaced);
      if (p->flags & kPointComputed) {
        p->mIndex = list_.Count();
        if (!Append(p)) return false;
      } else {
        Push(p, 0);
      }
    }
    return Index(members, count);
  }

  // The octree over the part's points holds the listed ones; their
  // octagons are fitted to each other.
  bool Index(CIPoint* const* members, std::int32_t count) {
    COctBox box{};
    for (std::int32_t i = 0; i < count; ++i) {
      COctBox e;
      members[i]->GetBox(&e);
      for (int k = 0; k < 3; ++k) {
        box.min[k] = i == 0 ? e.min[k] : std::min(box.min[k], e.min[k]);
        box.max[k] = i == 0 ? e.max[k] : std::max(box.max[k], e.max[k]);
      }
    }
    octree_.SetBox(box);
    for (std::uint32_t i = 0; i < list_.Count(); ++i)
      if (!octree_.AddPoint(list_[i])) return GIMemoryError(-9, 16) != 0;
    for (std::uint32_t i = 0; i < list_.Count(); ++i) {
      Fitting fit{list_[i]};
      Look(list_[i], fit);
    }
    return true;
  }

  // Takes the candidates, least covered first; pairwise linking of what
  // each finds only while the part itself runs.
  bool Candidates(bool pairs) {
    std::int32_t taken = 0;
    for (;;) {
      if (UEAborted()) return false;
      while (lowest_ < kBuckets && !bucket_[lowest_]) ++lowest_;
      if (lowest_ == kBuckets) return true;
      CIPoint* q = bucket_[lowest_];
      bucket_[lowest_] = q->Temp();
      q->SetTemp(nullptr);
      ++taken;
      Coverage c{q, true, 0, double(q->radius) * q->radius, {}};
      Look(q, c);
      if (pairs && c.count >= 2)
        for (std::int32_t i = 0; i < c.count; ++i)
          for (std::int32_t j = i + 1; j < c.count; ++j)
            if (!Make2Links(node_->links, c.found[i], c.found[j])) return false;
      if (c.sumW > 0.5) {
        if (taken % 100 == 0) b_.UpdateCalcPhase(25);
        continue;
      }
      const std::int32_t k = Bucket(c.sumW);
      if (k > lowest_) {
        Push(q, k);
        continue;
      }
      q->mIndex = list_.Count();
      if (!Append(q)) return false;
      CalcIPoint(b_, q);
      for (std::int32_t i = 0; i < c.count; ++i) {
        q->Adjust2Pos(c.found[i]->position);
        c.found[i]->Adjust2Pos(q->position);
        if (!Make2Links(node_->links, q, c.found[i])) return GIMemoryError(-9, 15) != 0;
      }
      if (!octree_.AddPoint(q)) return GIMemoryError(-9, 16) != 0;
    }
  }

  // Queues every candidate that the computed points do not cover.
  void Queue(CIPoint* const* members, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
      CIPoint* q = members[i];
      if (q->flags & kPointComputed) continue;
      Coverage c{q, false, 0, double(q->radius) * q->radius, {}};
      Look(q, c);
      if (!(c.sumW > 0.5)) Push(q, Bucket(c.sumW));
    }
  }

  bool Tree(CIPoint* const* members, std::int32_t count) {
    if (!tree_.Init(members, std::uint32_t(count)) || !tree_.Balance())
      return GIMemoryError(-9, std::int64_t(8) * count) != 0;
    return true;
  }

  // Orders the fans of the listed points from `from` on (the list grows
  // while refinement computes points).
  bool Fans(std::uint32_t from, bool conflict) {
    CIrradBlock block{&b_, conflict ? &tree_ : nullptr, &octree_, conflict, &list_};
    for (std::uint32_t i = from; i < list_.Count(); ++i) {
      if (UEAborted()) return false;
      CIPoint* p = list_[i];
      if (!conflict && !(p->mILink && p->mILink->mAngle < 0)) continue;
      if (!Delaunay(node_->links, p, block)) return GIMemoryError(-9, 139) != 0;
      if (conflict && i % 10 == 0) b_.UpdateCalcPhase(10);
    }
    return true;
  }

  void Reset() {
    tree_.Free();
    octree_.FreeAll();
    list_.FreeAll();
  }
  CIPointList& List() { return list_; }
  std::uint32_t Listed() const { return list_.Count(); }
  bool Append(CIPoint* p) {
    CIPoint** slot = list_.Alloc();
    if (!slot) return GIMemoryError(-9, 8) != 0;
    *slot = p;
    return true;
  }

 private:
  static std::int32_t Bucket(double sumW) { return CoverageBucket(sumW); }
  void Push(CIPoint* p, std::int32_t k) {
    p->SetTemp(bucket_[k]);
    bucket_[k] = p;
    lowest_ = std::min(lowest_, k);
  }
  template <class P>
  void Look(CIPoint* q, P& pred) {
    const float at[3] = {Pos(q, 0), Pos(q, 1), Pos(q, 2)};
    octree_.Lookup(at, pred);
  }

  CBufferGI& b_;
  CIrradNode* node_;
  CIPoint* bucket_[kBuckets];
  std::int32_t lowest_ = 0;
  CIPointList list_;
  COcTree<CIPoint> octree_{8};
  PKdTree tree_;
};

}  // namespace

std::int32_t CoverageBucket(double sumW) {
  // A damaged footprint can make the coverage NaN: such a candidate counts
  // as uncovered rather than converting NaN to an integer.
  if (!(sumW > 0)) return 0;
  return std::min(std::int32_t(std::min(sumW, 1.0) / 0.5 * 100), kBuckets - 1);
}

std::int32_t IrradCalcSubNode(CBufferGI& b, CIrradNodePart& part) {
  CIrradNode* node = part.node;
  CIPoint* const* members = part.extra ? part.extra : node->members.Data() + part.first;
  PartCalc calc(b, node);
  if (!calc.Start(members, part.count) || !calc.Candidates(true) || !calc.Tree(members, part.count) ||
      !calc.Fans(0, true))
    return 0;
  if (--node->parts > 0) return 1;

  // The last part finishes the node.
  CIPoint* const* all = node->members.Data();
  const std::int32_t n = std::int32_t(node->members.Count());
  std::uint32_t from = 0;
  if (part.extra || part.count != n) {
    calc.Reset();
    for (std::int32_t i = 0; i < n; ++i)
      if ((all[i]->flags & kPointComputed) && !calc.Append(all[i])) return 0;
    if (!calc.Index(all, n) || !calc.Tree(all, n)) return 0;
    from = calc.Listed();
  } else {
    from = calc.Listed();
  }
  calc.Queue(all, n);
  if (!calc.Candidates(false) || !calc.Fans(from, true) || !calc.Fans(0, false)) return 0;
  IrradAverage(b, calc.List());
  node->links.Release();
  node->members.Free();
  return 1;
}
