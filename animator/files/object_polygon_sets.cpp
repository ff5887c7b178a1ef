/*
 * Builds polygon sets from decoded file records, turning 1-based vertex numbers into 0-based ones
 * and carrying the four attribute bytes along. 'SURF' records map one to one, while 'ELEM' records
 * need a running count to leave out the facets that merely triangulate an earlier polygon. Both
 * compact the set once the last polygon is in.
 */
#include "animator/files/object_polygon_sets.h"

#include "animator/feedback/busy_cursor_services.h"

namespace {

// Stored numbers 1, 2, 5 become 0, 1, 4.
std::vector<std::int32_t> ZeroBased(const ObjectPolygon& p) {
  std::vector<std::int32_t> out;
  out.reserve(p.indices.size());
  for (std::uint32_t index : p.indices) out.push_back(std::int32_t(index - 1));
  return out;
}

void AddPolygon(PolygonSet* set, const std::vector<std::int32_t>& indices, const ObjectPolygon& p) {
  PolygonSetAddPolygonIndices(set, indices.data(), std::int32_t(indices.size()),
                              {p.attributes[0], p.attributes[1], p.attributes[2], p.attributes[3]});
}

}  // namespace

std::unique_ptr<PolygonSet> PolygonSetOfSurfRecords(const std::vector<ObjectPolygon>& records) {
  auto set = std::make_unique<PolygonSet>();
  BusyCursorScope cursor;
  for (const ObjectPolygon& p : records) {
    cursor.Animate();
    if (!p.indices.empty()) AddPolygon(set.get(), ZeroBased(p), p);
  }
  set->Compact();
  return set;
}

std::unique_ptr<PolygonSet> PolygonSetOfElemRecords(const std::vector<ObjectPolygon>& records,
                                                    std::int32_t kindFilter) {
  auto set = std::make_unique<PolygonSet>();
  BusyCursorScope cursor;
  std::int64_t triangulation = 0;  // facets still belonging to the last kind-1 or kind-2 record
  for (const ObjectPolygon& p : records) {
    cursor.Animate();
    // After a closed record counting 3, the next three facets are dropped and a fourth is taken as
    // a polygon of its own.
    if (p.kind == kPolygonFacet && triangulation > 0) {
      --triangulation;
      continue;
    }
    // Set before the filter is tested, so the facets of a filtered-out record are dropped too. The
    // unsigned cast makes a negative count very large instead of passing it off as no facets.
    if (p.kind == kPolygonClosed || p.kind == kPolygonOpen) triangulation = std::uint32_t(p.word);
    if (kindFilter != -1 && p.kind != kindFilter) continue;
    const std::vector<std::int32_t> indices = ZeroBased(p);
    if (p.kind == kPolygonFacet || p.kind == kPolygonClosed) {
      if (!indices.empty()) AddPolygon(set.get(), indices, p);
    } else if (p.kind == kPolygonOpen) {
      // Vertices 0, 1, 4 give the edges 0-1 and 1-4; a record with fewer than two vertices gives
      // none.
      for (std::size_t k = 1; k < indices.size(); ++k) AddPolygon(set.get(), {indices[k - 1], indices[k]}, p);
    }
  }
  // Sub-records the last polygon counts but the body does not hold.
  if (triangulation > 0) throw InvalidFactFile();
  set->Compact();
  return set;
}
