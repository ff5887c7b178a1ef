// The Geometry and Normal constraint kinds over a flat quad (the unit square
// in z = 0 of a group, normals +z) that a double of the mesh service offers;
// the constrained element's parent is the probe.
#include <cmath>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/geometry_normal_constraints.h"
#include "animator/rigging/surface_mesh_services.h"
#include "animator/rigging/tests/unit_quad.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/rotation_order.h"
#include "base/object_list.h"

namespace {

class QuadMeshes : public SurfaceMeshServices {
 public:
  bool SurfaceMeshOf(Element* group, SurfaceMesh& out) override {
    if (group == empty) {
      out.vertices = &none;
      out.polygons = &noPolygons;
      return true;
    }
    out.vertices = &quad.vertices;
    out.normals = &quad.normals;
    out.polygons = &quad.polygons;
    out.edges = quad.edges;
    out.pointMatrix.SetIdentity();
    if (group == raised) out.pointMatrix.m[3][2] = 2;
    return true;
  }
  UnitQuad quad;
  Element* raised = nullptr;  // its quad lies in z = 2
  CVertexListVec<Fxyz> none;
  PolygonSet noPolygons;
  Element* empty = nullptr;
};

class GeometryNormalTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Rigging::Install(&ConstraintRiggingServices());
    SurfaceMeshes::Install(&meshes);
    quad = Add(kKindGroup);
    probe = Element(1, 2, 0, 0);
    e = Element(1, 3, 0, 0);
    Atlas::ObjectNodeSetParent(e, probe);
  }
  void TearDown() override {
    SurfaceMeshes::Install(nullptr);
    ElementList_DeleteAll();
    SceneTest::TearDown();
  }
  // A full element with a position vector and Euler angles at the point.
  ::Element* Element(int, double x, double y, double z) {
    ::Element* el = Add(kKindEffector);
    el->transformModes = 1u | 3u << 4;
    el->rotationOrder = Atlas::kRotateZXY;
    AddFolder(el, kConstraintTransformFolder);
    WithVector(AddChannel(el, 1010), 0, 0, 0);
    for (std::int32_t id : {1120, 1130, 1140}) WithValue(AddChannel(el, id), 0.0);
    Place(el, x, y, z);
    return el;
  }
  static void Place(::Element* el, double x, double y, double z) {
    Atlas::Matrix4& world = el->transform.m[kWorldMatrixIndex];
    world.SetIdentity();
    world.m[3][0] = x, world.m[3][1] = y, world.m[3][2] = z;
  }
  static std::vector<double> Position(::Element* el) {
    double v[3] = {};
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(el), 1010), ValueTypeThree, v);
    return {v[0], v[1], v[2]};
  }
  static double Angle(::Element* el, std::int32_t id) { return ScalarOf(Channel_FindById(Element_GetChannels(el), id)); }
  std::unique_ptr<ConstraintEngineGeometry> Geometry() {
    return std::unique_ptr<ConstraintEngineGeometry>(
        dynamic_cast<ConstraintEngineGeometry*>(ConstraintGeometryKind().CreateEngine(e)));
  }

  QuadMeshes meshes;
  ::Element* quad = nullptr;
  ::Element* probe = nullptr;
  ::Element* e = nullptr;
};

TEST_F(GeometryNormalTest, TheElementMovesOntoTheNearestSurfacePoint) {
  const struct {
    double x, y, z;
    std::vector<double> world;
  } cases[] = {
      {0.5, 0.25, 3, {0.5, 0.25, 0}},  // over the middle: on the surface
      {1.5, 0.5, 0.5, {1, 0.5, 0}},    // beyond an edge: on the edge
      {2, -1, 0, {1, 0, 0}},           // beyond a corner: on the corner vertex
  };
  auto geometry = Geometry();
  for (const auto& c : cases) {
    Place(probe, c.x, c.y, c.z);
    geometry->Evaluate({{quad, 1}});
    // The position channel holds the point in the parent's frame.
    const std::vector<double> p = Position(e);
    EXPECT_NEAR(p[0] + c.x, c.world[0], 1e-6);
    EXPECT_NEAR(p[1] + c.y, c.world[1], 1e-6);
    EXPECT_NEAR(p[2] + c.z, c.world[2], 1e-6);
  }
}

TEST_F(GeometryNormalTest, SurfaceNormalTurnsTheElementOnlyWhenAsked) {
  Place(probe, 0.5, 0.5, 2);
  auto geometry = Geometry();
  geometry->Evaluate({{quad, 1}});
  for (std::int32_t id : {1120, 1130, 1140}) EXPECT_EQ(Angle(e, id), 0.0);
  geometry->useSurfaceNormal = true;
  geometry->Evaluate({{quad, 1}});
  // Its Y axis stands along the quad's normal (+z): a quarter turn about x.
  EXPECT_NEAR(std::fabs(Angle(e, 1120)), 90.0, 1e-3);
  auto normal = std::unique_ptr<ConstraintEngineNormal>(
      dynamic_cast<ConstraintEngineNormal*>(ConstraintNormalKind().CreateEngine(e)));
  WithValue(Channel_FindById(Element_GetChannels(e), 1120), 0.0);
  const std::vector<double> before = Position(e);
  normal->Evaluate({{quad, 1}});
  EXPECT_NEAR(std::fabs(Angle(e, 1120)), 90.0, 1e-3);
  EXPECT_EQ(Position(e), before);  // the normal kind leaves the position
}

// Two quads weighted 3 and 1 put the element three quarters of the way to
// the first; an unchecked component, or one its joint locks, keeps its
// channel's value.
TEST_F(GeometryNormalTest, WeightsBlendTheSurfacePointsAndUncheckedComponentsStay) {
  ::Element* second = Add(kKindGroup);
  meshes.raised = second;
  Place(probe, 0.5, 0.5, 3);
  const struct {
    std::uint32_t options;
    std::int32_t jointType;
    std::vector<ConstraintEvaluationEntry> targets;
    std::vector<double> position;  // in the parent's frame
  } cases[] = {
      {0, 0, {{quad, 3}, {second, 1}}, {0, 0, 0.5 - 3}},
      {0, 0, {{quad, 1}, {second, 3}}, {0, 0, 1.5 - 3}},
      {1u << 1, 0, {{quad, 1}}, {0, 8, -3}},   // Y unchecked
      {0, 0x8000 | 0x04, {{quad, 1}}, {0, 0, 9}},  // a joint whose z does not move
  };
  for (const auto& c : cases) {
    WithVector(Channel_FindById(Element_GetChannels(e), 1010), 7, 8, 9);
    JointConstraint joint;
    Element_GetPivotRecord(e, &joint);
    joint.jointType = c.jointType;
    Element_SetPivotRecord(e, joint);
    auto geometry = Geometry();
    geometry->options = c.options;
    geometry->Evaluate(c.targets);
    const std::vector<double> p = Position(e);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.position[k], 1e-9) << c.options << " " << k;
  }
}

// Mended: a group with no vertices offers no surface; the element stays.
TEST_F(GeometryNormalTest, AnEmptyMeshLeavesTheElementWhereItWas) {
  ::Element* empty = Add(kKindGroup);
  meshes.empty = empty;
  WithVector(Channel_FindById(Element_GetChannels(e), 1010), 4, 5, 6);
  auto geometry = Geometry();
  geometry->Evaluate({{empty, 1}});
  EXPECT_EQ(Position(e), (std::vector<double>{4, 5, 6}));
  // A failed first target leaves the second alone.
  Place(probe, 0.5, 0.5, 1);
  geometry->Evaluate({{empty, 1}, {quad, 1}});
  EXPECT_NEAR(Position(e)[2], -1.0, 1e-9);
}

TEST_F(GeometryNormalTest, KindsNeedAParentAndGroupTargets) {
  EXPECT_TRUE(ConstraintGeometryKind().IsApplicable(e));
  EXPECT_FALSE(ConstraintGeometryKind().IsApplicable(probe));
  EXPECT_FALSE(ConstraintNormalKind().IsApplicable(probe));
  auto geometry = Geometry();
  EXPECT_TRUE(geometry->AcceptsTarget(quad));
  EXPECT_FALSE(geometry->AcceptsTarget(probe));
  // A body of tag 1001 restores the switch and the option word, search mode 0.
  Atlas::Strm_MemoryStream s;
  Atlas::Strm_Write32(s, 1001);
  Atlas::Strm_Write32(s, 1);
  Atlas::Strm_Write32(s, 0x205);
  s.SetPosition(0);
  geometry->searchMode = 1;
  geometry->Read(s, 12);
  EXPECT_TRUE(geometry->useSurfaceNormal);
  EXPECT_EQ(geometry->options, 0x205u);
  EXPECT_EQ(geometry->searchMode, 1);  // not in this body: kept
}

}  // namespace
