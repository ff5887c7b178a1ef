// The triangle pass of the baker: every triangle whose edges were
// subdivided is split at the middle of its longest subdivided edge, again
// and again, and the splits are written as a two-way tree of FACE words.
#include <algorithm>
#include <climits>
#include <cmath>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/services/errors/UError.h"

namespace {

// Largest child sizes for the one-word form. Bits 0-1 hold the split side, bits 2-16 hold B + 2
// and bits 17-31 hold C, so B + 2 and C may each reach 32767.
constexpr std::uint32_t kShortB = 32765, kShortC = 32767;

void Reverse(CEdge* e) {
  std::swap(e->a, e->b);
  std::reverse(e->list, e->list + e->count);
}

// Turns the edge to start at the corner.
void Orient(CEdge* e, CPoint* start) {
  // Ends and list are checked separately because twin edges share one list: the neighbouring
  // triangle may have reversed it while this record's a and b stayed as they were.
  if (e->a != start) std::swap(e->a, e->b);
  if (e->list[0] != start) std::reverse(e->list, e->list + e->count);
}

bool Leaf(const CEdge* a, const CEdge* b, const CEdge* c) { return a->count <= 2 && b->count <= 2 && c->count <= 2; }

// The words of a child: 0 for a leaf, else its subtree (-1 on failure).
std::int64_t Child(CEdge* a, CEdge* b, CEdge* c, std::int32_t depth, CControlBlock& cb) {
  return Leaf(a, b, c) ? 0 : Subdivide(a, b, c, depth + 1, cb);
}

// Length of the cross product of two sides, which is twice the triangle's area and does not depend
// on the edges' direction.
double Cross(const CEdge* e0, const CEdge* e1) {
  const double* a0 = e0->list[0]->pos;
  const double* a1 = e0->list[e0->count - 1]->pos;
  const double* b0 = e1->list[0]->pos;
  const double* b1 = e1->list[e1->count - 1]->pos;
  const double u[3] = {a1[0] - a0[0], a1[1] - a0[1], a1[2] - a0[2]};
  const double v[3] = {b1[0] - b0[0], b1[1] - b0[1], b1[2] - b0[2]};
  const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

bool AppendWord(CControlBlock& cb, std::uint32_t w) {
  std::uint32_t* slot = cb.mFace.Alloc();
  if (!slot) return false;
  *slot = w;
  return true;
}

}  // namespace

// Writes the header of the node at w once the sizes B and C of its children are known, and returns
// the header's length in words. B + 2 is the distance from w to the second child. Two leaves split
// on side 0 give 2 << 2, the word 8.
std::int64_t EncodeBakedNode(CChunkArray<std::uint32_t>& face, std::uint32_t w, std::int32_t s, std::int64_t B,
                             std::int64_t C) {
  if (B <= kShortB && C <= kShortC) {
    face[w] = std::uint32_t(C) << 17 | std::uint32_t(B + 2) << 2 | std::uint32_t(s);
    return 2;
  }
  // The long form: the two counts follow the code word.
  const std::uint32_t end = face.Count();
  if (B + 4 > INT32_MAX || C > INT32_MAX || !face.Append(2)) return -1;
  // Moves the midpoint word and both subtrees up by two, from the back so that nothing is
  // overwritten before it is moved. The distances stored inside the subtrees are relative and stay
  // valid.
  for (std::uint32_t i = end; i > w + 1; --i) face[i + 1] = face[i - 1];
  // The low bits 3 mark the long form, as a split side is 0, 1 or 2.
  face[w] = std::uint32_t(s) * 4 + 3;
  face[w + 1] = std::uint32_t(B + 4);
  face[w + 2] = std::uint32_t(C);
  return 4;
}

CEdge* SplitEdgeHalf(const CEdge* e, bool second, CControlBlock& cb) {
  const std::uint32_t n = e->count;
  // Both halves include the middle point n / 2: 9 points give 0-4 and 4-8, and 4 points give 0-2
  // and 2-3.
  const std::uint32_t h = (second && n % 2 == 0) ? n / 2 : n / 2 + 1;
  CEdge* half = cb.mEdge.Alloc();
  if (!half) return nullptr;
  CPoint** list = cb.AllocList(h);
  if (!list) return nullptr;
  const std::uint32_t from = second ? n - h : 0;
  std::copy(e->list + from, e->list + from + h, list);
  *half = CEdge{list[0], list[h - 1], h, list, float(double(h - 1) * e->length / double(n - 1))};
  return half;
}

// Returns the words written for this triangle, 0 if it is not split and -1 on failure. The edges
// must run head to tail, e0 from the first corner, e1 from the second, e2 from the third. The new
// edge t joins the midpoint to the opposite corner.
std::int64_t Subdivide(CEdge* e0, CEdge* e1, CEdge* e2, std::int32_t depth, CControlBlock& cb) {
  CEdge* E[3] = {e0, e1, e2};
  std::int32_t s = -1;
  // Picks the longest edge that still has interior points; at equal length the earlier one wins.
  for (std::int32_t i = 0; i < 3; ++i)
    if (E[i]->count > 2 && (s < 0 || E[i]->length > E[s]->length)) s = i;
  if (s < 0 || Cross(e0, e1) < 1e-5) return 0;
  const std::uint32_t w = cb.mFace.Count();
  CPoint* M = E[s]->list[E[s]->count / 2];
  // The header word is a placeholder until both subtrees behind it are written and their sizes
  // known.
  if (!AppendWord(cb, 0) || !AppendWord(cb, M->out) || !cb.SaveCounts()) return -1;
  CEdge* t = cb.mEdge.Alloc();
  if (!t) return -1;
  *t = CEdge{nullptr, nullptr, 0, nullptr, -1};
  std::int64_t B = -1, C = -1;
  if (s == 0) {
    CPoint* c2 = e2->list[0];
    CEdge* h0 = SplitEdgeHalf(e0, false, cb);
    CEdge* h1 = h0 ? SplitEdgeHalf(e0, true, cb) : nullptr;
    if (h1 && CreateFPoints_MP(t, M, c2, cb, 1.0f)) {
      B = Child(h0, t, e2, depth, cb);
      if (B >= 0) {
        // The second child borders t from the other side, so t must run the opposite way there. A
        // pending blur of its list is unaffected, since neighbours stay neighbours.
        Reverse(t);
        C = Child(h1, e1, t, depth, cb);
      }
    }
  } else if (s == 1) {
    CPoint* c0 = e0->list[0];
    CEdge* h0 = SplitEdgeHalf(e1, false, cb);
    CEdge* h1 = h0 ? SplitEdgeHalf(e1, true, cb) : nullptr;
    if (h1 && CreateFPoints_MP(t, M, c0, cb, 1.0f)) {
      B = Child(e0, h0, t, depth, cb);
      if (B >= 0) {
        Reverse(t);
        C = Child(t, h1, e2, depth, cb);
      }
    }
  } else {
    CPoint* c1 = e1->list[0];
    CEdge* h0 = SplitEdgeHalf(e2, false, cb);
    CEdge* h1 = h0 ? SplitEdgeHalf(e2, true, cb) : nullptr;
    if (h1 && CreateFPoints_MP(t, c1, M, cb, 1.0f)) {
      // On this side the first child takes the second half of e2, the one that ends at the first
      // corner.
      B = Child(e0, t, h1, depth, cb);
      if (B >= 0) {
        Reverse(t);
        C = Child(t, e1, h0, depth, cb);
      }
    }
  }
  if (B < 0 || C < 0 || !cb.RestoreCounts()) return -1;
  const std::int64_t header = EncodeBakedNode(cb.mFace, w, s, B, C);
  if (header < 0) return -1;
  cb.mMaxSubtree = static_cast<std::uint32_t>(std::max<std::int64_t>({cb.mMaxSubtree, B, C}));
  return B + C + header;
}

// Writes three corner indices, then the tree or a single 0 word. A reader can therefore count on
// at least four words per triangle.
bool Process1Triangle(std::uint32_t b, CPoint* c0, CPoint* c1, CPoint* c2, CControlBlock& cb) {
  if (!AppendWord(cb, c0->out) || !AppendWord(cb, c1->out) || !AppendWord(cb, c2->out)) return false;
  if (b + 2 >= cb.mEdge.Count()) return false;
  CEdge* E[3] = {&cb.mEdge[b], &cb.mEdge[b + 1], &cb.mEdge[b + 2]};
  // Merging points can make two corners the same, and such a triangle has no area to divide.
  const bool distinct = c0 != c1 && c1 != c2 && c2 != c0;
  if (distinct && (E[0]->count > 2 || E[1]->count > 2 || E[2]->count > 2)) {
    Orient(E[0], c0);
    Orient(E[1], c1);
    Orient(E[2], c2);
    const float step = cb.mStep;
    double mean = 0;
    for (const CEdge* e : E) mean += double(e->length) / double(e->count - 1);
    mean /= 3;
    // Keeps inner edges from being cut finer than the outline: outline segments of 1, 1 and 4 have
    // the mean 2, so a step of 1 becomes 2 for this triangle only.
    if (mean > cb.mStep) cb.mStep = float(mean);
    const std::int64_t r = Subdivide(E[0], E[1], E[2], 0, cb);
    cb.mStep = step;
    if (r > 0) return true;
    if (r < 0) return false;
  }
  return AppendWord(cb, 0);
}

bool BakeTriangles(CControlBlock& cb, CPrim* prims) {
  const std::uint32_t facets = cb.mGroup->facetCount;
  std::uint32_t b = 0;
  for (std::uint32_t i = 0; i < facets; ++i) {
    CPrim& p = prims[i];
    if (p.count < 3) {
      if (!AppendWord(cb, p.corner[0]->out)) return false;
      if (p.count == 2 && !AppendWord(cb, p.corner[1]->out)) return false;
    } else {
      // Done between triangles, when no subdivision is in progress. The jobs end first, then the
      // pending blurs run, and only after that are the counts saved by BakeEdges restored.
      if (NumThreadJobs() > 8191) {
        EndThreads();
        if (UEAborted()) return false;
        BlurInterior(cb);
        cb.RestoreCounts2();
      }
      if (p.count == 4) {
        // In a quad, opposite corners closer than one step are blurred with each other as well.
        const double step2 = double(cb.mStep) * cb.mStep;
        for (int k = 0; k < 2; ++k) {
          const double* x = p.corner[k]->pos;
          const double* y = p.corner[k + 2]->pos;
          double d2 = 0;
          for (int a = 0; a < 3; ++a) d2 += (x[a] - y[a]) * (x[a] - y[a]);
          if (d2 < step2) MutualBlur(p.corner[k], p.corner[k + 2]);
        }
      }
      if (!Process1Triangle(b, p.corner[0], p.corner[1], p.corner[2], cb)) return false;
      if (p.count == 4 && !Process1Triangle(b + 3, p.corner[0], p.corner[2], p.corner[3], cb)) return false;
      // Keeps step with the records Create3Edges added: three per triangle, six for a quad.
      b += p.count == 4 ? 6 : 3;
    }
    Update10(cb, i, 1);
  }
  if (b > 0) {
    EndThreads();
    if (UEAborted()) return false;
    BlurInterior(cb);
  }
  return true;
}
