// A display mesh as the exported mesh: colours to materials in first-seen
// order, quads split along their first diagonal, degenerate triangles and
// other polygon sizes dropped, a deformed mesh counted and walked on its own
// vertices, and texture coordinates projected (also from a texture list
// shorter than the vertices).
#include "animator/interchange/shockwave/shockwave_mesh_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"
#include "animator/interchange/u3d/u3d_writer.h"

namespace {

using Colour = std::array<std::uint8_t, 4>;
constexpr Colour kRed{255, 255, 0, 0}, kGreen{255, 0, 255, 0}, kBlue{255, 0, 0, 255};

std::unique_ptr<VertexList> Points(const std::vector<std::array<double, 3>>& points) {
  auto list = VertexList_New(12, 0);
  for (const auto& p : points) list->PushBack(p.data());
  return list;
}

void AddPolygon(PolygonSet& set, const std::vector<std::int32_t>& indices, const Colour& colour) {
  set.Add(indices, colour, 0, Fxyz{});
}

const std::vector<std::array<double, 3>> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// The mesh compiled and read back from a file.
u3d_reference::MeshRecord RoundTrip(U3D::AuthorMeshGroup& group) {
  std::unique_ptr<U3D::ModelResource> model;
  EXPECT_EQ(U3D::Compile(group, nullptr, {}, &model), U3D::kOk);
  U3D::Scene scene;
  std::uint32_t id = 0;
  scene.Add(U3D::kModelPalette, "Mesh", &id);
  scene.SetResource(U3D::kModelPalette, id, std::move(model));
  auto node = std::make_unique<U3D::Node>(U3D::NodeKind::kModel);
  node->parent = 0, node->resource = id;
  scene.Add(U3D::kNodePalette, "Mesh_node", &id);
  scene.SetResource(U3D::kNodePalette, id, std::move(node));
  std::vector<std::uint8_t> file;
  EXPECT_EQ(U3D::Write(scene, {}, &file), U3D::kOk);
  const u3d_reference::File f = u3d_reference::Read(file);
  for (const std::string& e : f.errors) ADD_FAILURE() << e;
  return f.meshes.at("Mesh");
}

TEST(ShockWaveMeshGeometry, ACubesQuadsBecomeTwelveTrianglesWithMaterialsInFirstSeenOrder) {
  PolygonSet set;
  const std::vector<std::vector<std::int32_t>> quads = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                        {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  const Colour colours[6] = {kRed, kGreen, kRed, kBlue, kGreen, kRed};
  for (int q = 0; q < 6; ++q) AddPolygon(set, quads[q], colours[q]);
  AddPolygon(set, {0, 1, 2, 3, 4}, kBlue);  // a pentagon adds nothing
  const auto vertices = Points(kCube);
  const auto normals = Points({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
  ShockWaveMeshSources s;
  s.polygons = &set, s.ownVertices = vertices.get(), s.positions = vertices.get(), s.normals = normals.get();
  ShockWaveColourTable table;
  U3D::AuthorMeshGroup group;
  group.Initialize(1);
  EXPECT_EQ(ShockWaveBuildMesh(s, table, *group.Mesh(0)), 12u);
  ASSERT_EQ(table.Size(), 3u);
  EXPECT_EQ(table.At(0), (ShockWaveColourTable::Colour{255, 0, 0}));
  EXPECT_EQ(table.At(1), (ShockWaveColourTable::Colour{0, 255, 0}));
  EXPECT_EQ(table.At(2), (ShockWaveColourTable::Colour{0, 0, 255}));
  const u3d_reference::MeshRecord m = RoundTrip(group);
  ASSERT_EQ(m.faces.size(), 12u);
  EXPECT_EQ(m.positionCount, 8u);
  const std::uint32_t expectedShading[6] = {0, 1, 0, 2, 1, 0};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(m.faces[k].shading, expectedShading[k / 2]) << k;
  EXPECT_EQ(std::vector<std::uint32_t>(m.faces[0].position, m.faces[0].position + 3), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(std::vector<std::uint32_t>(m.faces[1].position, m.faces[1].position + 3), (std::vector<std::uint32_t>{2, 3, 0}));
  for (int i = 0; i < 8; ++i)
    for (int a = 0; a < 3; ++a) EXPECT_EQ(m.positions[3 * i + a], float(kCube[i][a]));
  EXPECT_EQ(m.normals[3 * 4 + 2], 1.0f) << "the mesh's own normals in crease mode 0";
}

TEST(ShockWaveMeshGeometry, TrianglesBelowTheSmallestAreaAndOtherSizesAreDropped) {
  // Right triangles of legs 1 and 2h: area h.
  const struct {
    double area;
    bool counts;
  } cases[] = {{1.1e-05, false}, {1.2e-05, true}, {1.1920928955078125e-05, true}, {0, false}};
  for (const auto& c : cases) {
    const auto v = Points({{0, 0, 0}, {1, 0, 0}, {0, 2 * c.area, 0}});
    PolygonSet set;
    AddPolygon(set, {0, 1, 2}, kRed);
    AddPolygon(set, {0, 1}, kGreen);
    EXPECT_EQ(ShockWaveCountTriangles(set, *v, false, nullptr), c.counts ? 1u : 0u) << c.area;
  }
  // Colours differing in one component are two materials; a single colour
  // group puts none in the table.
  const auto v = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  PolygonSet set;
  AddPolygon(set, {0, 1, 2}, {255, 10, 20, 30});
  AddPolygon(set, {2, 1, 0}, {255, 10, 20, 31});
  ShockWaveColourTable table;
  EXPECT_EQ(ShockWaveCountTriangles(set, *v, false, &table), 2u);
  EXPECT_EQ(table.Size(), 2u);
  ShockWaveColourTable single;
  ShockWaveCountTriangles(set, *v, true, &single);
  EXPECT_EQ(single.MaterialCount(), 1u);
}

// A deformation that opens a face degenerate in the display mesh and
// collapses one that is not: both the count and the walk judge the display
// mesh's own vertices, so exactly the counted faces are written, the
// collapsed one among them, with the deformed positions.
TEST(ShockWaveMeshGeometry, ADeformedMeshIsCountedAndWalkedOnItsOwnVertices) {
  const auto own = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
  const auto deformed = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}});
  // Face 0 (0, 1, 2) is degenerate in the display mesh; opened by moving 2.
  auto opened = Points({{0, 0, 0}, {1, 0, 0}, {2, 3, 0}, {0, 1, 0}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}});
  PolygonSet set;
  AddPolygon(set, {0, 1, 2}, kRed);
  AddPolygon(set, {0, 1, 3}, kRed);
  AddPolygon(set, {4, 5, 6}, kGreen);  // collapsed by the deformation
  for (const VertexList* positions : {deformed.get(), opened.get()}) {
    ShockWaveMeshSources s;
    s.polygons = &set, s.ownVertices = own.get(), s.positions = positions, s.normals = nullptr;
    ShockWaveColourTable table;
    U3D::AuthorMeshGroup group;
    group.Initialize(1);
    ASSERT_EQ(ShockWaveBuildMesh(s, table, *group.Mesh(0)), 2u);
    const u3d_reference::MeshRecord m = RoundTrip(group);
    ASSERT_EQ(m.faceCount, 2u);
    ASSERT_EQ(m.faces.size(), 2u);
    EXPECT_EQ(m.faces[1].position[0], 4u) << "the collapsed face is written";
    EXPECT_EQ(m.positions[3 * 5], 5.0f) << "positions are the deformed ones";
  }
}

// Three texture-list entries for four vertices: the coordinates come from
// the positions, projected, with a warning; a flat projection of a unit
// quad gives its corners.
TEST(ShockWaveMeshGeometry, ATextureListShorterThanTheVerticesIsProjectedFromThePositions) {
  const auto quad = Points({{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}});
  const auto shortList = Points({{9, 9, 0}, {9, 9, 0}, {9, 9, 0}});
  PolygonSet set;
  AddPolygon(set, {0, 1, 2, 3}, kRed);
  ProjectionParams flat;
  flat.Set(1, Atlas::Matrix4{}, 1, 1, 0);
  for (const bool shorter : {true, false}) {
    ShockWaveMeshSources s;
    s.polygons = &set, s.ownVertices = quad.get(), s.positions = quad.get();
    s.textureReference = shorter ? shortList.get() : quad.get();
    s.layers = {flat};
    ShockWaveColourTable table;
    U3D::AuthorMeshGroup group;
    group.Initialize(1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(ShockWaveBuildMesh(s, table, *group.Mesh(0)), 2u);
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings, shorter ? "WARNING: texture list shorter than vertices, projected from positions\n" : "");
    const u3d_reference::MeshRecord m = RoundTrip(group);
    ASSERT_EQ(m.coordinates.size(), 4u * 4);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(m.coordinates[4 * i], corners[i][0]) << i;
      EXPECT_FLOAT_EQ(m.coordinates[4 * i + 1], corners[i][1]) << i;
    }
    ASSERT_EQ(m.faces[1].texture.size(), 3u);
    EXPECT_EQ(m.faces[1].texture, (std::vector<std::uint32_t>{2, 3, 0}));
  }
}

}  // namespace
