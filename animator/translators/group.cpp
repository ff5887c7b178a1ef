/*
 * Stores a group's polygons as one flat run of corner indices, with a start offset, a colour and a
 * material per polygon in parallel lists. A polygon's end is not stored: it is the next polygon's
 * start, or the corner total for the last one, so whatever inserts corners must also shift the
 * later starts. Point attributes run parallel to the points unless a corner index record gives
 * normals or texture coordinates their own indices. The per-point accessors test for that case
 * before they hand out an array.
 */
#include "animator/translators/group.h"

#include <algorithm>
#include <limits>

#include "base/math/vector3.h"

namespace GroupSpace {

namespace {

// The list's destructor takes off the last reference itself, so a count of 1 is deleted without a
// DropReference first, which would drive it to -1. A count of 2 only falls to 1, and the other
// holder deletes the list later.
template <class List>
void FreeList(List* list) {
  if (list->References() <= 1) {
    delete list;
  } else {
    list->DropReference();
  }
}

// Puts n consecutive indices from first at the end of the polygon's run. With corners
// {0,1,2,3,4,5}, starts {0,3}, polygon 0, first 6 and n 2, the corners become {0,1,2,6,7,3,4,5}
// and the starts {0,5}.
template <class T>
void InsertRun(std::vector<T>& corners, std::vector<unsigned>& starts, int polygon, T first, int n) {
  const std::size_t next = static_cast<std::size_t>(polygon) + 1;
  const std::size_t at = next < starts.size() ? starts[next] : corners.size();
  std::vector<T> added(n);
  for (int i = 0; i < n; ++i) added[i] = first + static_cast<T>(i);
  corners.insert(corners.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  // Only later polygons move; this polygon's own start stays where it was.
  for (std::size_t p = next; p < starts.size(); ++p) starts[p] += n;
}

// An empty list leaves the box inverted, with min at the largest float and max at its negative, so
// min.x > max.x tells that there was nothing to measure.
void Bounds(const std::vector<TW_Point3<float>>& items, TW_Point3<float>& min, TW_Point3<float>& max) {
  const float big = std::numeric_limits<float>::max();
  min = {big, big, big};
  max = {-big, -big, -big};
  for (const TW_Point3<float>& p : items) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
}

}  // namespace

Group::Group()
    : points(new PointList),
      normals(new PointList),
      auxVectors(new PointList),
      texCoords(new PointList),
      pointColors(new ColorList),
      polygonPoints(new GroupVector<unsigned long>),
      polygonStarts(new GroupVector<unsigned>),
      polygonColors(new ColorList),
      polygonMaterials(new GroupVector<int>) {}

// Gives up one reference per list, so a list placed in one of these pointers must carry a
// reference counted for this group.
Group::~Group() {
  FreeList(points);
  FreeList(normals);
  FreeList(auxVectors);
  FreeList(texCoords);
  FreeList(pointColors);
  FreeList(polygonPoints);
  FreeList(polygonStarts);
  FreeList(polygonColors);
  FreeList(polygonMaterials);
}

// Empties the lists in place instead of replacing them, so another holder of the same list sees it
// emptied too. Name, ids and smoothing angle stay.
void Group::Clear() {
  points->items.clear();
  normals->items.clear();
  auxVectors->items.clear();
  texCoords->items.clear();
  pointColors->items.clear();
  ClearPolygons();
}

// The four lists go together, since the number of starts is taken as the polygon count for the
// others.
void Group::ClearPolygons() {
  polygonPoints->items.clear();
  polygonStarts->items.clear();
  polygonColors->items.clear();
  polygonMaterials->items.clear();
}

void Group::GetPointColor(int i, unsigned char* a, unsigned char* r, unsigned char* g, unsigned char* b) const {
  const BabelLib::Bab_ARGB& c = pointColors->items[i];
  *a = c.a;
  *r = c.r;
  *g = c.g;
  *b = c.b;
}

TW_Point3<float>* Group::PointData() { return points->items.empty() ? nullptr : points->items.data(); }

// Equal counts alone do not prove that normals are per point, so normals with corner starts are
// refused as well. 24 normals for 8 points also give null.
TW_Point3<float>* Group::PointNormalData() {
  const bool perPoint = !cornerIndices || cornerIndices->normalStarts.empty();
  return perPoint && normals->items.size() == points->items.size() && !normals->items.empty() ? normals->items.data()
                                                                                              : nullptr;
}

TW_Point3<float>* Group::PointTexCoordData() {
  const bool perPoint = !cornerIndices || cornerIndices->texCoordStarts.empty();
  return perPoint && texCoords->items.size() == points->items.size() && !texCoords->items.empty()
             ? texCoords->items.data()
             : nullptr;
}

// Colours have no corner indices here, so the count alone decides.
BabelLib::Bab_ARGB* Group::PointColorData() {
  return pointColors->items.size() == points->items.size() && !pointColors->items.empty() ? pointColors->items.data()
                                                                                          : nullptr;
}

void Group::AddPolygon(const std::vector<unsigned long>& corners, const BabelLib::Bab_ARGB& color, int material) {
  AddPolygonPoints(static_cast<unsigned>(corners.size()), corners.data(), color, material);
}

// The start is taken before the corners are appended: with 4 corners held, a new triangle starts
// at 4 and the total becomes 7. A count of 0 still adds a polygon, of size 0, and corners may then
// be null. Corners must not point into this group's own corner list, which the insertion may move.
void Group::AddPolygonPoints(unsigned count, const unsigned long* corners, const BabelLib::Bab_ARGB& color,
                             int material) {
  polygonMaterials->items.push_back(material);
  polygonStarts->items.push_back(static_cast<unsigned>(polygonPoints->items.size()));
  polygonColors->items.push_back(color);
  if (count > 0) polygonPoints->items.insert(polygonPoints->items.end(), corners, corners + count);
}

// With starts {0, 4} and 7 corners, polygon 0 ends at 4 and polygon 1 at 7.
unsigned Group::PolygonEnd(unsigned polygon) const {
  const std::vector<unsigned>& starts = polygonStarts->items;
  return polygon + 1 < starts.size() ? starts[polygon + 1] : static_cast<unsigned>(polygonPoints->items.size());
}

// An index out of range, negative ones included, throws from at() before count is written. The
// pointer is good only until corners are next added or removed; GetPolygonPoints makes a copy that
// lasts.
const unsigned long* Group::GetPolygon(int i, unsigned* count, BabelLib::Bab_ARGB* color, int* material) const {
  const unsigned start = polygonStarts->items.at(i);
  *count = PolygonEnd(i) - start;
  if (color) *color = polygonColors->items.at(i);
  if (material) *material = polygonMaterials->items.at(i);
  return polygonPoints->items.data() + start;
}

unsigned Group::GetPolygonPoints(int i, std::vector<unsigned long>& out) const {
  unsigned count = 0;
  const unsigned long* first = GetPolygon(i, &count, nullptr, nullptr);
  out.assign(first, first + count);
  return count;
}

unsigned Group::GetPolygonSize(unsigned i) const { return PolygonEnd(i) - polygonStarts->items.at(i); }

void Group::SetAllPolygonMaterials(int material) {
  std::fill(polygonMaterials->items.begin(), polygonMaterials->items.end(), material);
}

// Past the last polygon the result is null and count is left as it was. With starts {0, 4} and 7
// corners, polygon 1 gives 3.
const unsigned long* Group::GetCornersFrom(unsigned polygon, unsigned* count) const {
  if (polygon >= polygonStarts->items.size()) return nullptr;
  const unsigned start = polygonStarts->items[polygon];
  *count = static_cast<unsigned>(polygonPoints->items.size()) - start;
  return polygonPoints->items.data() + start;
}

void Group::InsertPolygonPoints(int polygon, int n, const TW_Point3<float>* newPoints,
                                const TW_Point3<float>* newNormals, const TW_Point3<float>* newTexCoords,
                                const BabelLib::Bab_ARGB* newColors) {
  if (n <= 0) return;
  // Taken before the append, so that the new corners name the new points: with 8 points held, two
  // more get the indices 8 and 9.
  const unsigned long k = points->items.size();
  points->items.insert(points->items.end(), newPoints, newPoints + n);
  InsertRun(polygonPoints->items, polygonStarts->items, polygon, k, n);
  // A list the group does not use stays empty; one in use needs its array here, or it falls out of
  // step with the points. The corner indices start from the normal list's own length, which can
  // differ from the point count.
  if (!normals->items.empty() && newNormals) {
    const unsigned kn = static_cast<unsigned>(normals->items.size());
    normals->items.insert(normals->items.end(), newNormals, newNormals + n);
    if (cornerIndices) InsertRun(cornerIndices->normalCorners, cornerIndices->normalStarts, polygon, kn, n);
  }
  if (!texCoords->items.empty() && newTexCoords) {
    const unsigned kt = static_cast<unsigned>(texCoords->items.size());
    texCoords->items.insert(texCoords->items.end(), newTexCoords, newTexCoords + n);
    if (cornerIndices) InsertRun(cornerIndices->texCoordCorners, cornerIndices->texCoordStarts, polygon, kt, n);
  }
  if (!pointColors->items.empty() && newColors) {
    pointColors->items.insert(pointColors->items.end(), newColors, newColors + n);
  }
}

void Group::GetPointBounds(TW_Point3<float>& min, TW_Point3<float>& max) const { Bounds(points->items, min, max); }

void Group::GetTexCoordBounds(TW_Point3<float>& min, TW_Point3<float>& max) const {
  Bounds(texCoords->items, min, max);
}

void Group::Transform(const double m[16]) {
  // Works in double and rounds once on storing. The fourth column of m is not read, so there is no
  // perspective divide.
  const auto place = [m](TW_Point3<float>& p) {
    const double x = p.x, y = p.y, z = p.z;
    p = {static_cast<float>(x * m[0] + y * m[4] + z * m[8] + m[12]),
         static_cast<float>(x * m[1] + y * m[5] + z * m[9] + m[13]),
         static_cast<float>(x * m[2] + y * m[6] + z * m[10] + m[14])};
  };
  for (TW_Point3<float>& p : points->items) place(p);
  for (TW_Point3<float>& p : auxVectors->items) place(p);

  // The cofactors of the 3x3 part are its inverse transpose times the
  // determinant: with the determinant's sign they turn normals as the
  // inverse transpose does, and they stay defined when the part is singular.
  const double c[9] = {m[5] * m[10] - m[6] * m[9],  m[6] * m[8] - m[4] * m[10], m[4] * m[9] - m[5] * m[8],
                       m[2] * m[9] - m[1] * m[10],  m[0] * m[10] - m[2] * m[8], m[1] * m[8] - m[0] * m[9],
                       m[1] * m[6] - m[2] * m[5],   m[2] * m[4] - m[0] * m[6],  m[0] * m[5] - m[1] * m[4]};
  // For a mirror in x, diag(-1, 1, 1), the cofactors are diag(1, -1, -1) and the determinant is
  // -1. The sign turns them into diag(-1, 1, 1); without it a normal along y would flip.
  const double determinant = m[0] * c[0] + m[1] * c[1] + m[2] * c[2];
  const double sign = determinant < 0 ? -1.0 : 1.0;
  for (TW_Point3<float>& n : normals->items) {
    // Row i of the cofactor matrix belongs to input row i of m.
    Atlas::Vector3 v(sign * (n.x * c[0] + n.y * c[3] + n.z * c[6]), sign * (n.x * c[1] + n.y * c[4] + n.z * c[7]),
                     sign * (n.x * c[2] + n.y * c[5] + n.z * c[8]));
    // Takes out the determinant's scale that the cofactors still carry.
    Atlas::Vector3Normalize(v);
    n = FromVector3(v);
  }
}

void Group::RemoveNamePrefix(unsigned n) { name.erase(0, std::min<std::size_t>(n, name.size())); }

// Zero counts as a given angle; on false, out is left untouched.
bool Group::GetSmoothingAngle(float* out) const {
  if (smoothingAngle < 0) return false;
  *out = smoothingAngle;
  return true;
}

}  // namespace GroupSpace
