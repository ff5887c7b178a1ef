/*
 * Builds the groups and meshes the tests start from. A GroupSpec is plain data: FillGroup and
 * AddGroup turn it into a translator group, MeshOf into a PolyMesh. The cube shapes all derive
 * from one table of quads, so its corner and facet order carries through to the indices the tests
 * expect.
 */
#include "animator/translators/mesh/tests/mesh_fixtures.h"

#include "animator/translators/tw_translator.h"

void FillGroup(GroupSpace::Group& group, const GroupSpec& spec) {
  group.name = spec.name;
  group.parentId = spec.parentId;
  group.points->items = spec.points;
  // Polygons past the end of spec.materials get material -1, so a spec may leave the list empty or
  // short.
  for (std::size_t i = 0; i < spec.polygons.size(); ++i)
    group.AddPolygon(spec.polygons[i], {255, 200, 100, 50}, i < spec.materials.size() ? spec.materials[i] : -1);
}

GroupSpace::Group* AddGroup(TW_Translator& translator, const GroupSpec& spec, int id) {
  auto* group = new GroupSpace::Group;
  FillGroup(*group, spec);
  // Read before the insertion: with three groups present the new id is 3, while afterwards the
  // count would already include this one.
  if (id < 0) id = translator.GetGroupCount();
  translator.InsertGroup(id, group);
  group->id = id;
  return group;
}

namespace {
// Wound outward: (0, 3, 2, 1) runs clockwise seen from above, so the bottom faces down. Quad i
// becomes triangles 2i and 2i + 1.
const Polygons kCubeQuads = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
}

GroupSpec CubeQuads(const std::string& name, float o) {
  GroupSpec s;
  s.name = name;
  s.points = {{o, 0, 0}, {o + 1, 0, 0}, {o + 1, 1, 0}, {o, 1, 0}, {o, 0, 1}, {o + 1, 0, 1}, {o + 1, 1, 1}, {o, 1, 1}};
  s.polygons = kCubeQuads;
  return s;
}

GroupSpec CubeTriangles(const std::string& name, float origin) {
  GroupSpec s = CubeQuads(name, origin);
  s.polygons.clear();
  for (const auto& q : kCubeQuads) {
    s.polygons.push_back({q[0], q[1], q[2]});
    s.polygons.push_back({q[0], q[2], q[3]});
  }
  return s;
}

GroupSpec TwoCubes(const std::string& name) {
  GroupSpec a = CubeTriangles(name, 0), b = CubeTriangles(name, 5);
  for (auto p : b.polygons) {
    // The loop holds a copy of the polygon; adding 8 skips the first cube's points, so triangle 12
    // starts at vertex 8.
    for (auto& i : p) i += 8;
    a.polygons.push_back(p);
  }
  a.points.insert(a.points.end(), b.points.begin(), b.points.end());
  return a;
}

GroupSpec Keyhole(float k) {
  GroupSpec s;
  s.name = "Keyhole";
  // The outer square runs counter-clockwise and the hole clockwise, joined by a slit from (0, 5)
  // to (3, 5) that is walked both ways.
  const float xy[12][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {3, 5},
                           {3, 7}, {7, 7},  {7, 3},   {3, 3},  {3, 5}, {0, 5}};
  for (const auto& p : xy) s.points.push_back({p[0] * k, p[1] * k, 0});
  s.polygons = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  return s;
}

PolyMesh MeshOf(const GroupSpec& spec) {
  PolyMesh mesh;
  MeshAddVertices(mesh, static_cast<int>(spec.points.size()), spec.points.data(), nullptr, nullptr, nullptr, nullptr);
  for (const auto& p : spec.polygons) {
    std::vector<std::int32_t> v(p.begin(), p.end());
    // With no flags set, a quad is stored as one facet.
    MeshAddFacet(mesh, static_cast<int>(v.size()), v.data(), 0, -1, 0);
  }
  return mesh;
}

double SignedAreaZ(const PolyMesh& mesh) {
  double area = 0;
  for (const MeshFacet& f : mesh.facets)
    for (int k = 0; k < f.count; ++k) {
      const MeshVertex& a = mesh.vertices[f.v[k]];
      const MeshVertex& b = mesh.vertices[f.v[(k + 1) % f.count]];
      // Shoelace sum: downward facets count as negative, so a closed cube gives 0, and a
      // two-corner segment cancels itself.
      area += 0.5 * (double(a.x) * b.y - double(b.x) * a.y);
    }
  return area;
}
