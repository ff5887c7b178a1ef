/*
 * Carries polygon groups into a PolyMesh and writes a mesh back as a group. On import,
 * ImportReadPoints comes first, as the later steps take a group's point index as a mesh vertex
 * index. ImportTriangulateFacets then makes the facets and records the triangles of each polygon
 * with more than four corners, and ImportReadCornerMaps uses that same list to build map facets
 * that match the mesh facets one for one. ImportWriteGroup goes the other way and gives each
 * distinct combination of vertex and attributes a point of its own.
 */
#include "animator/translators/mesh/group_mesh_transfer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "animator/translators/mesh/mesh_vector.h"

using GroupSpace::Group;

namespace {

using Corners = std::vector<unsigned>;

MeshPoint3 ToMesh(const TW_Point3<float>& p) { return {p.x, p.y, p.z}; }
TW_Point3<float> ToGroup(const MeshPoint3& p) { return {p[0], p[1], p[2]}; }

int PolygonCount(const Group& group) { return static_cast<int>(group.polygonStarts->items.size()); }

// The polygon's run of a face-varying index set, empty past its polygons.
std::vector<unsigned> Run(const Corners& corners, const Corners& starts, int polygon) {
  if (polygon < 0 || polygon >= static_cast<int>(starts.size())) return {};
  const unsigned begin = starts[polygon];
  // A run ends where the next one starts, and the last ends with the list: starts 0, 3, 7 over 12
  // corners give 0..2, 3..6 and 7..11.
  const unsigned end =
      polygon + 1 < static_cast<int>(starts.size()) ? starts[polygon + 1] : static_cast<unsigned>(corners.size());
  // Runs that go backwards or past the list come back empty, which callers see as a missing value
  // or a size mismatch.
  if (begin > end || end > corners.size()) return {};
  return {corners.begin() + begin, corners.begin() + end};
}

// A corner attribute of the group: at the corner's run index when the group
// has runs for it, else at the point index.
std::optional<MeshPoint3> CornerValue(const std::vector<TW_Point3<float>>& values, const Corners* corners,
                                      const Corners* starts, int polygon, int corner, unsigned long point) {
  std::size_t index = point;
  if (corners && starts && !starts->empty()) {
    const std::vector<unsigned> run = Run(*corners, *starts, polygon);
    // A corner outside its run has no value; falling back on the point index would pick an
    // unrelated one.
    if (corner >= static_cast<int>(run.size())) return std::nullopt;
    index = run[corner];
  }
  if (index >= values.size()) return std::nullopt;
  return ToMesh(values[index]);
}

// The zeros stay in place for an attribute that the polygon's corners do not supply. Colours are
// held as floats, so that blending is rounded just once.
struct AddedValues {
  MeshPoint3 normal{0, 0, 0};
  MeshPoint3 texCoord{0, 0, 0};
  std::array<float, 4> color{0, 0, 0, 0};
};

std::array<float, 4> ColorOf(const BabelLib::Bab_ARGB& c) { return {float(c.a), float(c.r), float(c.g), float(c.b)}; }

// Map facets from one face-varying index set; false when a run does not
// fit its polygon.
bool ReadCornerSet(const Group& group, const Corners& corners, const Corners& starts,
                   const TriangulationList& triangulations, PointMap& map) {
  // Counts only polygons of more than four corners. It must advance just as
  // ImportTriangulateFacets fills the list, or a polygon would get another's triangles.
  std::size_t next = 0;
  for (int p = 0; p < PolygonCount(group); ++p) {
    const unsigned count = group.GetPolygonSize(p);
    if (count == 0) continue;
    const std::vector<unsigned> run = Run(corners, starts, p);
    // The size is the polygon's present one, so points inserted by the triangulation need entries
    // in the run too.
    if (run.size() != count) return false;
    if (count > 4) {
      if (next >= triangulations.size()) return false;
      for (const FaceTriangle& t : triangulations[next]) {
        MapFacet f;
        f.count = 3;
        for (int k = 0; k < 3; ++k) {
          if (t[k] < 0 || t[k] >= static_cast<int>(run.size())) return false;
          // The triangle holds corner positions within the polygon; the run turns them into value
          // indices.
          f.idx[k] = static_cast<std::int32_t>(run[t[k]]);
        }
        f.idx[3] = -1;
        // Pushed in the order in which the mesh facets were added, since facet i of a map belongs
        // to facet i of the mesh.
        map.facets.push_back(f);
      }
      ++next;
    } else {
      MapFacet f;
      f.count = static_cast<std::int32_t>(count);
      for (unsigned k = 0; k < count; ++k) f.idx[k] = static_cast<std::int32_t>(run[k]);
      map.facets.push_back(f);
    }
  }
  return true;
}

}  // namespace

// Belongs before ImportTriangulateFacets, which copies the indices of small polygons without a
// range test of its own.
bool GroupPolygonsInRange(const Group& group) {
  const std::size_t points = group.points->items.size();
  for (unsigned long index : group.polygonPoints->items)
    if (index >= points) return false;
  return true;
}

bool ImportReadPoints(Group& group, PolyMesh& mesh) {
  if (group.points->items.empty()) return false;
  // The whole list goes over in order, so in a mesh that was empty point i becomes vertex i.
  MeshAddVertices(mesh, static_cast<int>(group.points->items.size()), group.points->items.data(),
                  group.PointNormalData(), group.PointTexCoordData(), nullptr, group.PointColorData());
  return true;
}

// Polygons of up to four corners become one facet as they are; larger ones become triangles. Empty
// polygons give neither a facet nor a list entry.
void ImportTriangulateFacets(Group& group, PolyMesh& mesh, TriangulationList& triangulations) {
  triangulations.clear();
  for (int p = 0; p < PolygonCount(group); ++p) {
    unsigned count = 0;
    BabelLib::Bab_ARGB color;
    int material = -1;
    const unsigned long* idx = group.GetPolygon(p, &count, &color, &material);
    if (count == 0) continue;
    if (count <= 4) {
      std::int32_t v[4];
      for (unsigned k = 0; k < count; ++k) v[k] = static_cast<std::int32_t>(idx[k]);
      MeshAddFacet(mesh, static_cast<int>(count), v, PackColor(color), material, 0);
      continue;
    }
    // Added even if no triangles result, so that the list stays in step with the large polygons.
    triangulations.emplace_back();
    std::vector<MeshPoint3> points;
    for (unsigned k = 0; k < count; ++k) {
      const MeshVertex& vertex = mesh.vertices.at(idx[k]);
      points.push_back({vertex.x, vertex.y, vertex.z});
    }
    TriangulateFace(points, triangulations.back());
    if (points.size() > count) {
      ImportAddTriangulationPoints(group, p, points, mesh);
      // Fetched again because the insertion changed the polygon: the old pointer may be stale, and
      // triangles may name corners that did not exist before.
      idx = group.GetPolygon(p, &count, &color, &material);
    }
    for (const FaceTriangle& t : triangulations.back()) {
      const std::int32_t v[3] = {static_cast<std::int32_t>(idx[t[0]]), static_cast<std::int32_t>(idx[t[1]]),
                                 static_cast<std::int32_t>(idx[t[2]])};
      MeshAddFacet(mesh, 3, v, PackColor(color), material, 0);
    }
  }
}

// Gives each point the triangulation added a normal, texture coordinate and colour, then appends
// it to group and mesh alike so that their numbering stays equal. The first entries of points must
// be the polygon's corners in order.
void ImportAddTriangulationPoints(Group& group, int polygon, const std::vector<MeshPoint3>& points, PolyMesh& mesh) {
  unsigned count = 0;
  const unsigned long* idx = group.GetPolygon(polygon, &count, nullptr, nullptr);
  const int n = static_cast<int>(count);
  const int added = static_cast<int>(points.size()) - n;
  if (added <= 0) return;
  const GroupSpace::CornerIndexList* ci = group.GetCornerIndices();
  const bool hasNormals = !group.normals->items.empty();
  const bool hasTex = !group.texCoords->items.empty();
  const bool hasColors = !group.pointColors->items.empty();
  const auto normalAt = [&](int c) {
    return CornerValue(group.normals->items, ci ? &ci->normalCorners : nullptr, ci ? &ci->normalStarts : nullptr,
                       polygon, c, idx[c]);
  };
  const auto texAt = [&](int c) {
    return CornerValue(group.texCoords->items, ci ? &ci->texCoordCorners : nullptr, ci ? &ci->texCoordStarts : nullptr,
                       polygon, c, idx[c]);
  };
  const auto colorAt = [&](int c) {
    // Colours are read by point index only; a point without one counts as all zeros.
    return idx[c] < group.pointColors->items.size() ? ColorOf(group.pointColors->items[idx[c]])
                                                    : std::array<float, 4>{0, 0, 0, 0};
  };
  // All values are worked out before the insertion, as the lookups read the polygon and the lists
  // that it changes.
  std::vector<AddedValues> values(added);
  for (int a = 0; a < added; ++a) {
    const MeshPoint3& point = points[n + a];
    AddedValues& out = values[a];
    bool onSide = false;
    for (int c = 0; c < n && !onSide; ++c) {
      const int d = (c + 1) % n;
      // A parametric test on unit vectors, so that it holds at any scale.
      MeshPoint3 toC = Sub3(points[c], point), toD = Sub3(points[d], point);
      // The lengths are needed for the blend and must be taken before the vectors are normalised.
      const float lc = Length3(toC), ld = Length3(toD);
      // Between two corners the directions to them are opposite and the dot product is near -1;
      // the limit of -0.99 asks for an angle of about 172 degrees or more.
      if (!Normalize3(toC, 1e-12f) || !Normalize3(toD, 1e-12f) || Dot3(toC, toD) >= -0.99f) continue;
      onSide = true;
      // The share of corner d: at distance 1 from c and 3 from d, t is 0.25 and c counts for 0.75.
      const float t = lc / (lc + ld);
      const auto nc = normalAt(c), nd = normalAt(d);
      if (nc && nd) out.normal = Add3(Mul3(*nc, 1 - t), Mul3(*nd, t));
      const auto tc = texAt(c), td = texAt(d);
      if (tc && td) out.texCoord = Add3(Mul3(*tc, 1 - t), Mul3(*td, t));
      const auto cc = colorAt(c), cd = colorAt(d);
      // Rounds to the nearest whole value: halfway between 100 and 201 gives 151. A blend of two
      // bytes stays within 0..255, so the later cast fits.
      for (int k = 0; k < 4; ++k) out.color[k] = std::floor((1 - t) * cc[k] + t * cd[k] + 0.5f);
    }
    if (!onSide) {
      // Off every side, the point takes the values of the corner it coincides with. If it meets
      // none, the loop runs out and the last values found remain.
      for (int c = 0; c < n; ++c) {
        if (const auto v = normalAt(c)) out.normal = *v;
        if (const auto v = texAt(c)) out.texCoord = *v;
        out.color = colorAt(c);
        if (Length3(Sub3(points[c], point)) < 0.000001f) break;
      }
    }
    // A blend of two unit normals is shorter than one; halfway between perpendicular ones its
    // length is about 0.71.
    Normalize3(out.normal);
  }
  std::vector<TW_Point3<float>> pos(added), nor(added), tex(added);
  std::vector<BabelLib::Bab_ARGB> col(added);
  for (int a = 0; a < added; ++a) {
    pos[a] = ToGroup(points[n + a]);
    nor[a] = ToGroup(values[a].normal);
    tex[a] = ToGroup(values[a].texCoord);
    const auto& c = values[a].color;
    col[a] = {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]),
              static_cast<std::uint8_t>(c[3])};
  }
  const bool perPointNormals = hasNormals && !(ci && !ci->normalStarts.empty());
  const bool perPointTex = hasTex && !(ci && !ci->texCoordStarts.empty());
  // Null marks an attribute the group does not have, so that no list is started for it.
  group.InsertPolygonPoints(polygon, added, pos.data(), hasNormals ? nor.data() : nullptr,
                            hasTex ? tex.data() : nullptr, hasColors ? col.data() : nullptr);
  // The mesh's maps hold values only where the group reads them per point.
  const auto present = [](const auto& list, int slot) { return static_cast<int>(list.size()) > slot && list[slot]; };
  MeshAddVertices(mesh, added, pos.data(),
                  perPointNormals && present(mesh.pointMaps, kNormalSlot) ? nor.data() : nullptr,
                  perPointTex && present(mesh.pointMaps, kTexCoordSlot) ? tex.data() : nullptr, nullptr,
                  hasColors && present(mesh.colorMaps, 0) ? col.data() : nullptr);
}

// Moves attributes stored by corner from the group into the mesh maps. Without corner indices
// there is nothing to move, and that counts as success. A run that does not fit its polygon gives
// false.
bool ImportReadCornerMaps(Group& group, PolyMesh& mesh, const TriangulationList& triangulations) {
  GroupSpace::CornerIndexList* ci = group.GetCornerIndices();
  if (!ci) return true;
  const auto readSet = [&](int slot, const std::vector<TW_Point3<float>>& values, const Corners& corners,
                           const Corners& starts, bool normalise) {
    if (starts.empty() || values.empty()) return true;
    // Drops the map filled point by point earlier, whose facets would otherwise mix with those by
    // corner.
    if (static_cast<int>(mesh.pointMaps.size()) > slot) mesh.pointMaps[slot].reset();
    PointMap& map = MeshMapSlot(mesh.pointMaps, slot);
    // All values are copied in order, unused ones too, so that the run indices hold without
    // renumbering.
    for (const TW_Point3<float>& v : values) {
      MeshPoint3 p = ToMesh(v);
      if (normalise) Normalize3(p);
      map.values.push_back(p);
    }
    return ReadCornerSet(group, corners, starts, triangulations, map);
  };
  const bool normalsOk = readSet(kNormalSlot, group.normals->items, ci->normalCorners, ci->normalStarts, true);
  // Only values that were read by corner are cleared; those held per point stay in the group.
  if (!ci->normalStarts.empty() && !group.normals->items.empty()) group.ClearNormals();
  const bool texOk = readSet(kTexCoordSlot, group.texCoords->items, ci->texCoordCorners, ci->texCoordStarts, false);
  if (!ci->texCoordStarts.empty() && !group.texCoords->items.empty()) group.ClearTexCoords();
  // Comes last, because ci and the runs read through it belong to the indices being removed.
  group.SetCornerIndices(nullptr);
  return normalsOk && texOk;
}

// Replaces the group's contents. The first pass collects every distinct corner combination, the
// second numbers them in sorted order and writes the points, and the third builds the polygons.
// Vertex 5 with normal 2 and texture coordinates 7 and 9 becomes two points, while corners that
// agree in everything share one.
void ImportWriteGroup(Group& group, const PolyMesh& mesh) {
  group.Clear();
  const PointMap* normals = MeshGetMap(mesh, mesh.pointMaps, kNormalSlot);
  const PointMap* tex = MeshGetMap(mesh, mesh.pointMaps, kTexCoordSlot);
  const PointMap* aux = MeshGetMap(mesh, mesh.pointMaps, kAuxPointSlot);
  const ColorMap* colors = MeshGetMap(mesh, mesh.colorMaps, 0);
  // vertex, normal, texture coordinate, then the negated auxiliary point
  // and colour, so that one ascending order gives their descending order.
  using Tuple = std::array<std::int64_t, 5>;
  std::map<Tuple, int> numbers;
  std::vector<std::vector<Tuple>> facetTuples(mesh.facets.size());
  for (std::size_t i = 0; i < mesh.facets.size(); ++i) {
    const MeshFacet& f = mesh.facets[i];
    for (int k = 0; k < f.count && k < 4; ++k) {
      // An absent map gives -1 for every corner, so it never splits points. A present map must
      // have a facet for each mesh facet.
      const auto at = [&](const auto* map) -> std::int64_t { return map ? map->facets[i].idx[k] : -1; };
      const Tuple t{f.v[k], at(normals), at(tex), -at(aux), -at(colors)};
      // The 0 only holds the place: a number is the position in the finished order, unknown until
      // all corners are in.
      numbers.emplace(t, 0);
      facetTuples[i].push_back(t);
    }
  }
  int next = 0;
  for (auto& [t, number] : numbers) {
    number = next;
    // at() throws on an index out of range; a negative one becomes a huge unsigned value and is
    // caught as well.
    const MeshVertex& v = mesh.vertices.at(static_cast<std::size_t>(t[0]));
    group.SetPoint(next, {v.x, v.y, v.z});
    if (normals) group.SetNormal(next, ToGroup(normals->values.at(static_cast<std::size_t>(t[1]))));
    if (tex) group.SetTexCoord(next, ToGroup(tex->values.at(static_cast<std::size_t>(t[2]))));
    if (colors) {
      // The index was stored negated for sorting, so it is negated back here.
      const BabelLib::Bab_ARGB c = UnpackColor(colors->values.at(static_cast<std::size_t>(-t[4])));
      group.SetPointColor(next, c.a, c.r, c.g, c.b);
    }
    ++next;
  }
  for (std::size_t i = 0; i < mesh.facets.size(); ++i) {
    std::vector<unsigned long> corners;
    // The lookup always finds an entry, as the first pass entered every tuple.
    for (const Tuple& t : facetTuples[i]) corners.push_back(static_cast<unsigned long>(numbers[t]));
    group.AddPolygon(corners, UnpackColor(mesh.facets[i].color), mesh.facets[i].material);
  }
  if (!mesh.frame.present) return;
  std::vector<unsigned long> quad;
  for (int k = 0; k < 4; ++k) {
    // The frame's four corners get new numbers after the last point and are not merged with the
    // others: after 24 points they are 24..27.
    group.SetPoint(next, ToGroup(mesh.frame.position[k]));
    group.SetTexCoord(next, ToGroup(mesh.frame.texCoord[k]));
    if (!mesh.pointMaps.empty() && mesh.pointMaps[kNormalSlot]) group.SetNormal(next, ToGroup(mesh.frame.normal[k]));
    // Set only if the mesh has colours, so that the frame does not start a colour list by itself.
    if (!mesh.colorMaps.empty() && mesh.colorMaps[0]) group.SetPointColor(next, 255, 255, 255, 255);
    quad.push_back(static_cast<unsigned long>(next++));
  }
  group.AddPolygon(quad, UnpackColor(mesh.frame.color), 0);
}
