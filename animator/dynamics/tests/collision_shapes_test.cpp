/*
 * Checks the way from polygon faces to Bullet collision shapes. The helpers build meshes by hand
 * but send each face through a PolygonSet and RigidBodyMeshCopyFacets, so test meshes get their
 * triangles from the code under test. RigidBodyBuildParts then gives a triangle mesh part when its
 * flag is false, which still needs BuildShape, or convex hulls with their shapes already made when
 * it is true. The tests delete the shapes themselves. Most compare numbers, and one drops a box in
 * a live Bullet world.
 */
#include "animator/dynamics/simulation/collision_shapes.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "animator/display/polygons/polygon_set.h"

namespace {

using Triangle = std::array<std::int32_t, 3>;

// Keeps only the three corner indices of each facet, so that a whole mesh can be compared with a
// plain list.
std::vector<Triangle> Triangles(const RigidBodyMesh& r) {
  std::vector<Triangle> out;
  for (const MeshFacet& f : r.mesh.facets) out.push_back({f.v[0], f.v[1], f.v[2]});
  return out;
}

void AddVertex(RigidBodyMesh& r, float x, float y, float z) {
  MeshVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  r.mesh.vertices.push_back(v);
}
void AddFace(RigidBodyMesh& r, std::initializer_list<std::int32_t> corners) {
  PolygonSet set;
  set.Add(std::vector<std::int32_t>(corners), {255, 255, 255, 255}, 0, Fxyz{});
  // The face is triangulated into a temporary mesh and appended, which keeps the facets already in
  // r. Corners are not checked against the vertices, so a test can name a missing one on purpose.
  RigidBodyMesh faces;
  RigidBodyMeshCopyFacets(faces, &set);
  r.mesh.facets.insert(r.mesh.facets.end(), faces.mesh.facets.begin(), faces.mesh.facets.end());
}

// A box of the given size at the centre, its faces as quads wound outwards.
void AddBox(RigidBodyMesh& r, float cx, float cy, float cz, float sx = 1, float sy = 1, float sz = 1) {
  // Faces are offset by the vertices already present, so several boxes can share one mesh.
  const std::int32_t b = r.mesh.VertexCount();
  // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is therefore at
  // +x, -y, +z.
  for (int i = 0; i < 8; ++i)
    AddVertex(r, cx + (i & 1 ? sx : -sx) / 2, cy + (i & 2 ? sy : -sy) / 2, cz + (i & 4 ? sz : -sz) / 2);
  const std::int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) AddFace(r, {b + f[0], b + f[1], b + f[2], b + f[3]});
}

// A regular pentagon prism: the pentagons at y = 0 and y = 1.
RigidBodyMesh PentagonPrism(float radius) {
  RigidBodyMesh r;
  for (int level = 0; level < 2; ++level)
    for (int i = 0; i < 5; ++i) {
      // Corners lie 72 degrees apart starting on the +x axis: 0 to 4 at y = 0, then 5 to 9
      // directly above them.
      const double a = 2 * M_PI * i / 5;
      AddVertex(r, float(radius * std::cos(a)), float(level), float(radius * std::sin(a)));
    }
  AddFace(r, {4, 3, 2, 1, 0});
  AddFace(r, {5, 6, 7, 8, 9});
  for (int i = 0; i < 5; ++i) {
    // Wraps round to close the ring: for i = 4 the side is {4, 0, 5, 9}.
    const int j = (i + 1) % 5;
    AddFace(r, {i, j, j + 5, i + 5});
  }
  return r;
}

TEST(CollisionShapesTest, PolygonsBecomeFansOfTrianglesAndShortOnesNothing) {
  // Fewer than three corners give no triangle. A quad splits into {0, 1, 2} and {2, 3, 0}, whereas
  // five corners fan out from corner 0, so the order of indices differs between the two cases.
  struct Case {
    std::vector<std::int32_t> corners;
    std::vector<Triangle> triangles;
  } cases[] = {
      {{0, 1}, {}},
      {{0, 1, 2}, {{0, 1, 2}}},
      {{0, 1, 2, 3}, {{0, 1, 2}, {2, 3, 0}}},
      {{0, 1, 2, 3, 4}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
  };
  for (const Case& c : cases) {
    PolygonSet set;
    set.Add(c.corners, {255, 255, 255, 255}, 0, Fxyz{});
    RigidBodyMesh r;
    RigidBodyMeshCopyFacets(r, &set);
    EXPECT_EQ(Triangles(r), c.triangles) << c.corners.size();
  }
}

TEST(CollisionShapesTest, CloseVerticesAreWeldedAndBadIndicesLeftOut) {
  RigidBodyMesh r;
  AddVertex(r, 0, 0, 0);
  AddVertex(r, 1, 0, 0);
  AddVertex(r, 0, 1, 0);
  AddVertex(r, 1.000005f, 0, 0);  // the second vertex again, within the tolerance
  AddVertex(r, 2, 1, 0);
  AddFace(r, {0, 1, 2});
  AddFace(r, {3, 4, 2});
  AddFace(r, {0, 99, 2});  // names no vertex
  RigidBodyMeshClean(r);
  // Five vertices become four because vertex 3 merges into vertex 1. The face naming index 99 is
  // dropped, which leaves two of the three.
  EXPECT_EQ(r.mesh.VertexCount(), 4);
  ASSERT_EQ(r.mesh.FacetCount(), 2);
  // This facet was given as {3, 4, 2}; its first corner must now be the same index as the second
  // corner of {0, 1, 2}.
  EXPECT_EQ(r.mesh.facets[1].v[0], r.mesh.facets[0].v[1]);
}

TEST(CollisionShapesTest, AHullCentroidLeavesOutTrianglesNamingNoVertex) {
  const float v[] = {0, 0, 0, 2, 0, 0, 0, 2, 0};
  const std::uint32_t good[] = {0, 1, 2};
  const btVector3 c = HullCentroid(v, 3, good, 1);
  // The mean of the corners' x values: (0 + 2 + 0) / 3.
  EXPECT_NEAR(c.x(), 2.0 / 3, 1e-6);
  EXPECT_NEAR(c.y(), 2.0 / 3, 1e-6);
  // Index 3 is just past the last vertex: reading it would leave the block.
  const std::vector<float> block(v, v + 9);
  const std::uint32_t bad[] = {0, 1, 2, 0, 3, 2};
  // The second triangle names index 3 and must add nothing, so the result equals that of the good
  // triangle alone.
  const btVector3 d = HullCentroid(block.data(), 3, bad, 2);
  EXPECT_NEAR(d.x(), c.x(), 1e-6);
  // Three points on a line enclose no area, and the expected answer is then the origin rather than
  // the result of a division by zero.
  const float flat[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  EXPECT_EQ(HullCentroid(flat, 3, good, 1), btVector3(0, 0, 0));
}

TEST(CollisionShapesTest, AStaticBodysMeshIsShiftedByItsNegatedPivotOffset) {
  RigidBodyMesh r;
  AddBox(r, 0, 0, 0);
  RigidBodyShapeList list;
  RigidBodyShapeListInit(list, 3);
  const double pivot[3] = {1, 2, 3};
  RigidBodyBuildParts(r, false, pivot, list);
  ASSERT_EQ(list.parts.size(), 1u);
  auto* part = dynamic_cast<CShapePartGeom*>(list.parts[0].get());
  ASSERT_NE(part, nullptr);
  // Vertex 0 of the box is (-0.5, -0.5, -0.5). The offset is subtracted in x and y but added in z,
  // which gives (-1.5, -2.5, 2.5).
  EXPECT_FLOAT_EQ(part->vertices[0].x, -0.5f - 1);
  EXPECT_FLOAT_EQ(part->vertices[0].y, -0.5f - 2);
  EXPECT_FLOAT_EQ(part->vertices[0].z, -0.5f + 3);
  // Six quads of two triangles with three indices each.
  EXPECT_EQ(part->indices.size(), 36u);
}

// Every corner of an N-gon face is covered: a box dropped on a pentagon
// prism's top, away from the face's first triangle, comes to rest on it.
TEST(CollisionShapesTest, ABoxDroppedOnAPentagonPrismRestsOnItsTop) {
  RigidBodyMesh prism = PentagonPrism(4);
  RigidBodyShapeList list;
  const double none[3] = {0, 0, 0};
  RigidBodyBuildParts(prism, false, none, list);
  const float unit[3] = {1, 1, 1};
  list.parts[0]->BuildShape(unit, 0.02f);
  auto* mesh = static_cast<btBvhTriangleMeshShape*>(list.parts[0]->shape);
  const btIndexedMesh& indexed = static_cast<CShapePartGeom*>(list.parts[0].get())->meshInterface->getIndexedMeshArray()[0];
  // Each pentagon gives three triangles and each of the five sides two, 16 in all.
  EXPECT_EQ(indexed.m_numTriangles, 2 * 3 + 5 * 2);

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Mass 0 makes the ground static, as a btBvhTriangleMeshShape requires. The body only borrows
  // the shape.
  btRigidBody ground(0, nullptr, mesh);
  world.addRigidBody(&ground);
  btBoxShape box(btVector3(0.25f, 0.25f, 0.25f));
  btVector3 inertia;
  box.calculateLocalInertia(1, inertia);
  // Near the far side from the first triangle (corners 4, 3, 2 of the bottom).
  btTransform start(btQuaternion::getIdentity(), btVector3(-1.5f, 3, 0));
  btDefaultMotionState state(start);
  btRigidBody falling(btRigidBody::btRigidBodyConstructionInfo(1, &state, &box, inertia));
  world.addRigidBody(&falling);
  // Four simulated seconds; the fall itself takes about 0.6 s, and the rest lets the box settle.
  for (int i = 0; i < 240; ++i) world.stepSimulation(1.0f / 60, 10);
  // The prism's top is at y = 1 and the box's half height is 0.25. If the top face had a hole
  // there, the box would end up lower.
  EXPECT_NEAR(falling.getWorldTransform().getOrigin().y(), 1.25f, 0.05f);
  // Both bodies are locals declared after the world and so destroyed before it, which means they
  // must be taken out first.
  world.removeRigidBody(&falling);
  world.removeRigidBody(&ground);
  delete mesh;
}

// Holds the part list as a member so that TearDown frees the hull shapes even when an ASSERT ends
// a test early.
class ConvexDecompositionTest : public ::testing::Test {
 protected:
  static float Volume(const RigidBodyShapeList& list) {
    float v = 0;
    for (const auto& p : list.parts) v += p->volume;
    return v;
  }
  void TearDown() override {
    for (auto& p : list.parts) delete p->shape;
  }
  RigidBodyShapeList list;
};

TEST_F(ConvexDecompositionTest, AUnitCubeIsOneHullOfItsVolumeCentredOnItsCentroid) {
  RigidBodyMesh cube;
  // Placed away from the origin so that a hull left in mesh coordinates can be told from one moved
  // to its own centre.
  AddBox(cube, 5, 0, 0);
  const double none[3] = {0, 0, 0};
  RigidBodyBuildParts(cube, true, none, list);
  ASSERT_FALSE(list.parts.empty());
  EXPECT_NEAR(Volume(list), 1.0f, 0.05f);
  const CShapePart& part = *list.parts[0];
  auto* hull = dynamic_cast<btConvexHullShape*>(part.shape);
  ASSERT_NE(hull, nullptr);
  EXPECT_FLOAT_EQ(hull->getMargin(), 0.01f);
  EXPECT_NEAR(part.centre[0], 5, 0.05f);
  btVector3 mean(0, 0, 0);
  for (int i = 0; i < hull->getNumPoints(); ++i) mean += hull->getUnscaledPoints()[i];
  mean /= btScalar(hull->getNumPoints());
  // The hull's points are relative to part.centre, so their mean is near zero; left in mesh
  // coordinates it would be about 5 long.
  EXPECT_LT(mean.length(), 0.05f);
}

TEST_F(ConvexDecompositionTest, AnLShapeGivesSeveralHullsAndLoosePiecesAreDecomposedApart) {
  RigidBodyMesh l;
  // The bar's top is at y = 0.5, where the upright begins. The L is concave, so one hull would
  // also fill the empty corner beside the upright.
  AddBox(l, 0, 0, 0, 3, 1, 1);
  AddBox(l, -1, 1.5f, 0, 1, 2, 1);  // the upright, on the bar's left end
  const double none[3] = {0, 0, 0};
  RigidBodyBuildParts(l, true, none, list);
  EXPECT_GE(list.parts.size(), 2u);
  // The list is used again, and TearDown frees only the shapes still in it, so these go before the
  // clear.
  for (auto& p : list.parts) delete p->shape;
  list.parts.clear();

  RigidBodyMesh loose;
  for (float x : {0.0f, 3.0f, 6.0f}) AddBox(loose, x, 0, 0);
  RigidBodyBuildParts(loose, true, none, list);
  // Each cube on its own: no hull reaches across the gaps.
  EXPECT_GE(list.parts.size(), 3u);
  // Three unit cubes with gaps of 2 between them. A hull across two neighbours would have a volume
  // of 4, which the limit of 1.05 per part below catches.
  EXPECT_NEAR(Volume(list), 3.0f, 0.15f);
  int near[3] = {};
  for (const auto& p : list.parts) {
    EXPECT_LE(p->volume, 1.05f);
    // Cubes sit at x = 0, 3 and 6, so the centre over 3, rounded, is the cube's number: 2.9 gives
    // 1. The range is asserted before it indexes near.
    const int cube = int(std::lround(p->centre[0] / 3));
    ASSERT_TRUE(cube >= 0 && cube < 3) << p->centre[0];
    EXPECT_NEAR(p->centre[0], 3.0f * cube, 0.5f);
    ++near[cube];
  }
  // A count of three parts alone could come from one cube being split, so each cube must have a
  // hull of its own.
  for (int n : near) EXPECT_GE(n, 1);
}

}  // namespace
