// The best point of a grid cell's list for a query point or a sample, and
// the coverage bits samples add to a cell.
#include <algorithm>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/PointGI.h"

namespace {

// Points without a facet yield null and so match one another as one group.
const GroupRec* GroupOf(const CAPoint* a) { return a && a->facet ? a->facet->group : nullptr; }

}  // namespace

CRPoint* Lookup(const CRPoint* query, CAPoint* list, double* weight, const GICellTest* test, CAPoint** entry,
                std::uint32_t mask) {
  CRPoint* best = nullptr;
  // The caller's weight is the threshold to reach, so a result from one list can be carried into a
  // search of the next.
  double bestWeight = *weight;
  CRPoint* candidate = nullptr;
  for (CAPoint* a = list; IsPointLink(a); a = a->link) {
    const std::uint32_t flags = LoadFlags(a);
    // The candidate outlives its own entry: removed entries after it are tried with its position
    // and normal but their own facet. Removed entries ahead of the first live one are skipped.
    if (!(flags & kPointRemoved)) candidate = static_cast<CRPoint*>(a);
    if (!candidate || GroupOf(candidate) != GroupOf(query)) continue;
    if ((LoadFlags(candidate) & mask) != mask) continue;
    if (test && test->layer != 0 && !test->Matches(candidate)) continue;
    const double w = JoinWeight(query, candidate, query->radius, candidate->radius);
    // A facet match wins outright, even over a better earlier candidate. With 0.4 passed in, 0.9
    // found before and 0.3 here, this candidate is returned and the weight stays 0.4.
    if (a->facet == query->facet) {
      if (entry) *entry = a;
      *weight = std::max(w, *weight);
      return candidate;
    }
    if (w >= bestWeight) {
      bestWeight = w;
      best = candidate;
      if (entry) *entry = a;
    }
  }
  // When nothing qualifies, neither the weight nor the entry is changed.
  if (best) *weight = bestWeight;
  return best;
}

CRPoint* Lookup(CAPoint* list, double* weight, CAPoint** entry, Facet* facet, const double position[3],
                const float normal[3], std::uint32_t mask, bool wanted) {
  CRPoint query{};
  query.facet = facet;
  std::memcpy(query.position, position, sizeof query.position);
  std::memcpy(query.normal, normal, sizeof query.normal);
  CRPoint* best = nullptr;
  double bestWeight = *weight;
  CRPoint* candidate = nullptr;
  for (CAPoint* a = list; IsPointLink(a); a = a->link) {
    if (!(a->flags & kPointRemoved)) candidate = static_cast<CRPoint*>(a);
    if (!candidate || GroupOf(candidate) != GroupOf(&query)) continue;
    // Unlike the other search, this tests the entry's own flags, even for a removed one. With
    // wanted false, an entry holding just part of the mask passes, while a zero mask rejects
    // everything.
    if (((a->flags & mask) == mask) != wanted) continue;
    // The query has no radius of its own, so the candidate's serves for both.
    const double w = JoinWeight(&query, candidate, candidate->radius, candidate->radius);
    if (a->facet == facet) {
      if (entry) *entry = a;
      *weight = std::max(w, *weight);
      return candidate;
    }
    if (w > bestWeight) {
      bestWeight = w;
      best = candidate;
      if (entry) *entry = a;
    }
  }
  if (best) *weight = bestWeight;
  return best;
}

std::int32_t NumVisBits(const ShaderVarsRec*) { return 1; }

std::int32_t AddVisBits(const ShaderVarsRec*, std::uint8_t* bits) {
  // The first byte is overwritten, not merged, and later bytes are left as they were.
  bits[0] = 1;
  return 1;
}
