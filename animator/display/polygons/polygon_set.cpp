/*
 * Keeps the faces of a mesh in four parallel arrays, where one polygon number selects the index
 * run, flag word, normal and colour. The free builder functions all grow those arrays together,
 * either through Add or, for whole sets, by inserting into each one. Positions live in a separate
 * vertex list, so normals and centroids can be worked out only when the caller passes the list the
 * indices refer to. PolygonNormal does the normal arithmetic for the members and may reverse a
 * polygon to agree with vertex normals. Pointers handed out by GetPolygon do not survive growth or
 * compaction.
 */
#include "animator/display/polygons/polygon_set.h"

#include <algorithm>
#include <cmath>

namespace {

// The share is a whole-number percentage: 18 used of 20 gives 90 and reallocates, 19 of 20 gives
// 95 and stays. The emptiness test also avoids dividing by a capacity of zero. For the index runs
// the copy duplicates the inner vectors too, so pointers to a polygon's indices go stale along
// with the rest.
template <class T>
void CompactVector(std::vector<T>& v) {
  if (!v.empty() && v.size() * 100 / v.capacity() < 95) std::vector<T>(v.begin(), v.end()).swap(v);
}

// out must not be a or b, since its components are written while the inputs are still being read.
void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

constexpr std::array<std::uint8_t, 4> kWhite = {255, 255, 255, 255};

}  // namespace

// The number is not range-checked and comes back unchanged. The view points at the set's own
// storage, so writes through it change the polygon, except for flags and vertexCount, which are
// copies.
std::int32_t PolygonSet::GetPolygon(std::int32_t polygon, PolygonView* view) {
  const std::size_t p = std::size_t(polygon);
  view->flags = attributes[p];
  view->vertexCount = std::int32_t(indices[p].size());
  view->indices = indices[p].data();
  view->normal = &normals[p];
  view->colour = &colours[p];
  return polygon;
}

// A triangle and a quad together give 7 * 4 + 2 * 24 = 76.
std::int32_t PolygonSet::ByteSize() const {
  std::size_t indexCount = 0;
  for (const auto& run : indices) indexCount += run.size();
  return std::int32_t(indexCount * 4 + indices.size() * 24);
}

// Polygons with no vertices or more than four are left out, so the four counts need not add up to
// PolygonCount().
void PolygonSet::CountBySize(std::int32_t counts[4]) const {
  for (int k = 0; k < 4; ++k) counts[k] = 0;
  for (const auto& run : indices)
    if (!run.empty() && run.size() <= 4) ++counts[run.size() - 1];
}

void PolygonSet::Add(const std::vector<std::int32_t>& vertices, const std::array<std::uint8_t, 4>& colour,
                     std::uint32_t attribute, const Fxyz& normal) {
  indices.push_back(vertices);
  colours.push_back(colour);
  attributes.push_back(attribute);
  normals.push_back(normal);
}

void PolygonSet::Compact() {
  CompactVector(colours);
  CompactVector(attributes);
  CompactVector(normals);
  CompactVector(indices);
}

void PolygonSet::ClearFlagBit(int bit) {
  for (auto& word : attributes) word = bit < 0 ? 0u : word & ~(1u << bit);
}

void PolygonSet::SetNormal(std::int32_t polygon, const float normal[3]) {
  normals[std::size_t(polygon)] = {normal[0], normal[1], normal[2]};
}

// Only the colours change length. Code that indexes all arrays by polygon number needs count to
// equal PolygonCount(); a negative count empties the array.
void PolygonSet::ResizeColours(std::int32_t count) { colours.resize(std::size_t(std::max(count, 0)), kWhite); }

// Indices, normal and flag must change together, because the normal's direction follows the vertex
// order: 0 1 2 3 becomes 3 2 1 0. A second flip restores all three.
void PolygonSet::FlipPolygon(std::int32_t* first, std::int32_t count, std::uint32_t* flags, Fxyz* normal) {
  std::reverse(first, first + count);
  normal->x *= -1.0f, normal->y *= -1.0f, normal->z *= -1.0f;
  *flags ^= kPolygonFlipped;
}

void PolygonSet::FlipAll() {
  for (std::size_t p = 0; p < indices.size(); ++p)
    FlipPolygon(indices[p].data(), std::int32_t(indices[p].size()), &attributes[p], &normals[p]);
}

// Without vertex normals the direction comes from the vertex order alone. With flip set the
// polygon is reversed on each call, so two such calls bring back the original order.
void PolygonSet::ComputeNormal(std::int32_t polygon, const VertexList& vertices, bool flip) {
  const std::size_t p = std::size_t(polygon);
  PolygonNormal(indices[p].data(), std::int32_t(indices[p].size()), &attributes[p], &normals[p], vertices, nullptr);
  if (flip) FlipPolygon(indices[p].data(), std::int32_t(indices[p].size()), &attributes[p], &normals[p]);
}

// When vertex normals are given this can also reverse the index run and toggle the flipped bit,
// not just store a normal.
void PolygonSet::ComputePolygonNormal(std::int32_t polygon, const VertexList& vertices,
                                      const VertexList* vertexNormals) {
  const std::size_t p = std::size_t(polygon);
  PolygonNormal(indices[p].data(), std::int32_t(indices[p].size()), &attributes[p], &normals[p], vertices,
                vertexNormals);
}

std::int32_t PolygonSet::ComputeNormals(const VertexList& vertices, const VertexList* vertexNormals) {
  for (std::int32_t p = 0; p < PolygonCount(); ++p) ComputePolygonNormal(p, vertices, vertexNormals);
  return 0;
}

// The polygon needs at least one vertex, as the sum is divided by the vertex count.
void PolygonSet::Centroid(std::int32_t polygon, const VertexList& vertices, float out[3]) const {
  const auto& run = indices[std::size_t(polygon)];
  float sum[3] = {0, 0, 0};
  for (std::int32_t index : run) {
    float v[3];
    vertices.GetFloat3(index, v);
    for (int k = 0; k < 3; ++k) sum[k] += v[k];
  }
  for (int k = 0; k < 3; ++k) out[k] = sum[k] / float(run.size());
}

// Enlarges short edges so that their cross product is not mistaken for a degenerate one. Two
// perpendicular edges of length 1e-4 have a product of only 1e-8, under the 1e-6 limit in
// PolygonNormal; scaled to 1 they give 1. Vectors at or below the threshold, or already 1 or
// larger, pass through unchanged.
void PrescaleVector(double out[3], const double v[3], double threshold) {
  const double m = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
  for (int k = 0; k < 3; ++k) out[k] = (threshold < m && m < 1.0) ? v[k] / m : v[k];
}

void PolygonNormal(std::int32_t* first, std::int32_t count, std::uint32_t* flags, Fxyz* normal,
                   const VertexList& vertices, const VertexList* vertexNormals) {
  if (count < 2) {
    *normal = {0.0f, 0.0f, 1.0f};
    return;
  }
  // Vertices past the fourth neither shape the normal nor get their indices checked here.
  const std::int32_t used = count > 3 ? 4 : count;
  // An index outside the vertex list names no point: such a polygon has no
  // normal to take and no vertex normals to agree with.
  for (std::int32_t i = 0; i < used; ++i) {
    if (first[i] < 0 || first[i] >= vertices.Count() || (vertexNormals && first[i] >= vertexNormals->Count())) {
      *normal = {0.0f, 0.0f, 1.0f};
      return;
    }
  }
  // The zero fill matters for a two-vertex polygon: p[2] stays at the origin and serves as the
  // third point.
  double p[4][3] = {};
  for (std::int32_t i = 0; i < used; ++i) {
    double v[4];
    vertices.Get(first[i], v);
    for (int k = 0; k < 3; ++k) p[i][k] = v[k];
  }
  double a[3], b[3], e1[3], e2[3], n[3];
  // Both edges start at vertex 0, so an anticlockwise triangle (0,0,0), (1,0,0), (0,1,0) gives +z.
  for (int k = 0; k < 3; ++k) a[k] = p[0][k] - p[1][k], b[k] = p[0][k] - p[2][k];
  PrescaleVector(e1, a, 1e-20);
  PrescaleVector(e2, b, 1e-20);
  Cross(e1, e2, n);
  if (used == 4) {
    double c[3];
    // The other half of the quad is measured from vertex 2, in the order that keeps the same sign
    // for a flat convex quad. Adding both halves gives a mean direction when the quad is bent.
    for (int k = 0; k < 3; ++k) a[k] = p[2][k] - p[3][k], b[k] = p[2][k] - p[1][k];
    PrescaleVector(e1, a, 1e-20);
    PrescaleVector(e2, b, 1e-20);
    Cross(e1, e2, c);
    for (int k = 0; k < 3; ++k) n[k] += c[k];
  }
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length < 1e-6)
    *normal = {0.0f, 0.0f, 1.0f};
  else
    *normal = {float(n[0] / length), float(n[1] / length), float(n[2] / length)};
  if (!vertexNormals) return;
  double sum[3] = {0, 0, 0};
  for (std::int32_t i = 0; i < used; ++i) {
    double v[4];
    vertexNormals->Get(first[i], v);
    for (int k = 0; k < 3; ++k) sum[k] += v[k];
  }
  // Only the sign counts, so the sum is not normalised; a dot product of exactly 0 keeps the
  // order. The flip covers all count indices, not just the ones used above.
  if (sum[0] * normal->x + sum[1] * normal->y + sum[2] * normal->z < 0.0)
    PolygonSet::FlipPolygon(first, count, flags, normal);
}

bool IndexVectorEqual(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) { return a == b; }

bool PolygonSetEqual(const PolygonSet* a, const PolygonSet* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  // The index arrays are compared as one sequence, whatever the polygon bounds.
  std::vector<std::int32_t> fa, fb;
  for (const auto& run : a->indices) fa.insert(fa.end(), run.begin(), run.end());
  for (const auto& run : b->indices) fb.insert(fb.end(), run.begin(), run.end());
  return IndexVectorEqual(fa, fb);
}

// 5 6 7 -1 adds a triangle, while 4 -1 6 7 adds a single vertex because counting stops at the
// first negative. A negative i0 still adds a polygon, with no vertices.
void PolygonSetAddPolygon(PolygonSet* set, std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3) {
  const std::int32_t all[4] = {i0, i1, i2, i3};
  std::int32_t count = 0;
  while (count < 4 && all[count] >= 0) ++count;
  PolygonSetAddPolygonIndices(set, all, count, kWhite);
}

void PolygonSetAddPolygonWithNormal(PolygonSet* set, std::int32_t i0, std::int32_t i1, std::int32_t i2,
                                    std::int32_t i3, const VertexList& vertices) {
  PolygonSetAddPolygon(set, i0, i1, i2, i3);
  set->ComputePolygonNormal(set->PolygonCount() - 1, vertices, nullptr);
}

void PolygonSetAddPolygonIndices(PolygonSet* set, const std::int32_t* indices, std::int32_t count,
                                 const std::array<std::uint8_t, 4>& colour) {
  set->Add(std::vector<std::int32_t>(indices, indices + std::max(count, 0)), colour, 0, Fxyz{});
}

// The indices are copied before the set grows, so the view may come from the same set. Afterwards
// its pointers may be stale.
void PolygonSetAddPolygonRecord(PolygonSet* set, const PolygonView& polygon) {
  set->Add(std::vector<std::int32_t>(polygon.indices, polygon.indices + std::max(polygon.vertexCount, 0)),
           polygon.colour ? *polygon.colour : kWhite, polygon.flags, polygon.normal ? *polygon.normal : Fxyz{});
}

// other must be a different set, because a vector cannot insert a range of its own elements.
void PolygonSetAppend(PolygonSet* set, const PolygonSet* other) {
  if (!other || other->PolygonCount() == 0) return;
  set->indices.insert(set->indices.end(), other->indices.begin(), other->indices.end());
  set->attributes.insert(set->attributes.end(), other->attributes.begin(), other->attributes.end());
  set->normals.insert(set->normals.end(), other->normals.begin(), other->normals.end());
  set->colours.insert(set->colours.end(), other->colours.begin(), other->colours.end());
  set->Compact();
}

void PolygonSetCompact(PolygonSet* set) { set->Compact(); }

// Appends to runs without clearing it. With vertex counts 3 3 4 4 and the third polygon skipped,
// the result is (0, 2) and (3, 4): the skip resets current to 0, so the next polygon with vertices
// opens a new run.
void PolygonSetBuildRuns(const PolygonSet& set, std::vector<std::pair<std::int32_t, std::int32_t>>* runs,
                         bool compareColours, std::uint32_t skipMask) {
  std::int32_t current = 0;
  std::array<std::uint8_t, 4> runColour = kWhite;
  for (std::int32_t i = 0; i < set.PolygonCount(); ++i) {
    if (set.attributes[std::size_t(i)] & skipMask) {
      current = 0;
      continue;
    }
    const std::int32_t n = set.VertexCountOf(i);
    const auto& colour = set.colours[std::size_t(i)];
    // The empty test protects back() when the first polygon has no vertices and so matches the
    // initial 0.
    if (n != current || runs->empty() || (compareColours && colour != runColour)) {
      runs->emplace_back(i, i + 1);
      if (compareColours) runColour = colour;
      current = n;
    } else {
      ++runs->back().second;
    }
  }
}

std::unique_ptr<VertexList> PolygonSetNormalList(const PolygonSet& set) {
  auto list = std::make_unique<CVertexListVec<Cxyz>>(set.PolygonCount());
  for (std::int32_t p = 0; p < set.PolygonCount(); ++p) {
    const Fxyz& n = set.normals[std::size_t(p)];
    const double v[4] = {n.x, n.y, n.z, 1.0};
    list->Set(p, v);
  }
  return list;
}

void PrimitiveBounds(const VertexList* vertices, float min[3], float max[3]) {
  if (!vertices) return;
  double box[6];
  vertices->Bounds(box);
  for (int k = 0; k < 3; ++k) min[k] = float(box[k]), max[k] = float(box[k + 3]);
}

// Stricter than PolygonSetEqual: runs 0 1 2 and 3 4 5 equal a single run 0 1 2 3 4 5 there, but
// not here.
bool PolygonSetsMatch(const PolygonSet* a, const PolygonSet* b) {
  if (a == b) return true;
  return a && b && a->indices == b->indices;
}
