/*
 * Holds a group's mesh as plain weighted vertices and polygons, and moves strength weights between
 * map bytes, files and meshes of differing vertex counts. Loading runs in a fixed order: the
 * group's mesh is built, weights are transferred by index or by position, gaps are filled along
 * polygon edges, and the result is written to the map's bytes. The transfer steps and the filling
 * step talk through the assigned and exact flags on the vertices. Sorted lists and edges hold
 * pointers into the vertex array, so they last only until that array is replaced.
 */
#include "animator/groups/strength_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "animator/display/polygons/polygon_set.h"
#include "animator/groups/group_map_entries.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/strength_map_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_safe_save.h"
#include "base/fourcc.h"

namespace {

const Atlas::FourCC kWeightChunk = Atlas::MakeFourCC("WGHT");
const Atlas::FourCC kVertexChunk = Atlas::MakeFourCC("VERT");

// Null when the map, its owner or the owner's group record is missing.
GroupDisplayMesh* MeshOf(const GroupMapEntry* map) {
  if (!map || !map->owner) return nullptr;
  const GroupElement* group = Group_Record(static_cast<const Element*>(map->owner));
  return group ? group->mesh : nullptr;
}

float SquaredDistance(const StrengthVertex& v, const float p[3]) {
  const float dx = v.x - p[0], dy = v.y - p[1], dz = v.z - p[2];
  return dx * dx + dy * dy + dz * dz;
}

float Distance(const StrengthVertex& a, const StrengthVertex& b) {
  const float p[3] = {b.x, b.y, b.z};
  return std::sqrt(SquaredDistance(a, p));
}

// Tests only the corners that are stored. Callers use it before indexing, which also screens out
// the -1 corners that MergeCoincident can leave.
bool PolygonInRange(const StrengthPolygon& polygon, std::int32_t vertexCount) {
  for (std::int32_t k = 0; k < polygon.KeptCorners(); ++k)
    if (polygon.corners[k] < 0 || polygon.corners[k] >= vertexCount) return false;
  return true;
}

// The flag is only ever cleared here, so one check after a run of reads covers them all.
float ReadFinite(Atlas::Strm_Stream& s, bool* finite) {
  const float v = Atlas::Strm_ReadFloat(s);
  if (!std::isfinite(v)) *finite = false;
  return v;
}

void Skip(Atlas::Strm_Stream& s, std::uint32_t n) {
  if (n) s.SetPosition(s.GetPosition() + n);
}

}  // namespace

bool StrengthMesh::BuildFromGroup(const GroupMapEntry* map) {
  Free();
  GroupDisplayMesh* mesh = MeshOf(map);
  if (VertexList* list = MeshGetVertices(mesh)) {
    vertices.resize(std::size_t(std::max(list->Count(), 0)));
    for (std::int32_t i = 0; i < VertexCount(); ++i) {
      double p[4];
      list->Get(i, p);
      StrengthVertex& v = vertices[std::size_t(i)];
      v.x = float(p[0]);
      v.y = float(p[1]);
      v.z = float(p[2]);
      // Bytes 0 to 255 become weights 0 to 1, and vertices past the end of the map's data start at
      // 0.
      v.weight = std::size_t(i) < map->data.size() ? float(map->data[std::size_t(i)]) / 255.0f : 0.0f;
    }
  }
  if (PolygonSet* set = MeshGetPolygonSet(mesh)) {
    polygons.resize(std::size_t(set->PolygonCount()));
    for (std::int32_t i = 0; i < PolygonCount(); ++i) {
      StrengthPolygon& polygon = polygons[std::size_t(i)];
      // The count is the set's own, while only KeptCorners() indices are copied. Loops over
      // corners must therefore be bounded by KeptCorners(), not by cornerCount.
      polygon.cornerCount = set->VertexCountOf(i);
      std::copy_n(set->IndicesOf(i), polygon.KeptCorners(), polygon.corners);
    }
  }
  return true;
}

std::vector<std::array<float, 3>> StrengthMesh::GroupNormals(const GroupMapEntry* map) const {
  // Vertices the group has no normal for keep (0, 0, 1), so the result has one entry per vertex
  // and can be indexed like the vertex array.
  std::vector<std::array<float, 3>> normals(vertices.size(), {0.0f, 0.0f, 1.0f});
  if (VertexList* list = MeshGetVertexNormals(MeshOf(map))) {
    const std::int32_t n = std::min(list->Count(), VertexCount());
    for (std::int32_t i = 0; i < n; ++i) list->GetFloat3(i, normals[std::size_t(i)].data());
  }
  return normals;
}

// Swapping with empty temporaries gives the memory back, which clear() would not have to do.
void StrengthMesh::Free() {
  std::vector<StrengthVertex>().swap(vertices);
  std::vector<StrengthPolygon>().swap(polygons);
}

void StrengthMesh::Resize(std::int32_t n) {
  // An unchanged count keeps the records as they are. ReadFile relies on this: its second chunk
  // fills in the other fields of the records that the first one made. A different count starts
  // again with fresh records.
  if (n == VertexCount()) return;
  std::vector<StrengthVertex>(std::size_t(std::max(n, 0))).swap(vertices);
}

// Writes the three minima and then the three maxima. An empty mesh answers false and leaves the
// output untouched.
bool StrengthMesh::Bounds(float out[6]) const {
  if (vertices.empty()) return false;
  const StrengthVertex& first = vertices.front();
  out[0] = out[3] = first.x;
  out[1] = out[4] = first.y;
  out[2] = out[5] = first.z;
  for (const StrengthVertex& v : vertices) {
    for (int k = 0; k < 3; ++k) {
      out[k] = std::min(out[k], v.Coordinate(k));
      out[k + 3] = std::max(out[k + 3], v.Coordinate(k));
    }
  }
  return true;
}

SortedVertices StrengthMesh::SortedByAxis() {
  int axis = 2;
  float box[6];
  if (Bounds(box)) {
    const float ex = box[3] - box[0], ey = box[4] - box[1], ez = box[5] - box[2];
    // An axis must be strictly longer than both others to win, so extents of 4, 4 and 1 fall
    // through to z. The axis chosen travels with the list, because the searches must use the one
    // it was sorted on.
    axis = ex > ey && ex > ez ? 0 : ey > ex && ey > ez ? 1 : 2;
  }
  return SortedAlong(axis);
}

SortedVertices StrengthMesh::SortedAlong(int axis) {
  SortedVertices sorted;
  sorted.axis = axis;
  sorted.items.reserve(vertices.size());
  // These are pointers into this mesh's own array, so resizing, merging or freeing the vertices
  // makes the list stale.
  for (StrengthVertex& v : vertices) sorted.items.push_back(&v);
  // The other two coordinates order records of one axis value, so the order
  // does not depend on the sort algorithm.
  int (*compare)(const void*, const void*) =
      axis == 0 ? CompareVertexXYZ : axis == 1 ? CompareVertexYXZ : CompareVertexZXY;
  if (!sorted.items.empty()) std::qsort(sorted.items.data(), sorted.items.size(), sizeof(StrengthVertex*), compare);
  return sorted;
}

// Walks the vertices in sorted order and gives each a run number, which becomes its index in the
// merged mesh. The returned table maps old indices to new ones and has the form WriteBytes and
// ReadBytes take as their vertex map.
std::vector<std::int32_t> StrengthMesh::MergeCoincident(const GroupMapEntry* map, bool useNormals) {
  constexpr float kApart = 0.00001f;
  SortedVertices sorted = SortedByAxis();
  std::vector<std::array<float, 3>> normals;
  if (useNormals) normals = GroupNormals(map);
  std::vector<std::int32_t> runOf(vertices.size(), 0);
  const StrengthVertex* representative = nullptr;
  std::int32_t run = -1;
  auto differs = [&](const StrengthVertex* a, const StrengthVertex* b) {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(a->Coordinate(k) - b->Coordinate(k)) >= kApart) return true;
    if (!useNormals) return false;
    const auto& na = normals[std::size_t(a - vertices.data())];
    const auto& nb = normals[std::size_t(b - vertices.data())];
    for (int k = 0; k < 3; ++k)
      if (std::fabs(na[std::size_t(k)] - nb[std::size_t(k)]) >= kApart) return true;
    return false;
  };
  for (const StrengthVertex* v : sorted.items) {
    // Comparison is with the first vertex of the run, not the previous one, so small steps cannot
    // chain. With x at 0, 0.000006 and 0.000012, the second joins the first but the third starts a
    // new run.
    if (!representative || differs(v, representative)) {
      representative = v;
      ++run;
    }
    runOf[std::size_t(v - vertices.data())] = run;
  }
  std::vector<StrengthVertex> merged(std::size_t(run + 1));
  // Going through the old array in order means the last vertex of a run supplies the merged
  // position, weight and flags.
  for (std::size_t i = 0; i < vertices.size(); ++i) merged[std::size_t(runOf[i])] = vertices[i];
  for (StrengthPolygon& polygon : polygons) {
    for (std::int32_t k = 0; k < polygon.KeptCorners(); ++k) {
      std::int32_t& corner = polygon.corners[k];
      // The range test needs the old vertex count, so the corners are renumbered before the arrays
      // are swapped. A corner that was out of range becomes -1.
      corner = corner >= 0 && corner < VertexCount() ? runOf[std::size_t(corner)] : -1;
    }
  }
  vertices.swap(merged);
  return runOf;
}

std::vector<StrengthEdge> StrengthMesh::BuildEdges(bool withDiagonals) {
  std::vector<StrengthEdge> edges;
  auto edge = [&](std::int32_t a, std::int32_t b) {
    StrengthVertex* p = &vertices[std::size_t(a)];
    StrengthVertex* q = &vertices[std::size_t(b)];
    // Putting the lower address first makes an edge shared by two polygons compare equal whichever
    // way each runs round it. std::less gives pointers a total order.
    if (std::less<>()(q, p)) std::swap(p, q);
    return StrengthEdge{p, q};
  };
  for (const StrengthPolygon& polygon : polygons) {
    const std::int32_t n = polygon.KeptCorners();
    // Polygons with a bad corner add no edges. A two-corner polygon gives one edge, since closing
    // it would only repeat that edge backwards.
    if (n < 2 || !PolygonInRange(polygon, VertexCount())) continue;
    // Past four corners only the kept ones close the outline.
    for (std::int32_t j = 0; j < (n == 2 ? 1 : n); ++j)
      edges.push_back(edge(polygon.corners[j], polygon.corners[(j + 1) % n]));
  }
  std::sort(edges.begin(), edges.end(), [](const StrengthEdge& a, const StrengthEdge& b) {
    if (a.low != b.low) return std::less<>()(a.low, b.low);
    return std::less<>()(a.high, b.high);
  });
  // unique drops only neighbouring duplicates, so it depends on the sort just before it.
  edges.erase(std::unique(edges.begin(), edges.end(),
                          [](const StrengthEdge& a, const StrengthEdge& b) { return a.low == b.low && a.high == b.high; }),
              edges.end());
  if (withDiagonals) {
    for (const StrengthPolygon& polygon : polygons) {
      // Diagonals are for true quads, so the polygon's real corner count is tested. They are
      // appended after the duplicates are removed and are neither sorted nor thinned.
      if (polygon.cornerCount != 4 || !PolygonInRange(polygon, VertexCount())) continue;
      edges.push_back(edge(polygon.corners[0], polygon.corners[2]));
      edges.push_back(edge(polygon.corners[1], polygon.corners[3]));
    }
  }
  return edges;
}

// Byte i takes the weight of vertex vertexMap[i], or of vertex i without a map. Bytes whose vertex
// number is out of range keep their old value.
void StrengthMesh::WriteBytes(std::uint8_t* bytes, std::int32_t length, const std::int32_t* vertexMap,
                              int mode) const {
  for (std::int32_t i = 0; i < length; ++i) {
    const std::int32_t r = vertexMap ? vertexMap[i] : i;
    if (r < 0 || r >= VertexCount()) continue;
    float w = vertices[std::size_t(r)].weight;
    // Anything below -1 gives 0 in every mode, as does a weight that is no number.
    w = std::isnan(w) ? 0.0f : std::clamp(w, -2.0f, 1.0f);
    // The small addition keeps a weight that came from a byte from falling just under its whole
    // number and being cut to the one below. A weight of 0.5 gives 127; added to a byte of 200
    // that makes 327, stored as 255, while the difference mode stores 73.
    const int c = int(w * 255.0f + 0.0001f);
    int result = c;
    if (mode == kStrengthAdd) result = bytes[i] + c;
    if (mode == kStrengthDifference) result = std::abs(c - int(bytes[i]));
    bytes[i] = std::uint8_t(std::clamp(result, 0, 255));
  }
}

// The reverse of WriteBytes, with the same vertex map. Sums are not limited here and may pass 1;
// WriteBytes limits them on the way out. Where several bytes map to one vertex, replacing keeps
// the last and adding takes them all.
void StrengthMesh::ReadBytes(const std::uint8_t* bytes, std::int32_t length, const std::int32_t* vertexMap,
                             int mode) {
  for (std::int32_t i = 0; i < length; ++i) {
    const std::int32_t r = vertexMap ? vertexMap[i] : i;
    if (r < 0 || r >= VertexCount()) continue;
    float& w = vertices[std::size_t(r)].weight;
    const float x = float(bytes[i]) / 255.0f;
    if (mode == kStrengthReplace) w = x;
    if (mode == kStrengthAdd) w += x;
    if (mode == kStrengthDifference) w = std::fabs(w - x);
  }
}

// Vertices past the shorter mesh's count stay without the assigned flag, which is how Spread knows
// to fill them.
void StrengthMesh::CopyByIndex(const StrengthMesh& loaded) {
  const std::size_t n = std::min(vertices.size(), loaded.vertices.size());
  for (std::size_t i = 0; i < n; ++i) {
    vertices[i].weight = loaded.vertices[i].weight;
    vertices[i].flags |= kStrengthAssigned;
  }
}

// Starts where the point falls along the sorted axis and offers records outwards in both
// directions. The axis must be the one the list was sorted on. An empty list adds nothing, and
// callers test the count for that.
void StrengthMesh::NearestFour(const float p[3], StrengthVertex* const* first, std::int32_t n, int axis,
                               NearestFourList* list) {
  const std::int32_t start = SortedVertexSearch(p[axis], first, n, axis);
  if (start < 0) return;
  list->Insert(first[start], SquaredDistance(*first[start], p));
  auto offer = [&](std::int32_t i) {
    const float along = first[i]->Coordinate(axis) - p[axis];
    // Records are sorted along the axis, so once the gap on it alone, squared, reaches
    // distances[0], those farther out in this direction cannot be nearer than that, and the walk
    // stops.
    if (along * along >= list->distances[0]) return false;
    list->Insert(first[i], SquaredDistance(*first[i], p));
    return true;
  };
  for (std::int32_t i = start + 1; i < n && offer(i); ++i) {
  }
  for (std::int32_t i = start - 1; i >= 0 && offer(i); --i) {
  }
}

// Answers the squared distance, with the record's place in the sorted list in index; both are
// negative when the search finds no start.
float StrengthMesh::NearestOne(const float p[3], StrengthVertex* const* first, std::int32_t n, int axis,
                               std::int32_t* index) {
  const std::int32_t start = SortedVertexSearch(p[axis], first, n, axis);
  *index = start;
  if (start < 0) return -1.0f;
  float best = SquaredDistance(*first[start], p);
  auto offer = [&](std::int32_t i) {
    const float along = first[i]->Coordinate(axis) - p[axis];
    // The gap along the axis is never more than the full distance. With a best of 4, a record 2 or
    // more away on the axis cannot improve on it, nor can those beyond it.
    if (along * along >= best) return false;
    const float d = SquaredDistance(*first[i], p);
    if (d < best) {
      best = d;
      *index = i;
    }
    return true;
  };
  for (std::int32_t i = start + 1; i < n && offer(i); ++i) {
  }
  for (std::int32_t i = start - 1; i >= 0 && offer(i); --i) {
  }
  return best;
}

void StrengthMesh::MatchByPosition(StrengthMesh& loaded) {
  // With fewer loaded vertices, each source pushes its weight out to nearby mesh vertices.
  // Otherwise each mesh vertex pulls a mean from the loaded ones near it.
  if (loaded.VertexCount() < VertexCount()) {
    SortedVertices sorted = SortedByAxis();
    std::vector<float> sums(vertices.size(), 0.0f);
    for (StrengthVertex& v : vertices) v.weight = 0;
    for (const StrengthVertex& source : loaded.vertices) {
      NearestFourList list;
      const float p[3] = {source.x, source.y, source.z};
      NearestFour(p, sorted.items.data(), std::int32_t(sorted.items.size()), sorted.axis, &list);
      if (list.count == 0) continue;
      const float d0 = list.distances[0];
      // A hit this close takes the source's weight outright, and the exact flag keeps later
      // sources from blending into it. Leaving here also avoids dividing by a distance of nearly 0
      // below.
      if (d0 <= 1e-10f) {
        StrengthVertex& target = *const_cast<StrengthVertex*>(list.records[0]);
        target.weight = source.weight;
        target.flags |= kStrengthAssigned | kStrengthExact;
        continue;
      }
      for (std::int32_t k = 0; k < list.count; ++k) {
        StrengthVertex& target = *const_cast<StrengthVertex*>(list.records[k]);
        if (target.flags & kStrengthExact) continue;
        const float dk = list.distances[k];
        // The distances are squared, so a ratio of 4 means twice as far. With the nearest at 1, a
        // vertex at distance 2 still takes part and one at 2.1 ends the loop.
        if (k > 0 && dk / d0 > 4) break;
        float& sum = sums[std::size_t(&target - vertices.data())];
        const float c = 1.0f / dk;
        // A running mean weighted by inverse squared distance, with sum holding the weight given
        // so far. A source of 1 at distance 1 gives 1; a later source of 0 at distance 2 counts
        // 0.25 and brings it to 1 / 1.25 = 0.8.
        target.weight = (source.weight * c + target.weight * sum) / (c + sum);
        sum += c;
        target.flags |= kStrengthAssigned;
      }
    }
    return;
  }
  SortedVertices sorted = loaded.SortedByAxis();
  for (StrengthVertex& v : vertices) {
    NearestFourList list;
    const float p[3] = {v.x, v.y, v.z};
    NearestFour(p, sorted.items.data(), std::int32_t(sorted.items.size()), sorted.axis, &list);
    if (list.count == 0) continue;
    v.weight = list.WeightedMean();
    v.flags |= kStrengthAssigned;
  }
}

// Fills unassigned vertices in waves moving out from the assigned ones. Each pass takes the edges
// with exactly one assigned end, drops those with two and keeps those with none for later.
void StrengthMesh::Spread() {
  std::vector<StrengthEdge> remaining = BuildEdges(false);
  std::vector<float> sums(vertices.size(), 0.0f);
  std::vector<StrengthEdge> wave;
  while (!remaining.empty()) {
    wave.clear();
    std::size_t kept = 0;
    for (const StrengthEdge& e : remaining) {
      const bool a = e.low->flags & kStrengthAssigned, b = e.high->flags & kStrengthAssigned;
      if (a != b)
        wave.push_back(e);
      else if (!a)
        remaining[kept++] = e;
    }
    remaining.resize(kept);
    // What remains touches no assigned vertex, so those parts of the mesh keep the weights they
    // had.
    if (wave.empty()) break;
    for (const StrengthEdge& e : wave) {
      const bool lowAssigned = e.low->flags & kStrengthAssigned;
      const StrengthVertex& from = lowAssigned ? *e.low : *e.high;
      StrengthVertex& to = lowAssigned ? *e.high : *e.low;
      // The floor keeps two vertices at the same place from dividing by 0.
      const float c = 1.0f / std::max(Distance(from, to), 1e-10f);
      float& sum = sums[std::size_t(&to - vertices.data())];
      // Neighbours count by inverse distance. A weight of 1 at distance 1 and a weight of 0 at
      // distance 3 give 1 / (1 + 1/3) = 0.75.
      to.weight = sum == 0 ? from.weight : (c * from.weight + sum * to.weight) / (c + sum);
      sum += c;
    }
    // Flags are set only after the whole wave is weighed. Setting them earlier would let a vertex
    // filled in this wave act as a source within it, and the result would hang on edge order.
    for (const StrengthEdge& e : wave) {
      e.low->flags |= kStrengthAssigned;
      e.high->flags |= kStrengthAssigned;
    }
  }
}

// The points are indexed by the polygon's corners, one per mesh vertex. The output is the two
// minima and then the two maxima, left untouched when the answer is false.
bool StrengthMesh::PolygonBounds2D(std::int32_t polygon, const std::vector<std::array<float, 2>>& points,
                                   float out[4]) const {
  if (polygon < 0 || polygon >= PolygonCount()) return false;
  const StrengthPolygon& p = polygons[std::size_t(polygon)];
  if (p.KeptCorners() < 1 || !PolygonInRange(p, std::int32_t(points.size()))) return false;
  const auto& first = points[std::size_t(p.corners[0])];
  out[0] = out[2] = first[0];
  out[1] = out[3] = first[1];
  for (std::int32_t k = 1; k < p.KeptCorners(); ++k) {
    const auto& q = points[std::size_t(p.corners[k])];
    out[0] = std::min(out[0], q[0]);
    out[1] = std::min(out[1], q[1]);
    out[2] = std::max(out[2], q[0]);
    out[3] = std::max(out[3], q[1]);
  }
  return true;
}

bool StrengthMesh::PolygonIsUsable(std::int32_t polygon) const {
  if (polygon < 0 || polygon >= PolygonCount()) return false;
  const StrengthPolygon& p = polygons[std::size_t(polygon)];
  const std::int32_t n = p.KeptCorners();
  if (n < 3 || !PolygonInRange(p, VertexCount())) return false;
  std::int32_t long_edges = 0;
  for (std::int32_t k = 0; k < n; ++k)
    if (Distance(vertices[std::size_t(p.corners[k])], vertices[std::size_t(p.corners[(k + 1) % n])]) >= 0.00001f)
      ++long_edges;
  // Three edges of real length are needed. A quad with two neighbouring corners at one place still
  // passes with three, while a triangle with such a pair has only two and fails.
  return long_edges >= 3;
}

// Writes one float per vertex and then three per vertex, in the same vertex order, so 10 vertices
// give bodies of 40 and 120 bytes. ReadFile matches the two by position in that order.
void StrengthMesh::WriteStream(Atlas::Strm_Stream& stream) const {
  const std::uint32_t n = std::uint32_t(vertices.size());
  ChunkWriteHeader(stream, kWeightChunk, n * 4);
  for (const StrengthVertex& v : vertices) Atlas::Strm_WriteFloat(stream, v.weight);
  ChunkWriteHeader(stream, kVertexChunk, n * 12);
  for (const StrengthVertex& v : vertices) {
    Atlas::Strm_WriteFloat(stream, v.x);
    Atlas::Strm_WriteFloat(stream, v.y);
    Atlas::Strm_WriteFloat(stream, v.z);
  }
}

// Positions are checked before the file is opened for saving. Answers 0 on success and 2 for any
// failure, and no exception leaves it.
std::int32_t StrengthMesh::WriteFile(const GroupMapEntry* map, const Atlas::FS_Locator& file) {
  try {
    StrengthMesh mesh;
    mesh.BuildFromGroup(map);
    // A position that is no number makes a file no reader takes back.
    for (const StrengthVertex& v : mesh.vertices)
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return 2;
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    mesh.WriteStream(save.Stream());
    save.Commit();
    return 0;
  } catch (...) {
    return 2;
  }
}

// The two chunks may come in either order but must agree on the vertex count. Repeats of a chunk
// already read are skipped, as are unknown ones. When the answer is false the mesh may be partly
// filled.
bool StrengthMesh::ReadFile(Atlas::Strm_Stream& stream) {
  const Atlas::FourCC kForm = Atlas::MakeFourCC("FORM");
  bool haveWeights = false, haveVertices = false, finite = true;
  ChunkReader reader(stream);
  reader.SetProgress(false);
  while (reader.Next()) {
    const std::uint32_t size = reader.Size();
    // The reader has bounded the size by the bytes the stream holds.
    if (reader.Id() == kVertexChunk && !haveVertices) {
      const std::int32_t n = std::int32_t(size / 12);
      if (haveWeights && n != VertexCount()) return false;
      Resize(n);
      for (StrengthVertex& v : vertices) {
        v.flags = 0;
        v.x = ReadFinite(stream, &finite);
        v.y = ReadFinite(stream, &finite);
        v.z = ReadFinite(stream, &finite);
      }
      // Bytes short of a whole record are stepped over so the next header is read from the right
      // place: a body of 26 bytes gives two vertices and skips 2.
      Skip(stream, size % 12);
      haveVertices = true;
    } else if (reader.Id() == kWeightChunk && !haveWeights) {
      const std::int32_t n = std::int32_t(size / 4);
      if (haveVertices && n != VertexCount()) return false;
      Resize(n);
      for (StrengthVertex& v : vertices) v.weight = ReadFinite(stream, &finite);
      Skip(stream, size % 4);
      haveWeights = true;
    } else if (reader.Id() == kForm && reader.FormType() == kWeightMapFileType) {
      continue;  // a wrapped file: its chunks follow
    } else {
      Skip(stream, size);
    }
    // One value that is no finite number rejects the whole file.
    if (!finite) return false;
  }
  return haveWeights && haveVertices;
}

bool StrengthMapApplyLoaded(GroupMapEntry* map, StrengthMesh& loaded, int matchMode, int combineMode) {
  if (!map || (matchMode != 0 && matchMode != 1)) return false;
  StrengthMesh mesh;
  mesh.BuildFromGroup(map);
  // The weights are the file's alone (the combine mode meets the bytes
  // later): a vertex the file reaches in no way ends at 0.
  for (StrengthVertex& v : mesh.vertices) v.weight = 0;
  if (matchMode == 0)
    mesh.CopyByIndex(loaded);
  else
    mesh.MatchByPosition(loaded);
  // Only a smaller file needs this: 80 weights laid on 100 vertices by index leave the last 20 to
  // be filled from their neighbours.
  if (loaded.VertexCount() < mesh.VertexCount()) mesh.Spread();
  // The length is that of the map's data, so the map must already have been sized to the group for
  // every vertex to land.
  mesh.WriteBytes(map->data.data(), std::int32_t(map->data.size()), nullptr, combineMode);
  return true;
}

namespace {

// The kind is checked before the cast, so null or another kind of node answers null.
GroupMapEntry* EntryOf(Atlas::ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectGroupMapEntry ? static_cast<GroupMapEntry*>(node) : nullptr;
}

class StrengthMapSlot : public StrengthMapServices {
 public:
  bool StrengthMap_Read(Atlas::Strm_Stream& stream, StrengthMapData* out) override {
    StrengthMesh mesh;
    // The caller's data is cleared only after a good read, so a failed one leaves it as it was.
    if (!mesh.ReadFile(stream)) return false;
    out->positions.clear();
    out->weights.clear();
    for (const StrengthVertex& v : mesh.vertices) {
      out->positions.insert(out->positions.end(), {v.x, v.y, v.z});
      out->weights.push_back(v.weight);
    }
    return true;
  }
  // The map's bytes follow its group's vertex count before the weights land.
  void StrengthMap_Prepare(Element*, Atlas::ObjectNode* target) override {
    GroupMapEntry* entry = EntryOf(target);
    if (!entry) return;
    StrengthMesh mesh;
    // The mesh is built here only for its vertex count.
    mesh.BuildFromGroup(entry);
    GroupMapEntryResize(entry, mesh.VertexCount());
  }
  void StrengthMap_Apply(Atlas::ObjectNode* target, const StrengthMapData& map, std::int32_t mode) override {
    GroupMapEntry* entry = EntryOf(target);
    // Three coordinates are needed per weight; otherwise the map is left unchanged.
    if (!entry || map.positions.size() != 3 * map.weights.size()) return;
    StrengthMesh loaded;
    loaded.Resize(std::int32_t(map.weights.size()));
    for (std::size_t i = 0; i < map.weights.size(); ++i) {
      StrengthVertex& v = loaded.vertices[i];
      v.x = map.positions[3 * i];
      v.y = map.positions[3 * i + 1];
      v.z = map.positions[3 * i + 2];
      v.weight = map.weights[i];
    }
    // The mode picks the matching, 0 by index and 1 by position, while the map's old bytes are
    // replaced in both cases.
    StrengthMapApplyLoaded(entry, loaded, mode, kStrengthReplace);
  }
};

}  // namespace

void StrengthMaps_Install() {
  // Being static, the slot outlives this call, since its address is what gets installed.
  static StrengthMapSlot slot;
  StrengthMaps::Install(&slot);
}
