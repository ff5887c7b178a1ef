/*
 * Turns polygon vertex runs into an edge list, builds subdivided outlines of regions, and derives
 * vertex normals. PolygonSetBuildEdges sizes the table with one empty head per vertex, feeds
 * polygon sides through EdgeTableAddEdge, then compacts or merely shrinks it according to the
 * overflow flag the adds share. Compaction reorders the records, so the head-per-vertex layout
 * that adding relies on is gone afterwards and no more edges may be added. RegionBuildWireframe
 * skips the chains and appends records directly, while one counter numbers the vertices across its
 * segments.
 */
#include "animator/display/drawing/edge_table.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "animator/display/drawing/region.h"

namespace {

// Links a chain may grow by before its vertex is overflowed.
constexpr int kMaxChainLinks = 128;

}  // namespace

std::unique_ptr<EdgeTable> EdgeTableNew(std::int32_t n) {
  return std::make_unique<EdgeTable>(std::size_t(std::max(n, 0)));
}

EdgeRecord* EdgeInit(EdgeRecord* record, std::int32_t a, std::int32_t b, std::int32_t f1, std::int32_t f2) {
  *record = {std::min(a, b), std::max(a, b), f1, f2, -1};
  return record;
}

void EdgeTableAddEdge(EdgeTable* table, std::int32_t a, std::int32_t b, std::int32_t f1, std::int32_t f2,
                      std::uint8_t* overflow) {
  const std::int32_t lo = std::min(a, b), hi = std::max(a, b);
  if (lo < 0 || std::size_t(lo) >= table->size()) throw std::out_of_range("invalid vector<T> subscript");
  const EdgeRecord fresh{lo, hi, f1, f2, -1};
  EdgeTable& t = *table;
  // A record that arrives with its second face, or belongs to an overflowed vertex, is appended
  // unchained. Later searches cannot find it, so only compaction can bring duplicates together.
  if (t[std::size_t(lo)].next == -2 || f2 >= 0) {
    t.push_back(fresh);
    *overflow = 1;
    return;
  }
  if (t[std::size_t(lo)].firstVertex < 0) {
    t[std::size_t(lo)] = fresh;
    return;
  }
  std::size_t at = std::size_t(lo);
  for (int links = 0;; ++links) {
    EdgeRecord& r = t[at];
    // The chain holds edges of lo alone, so comparing the larger vertex is enough. A record with
    // two faces is passed over, so a third polygon on the same side gets a record of its own.
    if (r.secondVertex == hi && r.secondFace < 0) {
      r.secondFace = f1;
      return;
    }
    if (r.next < 0) {
      // The link is written before push_back, which may move the records and leave r dangling.
      r.next = std::int32_t(t.size());
      t.push_back(fresh);
      return;
    }
    // Reached at the 129th record visited if yet another follows. The -2 cuts the head off from
    // its chain, whose records stay in the table for EdgeTableCompact to merge.
    if (links + 1 > kMaxChainLinks) {
      t.push_back(fresh);
      t[std::size_t(lo)].next = -2;
      *overflow = 1;
      return;
    }
    at = std::size_t(r.next);
  }
}

void EdgeTableShrink(EdgeTable* table) {
  // The empty test also keeps a zero capacity out of the division. 94 records in a capacity of 100
  // are copied to a tighter block, 95 are not.
  if (!table->empty() && table->size() * 100 / table->capacity() < 95)
    EdgeTable(table->begin(), table->end()).swap(*table);
}

void EdgeTableCompact(EdgeTable* table) {
  EdgeTable& t = *table;
  std::sort(t.begin(), t.end(), [](const EdgeRecord& x, const EdgeRecord& y) {
    return x.firstVertex != y.firstVertex ? x.firstVertex < y.firstVertex : x.secondVertex < y.secondVertex;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (kept > 0) {
      EdgeRecord& current = t[kept - 1];
      const bool samePair = current.firstVertex == t[i].firstVertex && current.secondVertex == t[i].secondVertex;
      // Faces 0 and 3 recorded separately for the pair 2, 5 become one record; once both faces are
      // set, the next of that pair starts a new one. Empty heads sort to the front and collapse
      // into one.
      if (samePair && !(current.firstFace >= 0 && current.secondFace >= 0)) {
        if (current.firstFace < 0)
          current.firstFace = t[i].firstFace;
        else
          current.secondFace = t[i].firstFace;
        continue;
      }
    }
    t[kept++] = t[i];
  }
  t.resize(kept);
  EdgeTableShrink(table);
}

// The order of the tests matters. A point may also have equal faces, so it is told apart first; an
// outline edge with both faces at -1 must count as a line before the missing second face would
// make it a border.
int EdgeClassify(const EdgeRecord& r) {
  if (r.firstVertex == r.secondVertex) return 1;
  if (r.secondFace == r.firstFace) return 2;
  if (r.secondFace < 0) return 3;
  return 4;
}

std::int32_t EdgeTableCount(const EdgeTable* table) { return table ? std::int32_t(table->size()) : 0; }

std::int32_t EdgeTableByteSize(const EdgeTable* table) { return EdgeTableCount(table) * 20 + 16; }

void EdgeTableCopy(EdgeTable* destination, const EdgeTable& source) { *destination = source; }

// For one triangle 0, 1, 2, heads 0 and 1 take sides 0-1 and 1-2, side 2-0 becomes record 3
// chained to head 0, and head 2 stays empty. Such heads survive when nothing overflowed, so users
// of the table must skip them. A negative vertex index still raises std::out_of_range; only a
// failed allocation becomes null.
std::unique_ptr<EdgeTable> PolygonSetBuildEdges(const PolygonSet& set) {
  try {
    auto table = EdgeTableNew(0);
    std::int32_t largest = -1;
    for (const auto& run : set.indices)
      for (std::int32_t v : run) largest = std::max(largest, v);
    table->reserve(std::size_t(set.PolygonCount()) * 4 + std::size_t(largest + 1));
    table->resize(std::size_t(largest + 1));
    std::uint8_t overflow = 0;
    for (std::int32_t i = 0; i < set.PolygonCount(); ++i) {
      const auto& c = set.indices[std::size_t(i)];
      const std::size_t k = c.size();
      if (k == 1) {
        // Equal faces mark points and two-vertex lines for EdgeClassify, and force a compaction.
        EdgeTableAddEdge(table.get(), c[0], c[0], i, i, &overflow);
      } else if (k == 2) {
        EdgeTableAddEdge(table.get(), c[0], c[1], i, i, &overflow);
      } else {
        for (std::size_t j = 0; j < k; ++j) EdgeTableAddEdge(table.get(), c[j], c[(j + 1) % k], i, -1, &overflow);
      }
    }
    if (overflow)
      EdgeTableCompact(table.get());
    else
      EdgeTableShrink(table.get());
    return table;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Writes n + 1 vertices and n edges, leaving *counter at the next free index. With n = 4 the first
// step is (3 * from + to) / 4.
void AddSubdividedSegment(const float from[3], const float to[3], std::int32_t n, VertexList* list,
                          EdgeTable* table, std::int32_t* counter) {
  list->SetFloats((*counter)++, from);
  for (std::int32_t i = 1; i <= n; ++i) {
    float p[4] = {0, 0, 0, 1};
    for (int k = 0; k < 3; ++k) p[k] = (from[k] * float(n - i) + to[k] * float(i)) / float(n);
    list->SetFloats((*counter)++, p);
    table->push_back({*counter - 2, *counter - 1, -1, -1, -1});
  }
}

void RegionBuildWireframe(const RegionBox& region, std::int32_t n, std::unique_ptr<EdgeTable>* edges,
                          std::unique_ptr<VertexList>* vertices) {
  auto table = EdgeTableNew(0);
  std::int32_t size = 0;
  // The size matches what the segments write, n + 1 vertices each: 4 sides for kind 2, 12 box
  // edges plus 3 extra lines for kind 3. With n = 2 kind 3 has 45 vertices and 30 edges.
  switch (region.kind) {
    case 0: size = 1; break;
    case 1: size = n + 1; break;
    case 2: size = 4 * n + 4; break;
    case 3: size = 15 * n + 15; break;
    default: break;
  }
  auto list = std::make_unique<CVertexListVec<Fxyz>>(size);
  std::int32_t counter = 0;
  const auto& c = region.corners;
  auto segment = [&](const float* a, const float* b) { AddSubdividedSegment(a, b, n, list.get(), table.get(), &counter); };
  if (region.kind == 0) {
    list->SetFloats(0, c[0]);
    table->push_back({0, 0, -1, -1, -1});
  } else if (region.kind == 1) {
    segment(c[0], c[1]);
  } else if (region.kind == 2) {
    for (int i = 0; i < 4; ++i) segment(c[i], c[(i + 1) % 4]);
  } else if (region.kind == 3) {
    for (int i = 0; i < 4; ++i) segment(c[i], c[(i + 1) % 4]);
    for (int i = 0; i < 4; ++i) segment(c[4 + i], c[4 + (i + 1) % 4]);
    for (int i = 0; i < 4; ++i) segment(c[i], c[i + 4]);
    float a[3], b[3];
    const float origin[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) a[k] = (c[0][k] + c[1][k]) / 2, b[k] = (c[6][k] + c[7][k]) / 2;
    segment(a, b);
    segment(b, origin);
    segment(origin, a);
  }
  EdgeTableCompact(table.get());
  *edges = std::move(table);
  *vertices = std::move(list);
}

void VertexListNegate(VertexList* list) {
  if (!list) return;
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    // The fourth component goes back to Set as Get left it.
    double v[4];
    list->Get(i, v);
    for (int k = 0; k < 3; ++k) v[k] = -v[k];
    list->Set(i, v);
  }
}

std::unique_ptr<VertexList> ComputeVertexNormals(const VertexList* list, PolygonSet* polygons) {
  if (!list || !polygons) return nullptr;
  polygons->ComputeNormals(*list, nullptr);
  auto normals = std::make_unique<CVertexListVec<Cxyz>>(list->Count());
  std::vector<std::int32_t> counts(std::size_t(list->Count()), 0);
  auto& items = normals->Items();
  for (std::int32_t p = 0; p < polygons->PolygonCount(); ++p) {
    const auto& run = polygons->indices[std::size_t(p)];
    if (run.size() <= 2) continue;
    const Fxyz& n = polygons->normals[std::size_t(p)];
    for (std::int32_t v : run) {
      if (v < 0 || v >= list->Count()) continue;  // names no vertex of the list
      items[std::size_t(v)].x += n.x, items[std::size_t(v)].y += n.y, items[std::size_t(v)].z += n.z;
      ++counts[std::size_t(v)];
    }
  }
  for (std::size_t v = 0; v < items.size(); ++v) {
    Cxyz& e = items[v];
    const double count = counts[v] > 0 ? counts[v] : 1;
    e.x /= count, e.y /= count, e.z /= count;
    const double length2 = e.x * e.x + e.y * e.y + e.z * e.z;
    // Opposite normals can cancel; a zero sum is left alone, since dividing by its length would
    // give NaN.
    if (length2 > 0) {
      const double length = std::sqrt(length2);
      e.x /= length, e.y /= length, e.z /= length;
    }
  }
  return normals;
}

void Vec3Cross(float out[3], const float a[3], const float b[3]) {
  // The inputs are read before out is written, so out may be a or b.
  const long double ax = a[0], ay = a[1], az = a[2], bx = b[0], by = b[1], bz = b[2];
  out[0] = float(ay * bz - az * by);
  out[1] = float(az * bx - ax * bz);
  out[2] = float(ax * by - ay * bx);
}
