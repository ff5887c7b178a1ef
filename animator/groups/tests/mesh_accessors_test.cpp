/*
 * Checks where a mesh finds its lists when surface data may stand in for its own, and how
 * requested flips reach its polygons and normals. The tests build a fresh five-vertex mesh through
 * one helper and alter its fields directly before they call the accessors. A flip takes two steps:
 * the request is recorded first, and a separate apply call brings the lists into line with it. The
 * lists change in place, so the flip tests copy the old values out before applying.
 */
#include "animator/groups/mesh_accessors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<VertexList> Floats(std::initializer_list<Fxyz> items) {
  auto list = std::make_unique<CVertexListVec<Fxyz>>();
  list->Items().assign(items);
  return list;
}

// A mesh of a quad and a triangle with vertex normals, face normals, a
// face list and colours.
std::unique_ptr<GroupDisplayMesh> Mesh() {
  auto mesh = std::make_unique<GroupDisplayMesh>();
  mesh->vertices = Floats({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
  // The second normal has two non-zero parts, so a negation shows in its y, which goes from 0.6 to
  // -0.6.
  mesh->vertexNormals = Floats({{0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}});
  mesh->faceSet = std::make_unique<PolygonSet>();
  // The attributes 0x10 and 0x01 differ so that the flip test can see each polygon keep its own
  // bits beside the flipped mark.
  mesh->faceSet->Add({0, 1, 2, 3}, {1, 2, 3, 4}, 0x10u, Fxyz{0, 0, 1});
  mesh->faceSet->Add({1, 4, 2}, {5, 6, 7, 8}, 0x01u, Fxyz{0.5f, 0, 0.5f});
  mesh->faceNormals = Floats({{0, 0, 1}, {0.5f, 0, 0.5f}});
  mesh->faces = std::make_unique<std::vector<MeshFace>>(2);
  mesh->colours = std::make_unique<VertexColorList>();
  mesh->colours->colours = {1, 2, 3, 4, 5};
  return mesh;
}

TEST(MeshAccessors, SurfaceDecidesComponentByComponent) {
  auto mesh = Mesh();
  EXPECT_EQ(MeshGetVertices(mesh.get()), mesh->vertices.get());
  EXPECT_EQ(MeshGetVertexColors(mesh.get()), mesh->colours.get());
  EXPECT_EQ(MeshGetSurface(mesh.get()), nullptr);

  // This surface has vertices and polygons but no normals or edge table, so two answers come from
  // it and the rest fall back to the mesh.
  mesh->overrideCopy = std::make_unique<NURBSurfaceData>();
  mesh->overrideCopy->vertices = Floats({{9, 9, 9}});
  mesh->overrideCopy->polygons = std::make_unique<PolygonSet>();
  EXPECT_EQ(MeshGetSurface(mesh.get()), mesh->overrideCopy.get());
  EXPECT_EQ(MeshGetVertices(mesh.get()), mesh->overrideCopy->vertices.get());
  EXPECT_EQ(MeshGetPolygonSet(mesh.get()), mesh->overrideCopy->polygons.get());
  EXPECT_EQ(MeshGetVertexNormals(mesh.get()), mesh->vertexNormals.get());
  EXPECT_EQ(MeshGetFaceVector(mesh.get()), mesh->faces.get());
  EXPECT_EQ(MeshGetFaceNormals(mesh.get()), mesh->faceNormals.get());
  // The mere presence of surface data hides the colours.
  EXPECT_EQ(MeshGetVertexColors(mesh.get()), nullptr);
  // The count follows the surface's empty polygon set, not the two polygons of the mesh.
  EXPECT_EQ(MeshPolygonCount(mesh.get()), 0);
  // Only a surface edge table hides the mesh's face list and face normals.
  mesh->overrideCopy->edgeTable = std::make_unique<EdgeTable>(1);
  EXPECT_EQ(MeshGetFaceVector(mesh.get()), nullptr);
  EXPECT_EQ(MeshGetFaceNormals(mesh.get()), nullptr);
  EXPECT_EQ(MeshGetVertexNormals(mesh.get()), mesh->vertexNormals.get());

  // A null mesh answers null and 0 everywhere.
  EXPECT_EQ(MeshGetVertices(nullptr), nullptr);
  EXPECT_EQ(MeshGetUVList(nullptr, 0), nullptr);
  EXPECT_EQ(MeshPolygonCount(nullptr), 0);
  EXPECT_FALSE(MeshHasGeometry(nullptr));
  MeshApplyNormalFlips(nullptr);
}

TEST(MeshAccessors, UVListsByMapIndex) {
  auto mesh = Mesh();
  EXPECT_EQ(MeshGetUVList(mesh.get(), 5), nullptr);
  MeshSetUVList(mesh.get(), nullptr, 5);  // no entry: nothing changes
  EXPECT_TRUE(mesh->textureVertices.empty());
  MeshSetUVList(mesh.get(), Floats({{0, 0, 0}}), kMeshUVOwn);
  VertexList* own = MeshGetUVList(mesh.get(), kMeshUVOwn);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(MeshGetUVList(mesh.get(), kMeshUVPlugIn), nullptr);
  // The pointer in own must not be used after this call, so the list is looked up again.
  MeshSetUVList(mesh.get(), Floats({{1, 1, 0}}), kMeshUVOwn);  // replaces (the old list is freed)
  EXPECT_EQ(MeshGetUVList(mesh.get(), kMeshUVOwn)->Count(), 1);
  // Null for an existing entry removes the key itself and does not leave a null list behind, which
  // is why the map's count is checked.
  MeshSetUVList(mesh.get(), nullptr, kMeshUVOwn);
  EXPECT_EQ(mesh->textureVertices.count(kMeshUVOwn), 0u);

  // The surface's single coordinate list answers even for index 5, which has no entry in the mesh.
  mesh->overrideCopy = std::make_unique<NURBSurfaceData>();
  mesh->overrideCopy->textureCoordinates = Floats({{0.5f, 0.5f, 0}});
  EXPECT_EQ(MeshGetUVList(mesh.get(), 5), mesh->overrideCopy->textureCoordinates.get());
}

TEST(MeshAccessors, PolygonSizesCountOneToFourOnly) {
  auto mesh = Mesh();
  mesh->faceSet->Add({0, 1, 2, 3, 4}, {0, 0, 0, 0}, 0, Fxyz{});  // a pentagon
  mesh->faceSet->Add({0}, {0, 0, 0, 0}, 0, Fxyz{});
  mesh->faceSet->Add({0, 1}, {0, 0, 0, 0}, 0, Fxyz{});
  // The nines show that the counts are overwritten, not added to.
  std::int32_t counts[4] = {9, 9, 9, 9};
  // The five polygons have 4, 3, 5, 1 and 2 corners: one falls in each slot, and the pentagon is
  // in none, though the polygon count includes it.
  MeshCountPolygonSizes(mesh.get(), counts);
  EXPECT_EQ(std::vector<std::int32_t>(counts, counts + 4), (std::vector<std::int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(MeshPolygonCount(mesh.get()), 5);
  MeshCountPolygonSizes(nullptr, counts);
  EXPECT_EQ(std::vector<std::int32_t>(counts, counts + 4), (std::vector<std::int32_t>(4, 0)));
}

// Flattens a list to x, y, z in turn, so part c of item i is at 3 * i + c: index 4 is the y of the
// second item.
std::vector<double> Values(const VertexList& list) {
  std::vector<double> out;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    double v[4];
    list.Get(i, v);
    out.insert(out.end(), v, v + 3);
  }
  return out;
}

TEST(MeshFlips, RequestedFlipsAreAppliedOnceAndUndoneExactly) {
  auto mesh = Mesh();
  const PolygonSet before = *mesh->faceSet;
  const auto normals = Values(*mesh->vertexNormals);
  const auto faceNormals = Values(*mesh->faceNormals);

  // The request sets bits 0 and 2 and leaves bit 1 clear, hence the applied value of 1 + 4 = 5.
  MeshSetRequestedFlags(mesh.get(), true);
  EXPECT_TRUE(MeshGetFlag(mesh.get(), 0));
  EXPECT_FALSE(MeshGetFlag(mesh.get(), 1));
  EXPECT_TRUE(MeshGetFlag(mesh.get(), 2));
  EXPECT_TRUE(MeshHasRequestedFlags(mesh.get()));
  MeshApplyNormalFlips(mesh.get());
  EXPECT_EQ(mesh->appliedFlips, 5u);
  EXPECT_EQ(mesh->faceSet->indices[0], (std::vector<std::int32_t>{3, 2, 1, 0}));
  EXPECT_EQ(mesh->faceSet->attributes[0], 0x10u | kPolygonFlipped);
  EXPECT_EQ(mesh->faceSet->attributes[1], 0x01u | kPolygonFlipped);
  EXPECT_FLOAT_EQ(mesh->faceSet->normals[1].x, -0.5f);
  EXPECT_FLOAT_EQ(float(Values(*mesh->vertexNormals)[4]), -0.6f);
  EXPECT_FLOAT_EQ(float(Values(*mesh->faceNormals)[2]), -1.0f);

  // The same request again changes nothing.
  const PolygonSet flipped = *mesh->faceSet;
  MeshApplyNormalFlips(mesh.get());
  EXPECT_EQ(mesh->faceSet->indices, flipped.indices);
  EXPECT_EQ(mesh->faceSet->attributes, flipped.attributes);

  MeshSetRequestedFlags(mesh.get(), false);
  EXPECT_FALSE(MeshHasRequestedFlags(mesh.get()));
  MeshApplyNormalFlips(mesh.get());
  EXPECT_EQ(mesh->faceSet->indices, before.indices);
  EXPECT_EQ(mesh->faceSet->attributes, before.attributes);
  // Comparing bytes is stricter than comparing floats: a zero left as -0 after the two negations
  // would equal 0 but differ here.
  EXPECT_EQ(0, std::memcmp(mesh->faceSet->normals.data(), before.normals.data(), before.normals.size() * sizeof(Fxyz)));
  EXPECT_EQ(Values(*mesh->vertexNormals), normals);
  EXPECT_EQ(Values(*mesh->faceNormals), faceNormals);
}

TEST(MeshFlips, BitTwoNegatesOnlyVertexNormalsOfTheMeshItself) {
  auto mesh = Mesh();
  mesh->overrideCopy = std::make_unique<NURBSurfaceData>();
  mesh->overrideCopy->normals = Floats({{0, 0, 1}});
  const PolygonSet before = *mesh->faceSet;
  // The field is set directly because MeshSetRequestedFlags would request bit 0 as well, and that
  // reverses the polygons.
  mesh->requestedFlips = kMeshFlipNormals;
  MeshApplyNormalFlips(mesh.get());
  EXPECT_EQ(mesh->faceSet->indices, before.indices);
  EXPECT_EQ(mesh->faceSet->attributes, before.attributes);
  EXPECT_FLOAT_EQ(float(Values(*mesh->vertexNormals)[2]), -1.0f);
  EXPECT_FLOAT_EQ(float(Values(*mesh->faceNormals)[2]), 1.0f);
  EXPECT_FLOAT_EQ(float(Values(*mesh->overrideCopy->normals)[2]), 1.0f);
}

TEST(MeshGeometry, NeedsPolygonsAndVertices) {
  auto mesh = Mesh();
  EXPECT_TRUE(MeshHasGeometry(mesh.get()));
  mesh->faceSet.reset();
  EXPECT_FALSE(MeshHasGeometry(mesh.get()));
}

}  // namespace
