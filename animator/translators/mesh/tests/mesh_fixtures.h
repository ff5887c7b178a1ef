#pragma once
// Small code-built groups and meshes the mesh import tests share.
#include <string>
#include <vector>

#include "animator/translators/group.h"
#include "animator/translators/mesh/poly_mesh.h"

class TW_Translator;

using Polygons = std::vector<std::vector<unsigned long>>;

struct GroupSpec {
  std::string name;
  std::vector<TW_Point3<float>> points;
  Polygons polygons;
  std::vector<int> materials;  // one per polygon, -1 when empty
  int parentId = -1;
};

// A group at the next free id.
GroupSpace::Group* AddGroup(TW_Translator& translator, const GroupSpec& spec, int id = -1);
void FillGroup(GroupSpace::Group& group, const GroupSpec& spec);

// A closed unit cube offset by origin: 8 points and 6 outward quads, or 12
// outward triangles.
GroupSpec CubeQuads(const std::string& name, float origin = 0);
GroupSpec CubeTriangles(const std::string& name, float origin = 0);
// Two cubes apart in one group.
GroupSpec TwoCubes(const std::string& name);
// The square (0..10)^2 with the hole (3..7)^2, as one 12-corner keyhole outline.
GroupSpec Keyhole(float scale = 1);

PolyMesh MeshOf(const GroupSpec& spec);
// The area of the mesh's facets projected onto z.
double SignedAreaZ(const PolyMesh& mesh);
