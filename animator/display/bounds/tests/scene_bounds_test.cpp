// The world box of what a view shows: request types, the view filter, the
// points-only bit and the default box.
#include "animator/display/bounds/scene_bounds.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "animator/deformers/deform_gizmo_services.h"
#include "animator/display/tests/display_services_double.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/channels/channel_edit.h"
#include "animator/scene/region_box.h"
#include "animator/rigging/force_region_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/selection_test_support.h"

namespace {

using ::testing::_;
using ::testing::Return;
using Box = std::vector<double>;

class SceneBoundsTest : public scene_test::SelectionTest {
 protected:
  Element* Placed(int32_t kind, double x, double y, double z, double ax = 0, double ay = 0, double az = 0) {
    Element* e = Add(kind);
    // Position and rotation from their vector channels.
    Element_SetOptionBlock(e, 0x1011);
    WithVector(ChannelOf(e, 1010), x, y, z);
    WithVector(ChannelOf(e, 1100), ax, ay, az);
    Pose(e);
    return e;
  }
  // A group whose model spans the box around its position.
  Element* GroupSpanning(double x, double half) {
    Element* g = Placed(kKindGroup, x, 0, 0);
    RegionBox& box = Group_Record(g)->source.extent;
    box.kind = 3;
    for (int i = 0; i < 8; ++i)
      for (int axis = 0; axis < 3; ++axis) box.corners[i][axis] = float(((i >> axis) & 1) ? half : -half);
    return g;
  }
  static Box Get(int32_t request, int32_t filter = -1, bool positions = false) {
    double min[3], max[3];
    if (positions)
      Scene_GetPositionBounds(request, filter, min, max);
    else
      Scene_GetBounds(request, filter, min, max);
    return {min[0], min[1], min[2], max[0], max[1], max[2]};
  }
};

TEST_F(SceneBoundsTest, AnEmptySceneGivesTheDefaultBox) {
  EXPECT_EQ(Get(kBoundsEverything), (Box{-100, -100, -100, 100, 100, 100}));
  EXPECT_EQ(Get(kBoundsSelection), (Box{-100, -100, -100, 100, 100, 100}));
}

TEST_F(SceneBoundsTest, ALoneHiddenCameraGivesItsPositionAndAim) {
  Element* camera = Placed(kKindCamera, 1, 2, 3, 7, -4, 5);
  Element_SetVisible(camera, false);
  ASSERT_FALSE(Element_IsShown(camera));
  EXPECT_EQ(Get(kBoundsEverything), (Box{1, -4, 3, 7, 2, 5}));
  EXPECT_EQ(Get(kBoundsEverything, -1, true), (Box{1, 2, 3, 1, 2, 3})) << "positions only: no aim point";
  EXPECT_EQ(Get(kBoundsEverything, ~1), (Box{-100, -100, -100, 100, 100, 100})) << "the filter hides cameras";
}

TEST_F(SceneBoundsTest, RequestsFilterAndPointsOnlyChooseWhatCounts) {
  Placed(kKindCamera, 1, 2, 3, 7, -4, 5);
  Element* group = GroupSpanning(20, 2);
  Element* hidden = GroupSpanning(-50, 1);
  Element_SetVisible(hidden, false);
  struct Row {
    int32_t request, filter;
    Box expected;
    const char* what;
  };
  const Row rows[] = {
      {kBoundsEverything, -1, {1, -4, -2, 22, 2, 5}, "the camera and the shown group; the hidden group is left out"},
      {kBoundsEverything | kBoundsPointsOnly, -1, {1, -4, 3, 7, 2, 5}, "points only: no geometry"},
      {kBoundsWithoutCamerasAndLights, -1, {18, -2, -2, 22, 2, 2}, "without cameras"},
      {kBoundsEverything, ~(1 << 2), {1, -4, 3, 7, 2, 5}, "the filter hides groups"},
      {kBoundsSelection, -1, {-100, -100, -100, 100, 100, 100}, "nothing selected"},
  };
  for (const Row& r : rows) EXPECT_EQ(Get(r.request, r.filter), r.expected) << r.what;
  Selection_Add(group);
  EXPECT_EQ(Get(kBoundsSelection), (Box{18, -2, -2, 22, 2, 2})) << "the selected group alone";
}

// Points that are no number in the world add nothing, so one damaged camera
// or effector end does not make the whole box unusable.
TEST_F(SceneBoundsTest, PointsThatAreNoNumberLeaveTheBoxAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Row {
    double x, aimX;
    const char* what;
  };
  const Row rows[] = {
      {nan, nan, "a camera whose position is no number"},
      {inf, inf, "a camera at infinity"},
      {-inf, nan, "a camera at minus infinity"},
  };
  // Each camera joins the ones before it: none adds a point.
  for (const Row& row : rows) {
    Placed(kKindCamera, row.x, 0, 0, row.aimX, 0, 0);
    EXPECT_EQ(Get(kBoundsEverything), (Box{-100, -100, -100, 100, 100, 100})) << row.what;
  }
  GroupSpanning(20, 2);
  EXPECT_EQ(Get(kBoundsEverything), (Box{18, -2, -2, 22, 2, 2})) << "the group alone";
  Element* bone = Placed(kKindEffector, 0, 5, 0);
  bone->kindData.subtype = 3;
  bone->kindData.directionVector[0] = nan;
  EXPECT_EQ(Get(kBoundsEverything, ~(1 << 2)), (Box{0, 5, 0, 0, 5, 0})) << "an effector's end vector that is no number";
}

TEST_F(SceneBoundsTest, WithOnlyCamerasShownTheLighterRequestTakesEveryGroup) {
  Placed(kKindCamera, 1, 2, 3);
  Element* hidden = GroupSpanning(-50, 1);
  Element_SetVisible(hidden, false);
  EXPECT_EQ(Get(kBoundsWithoutCamerasAndLights), (Box{-51, -1, -1, -49, 1, 1}));
  double min[3], max[3], gmin[3] = {9, 9, 9}, gmax[3] = {9, 9, 9};
  Scene_GetBounds(kBoundsEverything, -1, min, max, gmin, gmax);
  EXPECT_EQ((Box{min[0], max[0]}), (Box{0, 1})) << "the camera and its aim at the origin; the hidden group is left out";
  EXPECT_EQ((Box{gmin[0], gmax[0]}), (Box{9, 9})) << "no geometry: the geometry box is left alone";
  Scene_GetBounds(kBoundsWithoutCamerasAndLights, -1, min, max, gmin, gmax);
  EXPECT_EQ((Box{gmin[0], gmin[1], gmax[0], gmax[1]}), (Box{-51, -1, -49, 1}));
}

// Smoke and effectors: region boxes join the box unless points only are
// asked for or the view's filter hides their family; the other effector
// subtypes give their points.
TEST_F(SceneBoundsTest, SmokeAndEffectorsAddTheirRegionsAndPoints) {
  // The fixture has no force and smoke transform: the smoke stays at the origin.
  Element* smoke = Placed(kKindSmoke, 0, 0, 0);
  RegionBox& region = smoke->kindData.boxRegion;
  region.kind = 3;
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) region.corners[i][axis] = float(((i >> axis) & 1) ? 1 : -1);
  ASSERT_TRUE(Element_IsShown(smoke));
  EXPECT_EQ(Get(kBoundsEverything), (Box{-1, -1, -1, 1, 1, 1}));
  EXPECT_EQ(Get(kBoundsEverything, ~(1 << 4)), (Box{-100, -100, -100, 100, 100, 100})) << "filtered smoke adds nothing";
  EXPECT_EQ(Get(kBoundsEverything | kBoundsPointsOnly), (Box{-100, -100, -100, 100, 100, 100})) << "points only";
  double min[3], max[3], gmin[3], gmax[3];
  Scene_GetBounds(kBoundsEverything, -1, min, max, gmin, gmax);
  EXPECT_EQ((Box{gmin[0], gmax[0]}), (Box{-1, 1})) << "a region is geometry";

  struct Row {
    int16_t subtype;
    Box expected;
    const char* what;
  };
  const Row rows[] = {
      {2, {0, 5, 0, 0, 5, 0}, "the origin"},
      {3, {0, 5, 0, 3, 5, 0}, "the origin and the end vector"},
      {4, {0, 5, 0, 0, 5, 2}, "the origin and the length along z"},
  };
  // The smoke filtered out from here on.
  const int32_t noSmoke = ~(1 << 4);
  Element* bone = Placed(kKindEffector, 0, 5, 0);
  bone->kindData.directionVector[0] = 3;
  WithValue(ChannelOf(bone, 2010), 2);
  for (const Row& row : rows) {
    bone->kindData.subtype = row.subtype;
    EXPECT_EQ(Get(kBoundsEverything, noSmoke), row.expected) << row.what;
    EXPECT_EQ(Get(kBoundsEverything, noSmoke & ~(1 << 3)), (Box{-100, -100, -100, 100, 100, 100})) << row.what;
  }
}

// A force's region (the unit box while its option is on) joins the box; a
// force without the option, or one the filter hides, adds nothing.
TEST_F(SceneBoundsTest, AForcesRegionJoinsTheBoxUnlessFiltered) {
  struct UnitRegion : ForceRegionServices {
    void Force_GetRegion(Element*, RegionBox* out) override {
      *out = RegionBox();
      if (!on) return;
      out->kind = 3;
      for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis) out->corners[i][axis] = ((i >> axis) & 1) ? 0.5f : -0.5f;
    }
    bool on = true;
  } regions;
  ForceRegions::Install(&regions);
  Placed(kKindForce, 0, 0, 0);
  Placed(kKindCamera, 3, 0, 0, 3, 0, 0);
  EXPECT_EQ(Get(kBoundsEverything), (Box{-0.5, -0.5, -0.5, 3, 0.5, 0.5}));
  EXPECT_EQ(Get(kBoundsEverything, ~(1 << 6)), (Box{3, 0, 0, 3, 0, 0})) << "the filter hides forces";
  regions.on = false;
  EXPECT_EQ(Get(kBoundsEverything), (Box{3, 0, 0, 3, 0, 0})) << "an empty region adds nothing";
  ForceRegions::Install(nullptr);
}

// Eight corners of the box of half size 1, the first moved to x.
std::unique_ptr<VertexList> BentCorners(double x) {
  std::unique_ptr<VertexList> list = VertexList_New(16, 8);
  for (int i = 0; i < 8; ++i) {
    const double v[4] = {i == 0 ? x : ((i & 1) ? 1.0 : -1.0), (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0, 1};
    list->Set(i, v);
  }
  return list;
}

// A deforming group frames its deformed box corners under its world matrix,
// in both boxes; a group that does not deform, one without corners, and one
// whose deformer left a corner non-finite frame the reference box.
TEST_F(SceneBoundsTest, ADeformedGroupFramesItsDeformedCorners) {
  display_test::DisplayDouble display;
  Display::Install(&display);
  Element* g = GroupSpanning(20, 2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    bool flagged, corners;
    double bentX;
    Box expected;
    const char* what;
  };
  const Row rows[] = {
      {false, true, 5, {18, -2, -2, 22, 2, 2}, "not deforming: the reference box"},
      {true, true, 5, {19, -1, -1, 25, 1, 1}, "the deformed corners, one bent out to x = 5"},
      {true, true, -9, {11, -1, -1, 21, 1, 1}, "bent the other way"},
      {true, false, 5, {18, -2, -2, 22, 2, 2}, "no box cache: the reference box"},
      {true, true, nan, {18, -2, -2, 22, 2, 2}, "a non-finite corner: the reference box"},
  };
  for (const Row& r : rows) {
    display.flagged = r.flagged;
    std::unique_ptr<VertexList> corners = BentCorners(r.bentX);
    Group_Record(g)->boxCache.corners = r.corners ? corners.get() : nullptr;
    EXPECT_EQ(Get(kBoundsWithoutCamerasAndLights), r.expected) << r.what;
    double min[3], max[3], gmin[3], gmax[3];
    Scene_GetBounds(kBoundsWithoutCamerasAndLights, -1, min, max, gmin, gmax);
    EXPECT_EQ((Box{gmin[0], gmax[0]}), (Box{r.expected[0], r.expected[3]})) << "geometry: " << r.what;
    Group_Record(g)->boxCache.corners = nullptr;
  }
  std::unique_ptr<VertexList> empty = VertexList_New(16, 0);
  Group_Record(g)->boxCache.corners = empty.get();
  EXPECT_EQ(Get(kBoundsWithoutCamerasAndLights), (Box{18, -2, -2, 22, 2, 2})) << "no corners: the reference box";
  Group_Record(g)->boxCache.corners = nullptr;
  display.flagged = false;
  Group_Record(g)->source.extent.corners[3][1] = float(nan);
  EXPECT_EQ(Get(kBoundsWithoutCamerasAndLights), (Box{20, 0, 0, 20, 0, 0}))
      << "a damaged model's box adds nothing: the group's path point alone";
  Display::Install(nullptr);
}

// A region effector that deforms prepares its point list and frames it; one
// that does not, or whose list is missing, frames its region box.
// The effector's refresh says whether it deforms: it leaves its bent points
// for the bounds to frame, or none.
TEST_F(SceneBoundsTest, ADeformingRegionEffectorFramesItsPreparedPoints) {
  Element* bone = Placed(kKindEffector, 0, 5, 0);
  bone->kindData.subtype = 1;
  RegionBox& region = bone->kindData.boxRegion;
  region.kind = 3;
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) region.corners[i][axis] = float(((i >> axis) & 1) ? 1 : -1);
  std::unique_ptr<VertexList> points = BentCorners(7);
  bool deforms = false;
  int bent = 0;
  ON_CALL(elements_, Effector_Update(bone)).WillByDefault([&](Element* e) {
    e->kindData.vertexList = deforms ? points.get() : nullptr;
  });
  ON_CALL(elements_, Effector_ApplyDeformers(bone)).WillByDefault([&](Element*) { ++bent; });
  EXPECT_EQ(Get(kBoundsEverything), (Box{-1, 4, -1, 1, 6, 1})) << "not deforming: the region";
  deforms = true;
  EXPECT_EQ(Get(kBoundsEverything), (Box{-1, 4, -1, 7, 6, 1})) << "the prepared points";
  EXPECT_GE(bent, 1) << "bent before they are framed";
  deforms = false;
  EXPECT_EQ(Get(kBoundsEverything), (Box{-1, 4, -1, 1, 6, 1})) << "no points: the region";
  bone->kindData.vertexList = nullptr;
}

// The deformation dialog's current deformer as the bounds ask it: its
// element and a gizmo box of half size 3 about the element's origin.
struct GizmoBox : DeformGizmoServices {
  DeformerContext* DeformGizmo_CurrentContext() override {
    return open ? reinterpret_cast<DeformerContext*>(this) : nullptr;
  }
  Element* DeformGizmo_ContextElement(DeformerContext*) override { return element; }
  DeformGizmoRecords* DeformGizmo_Records(DeformerContext*) override { return nullptr; }
  TWWindowView* DeformGizmo_SetPickWindow(DeformerContext*, TWWindowView*) override { return nullptr; }
  std::int32_t Deformer_HitGizmo(DeformerContext*, DeformGizmoRecords*, ViewRecord*, FWPoint,
                                 Atlas::Matrix4*) override {
    return 0;
  }
  bool DeformGizmo_MoveDrag(TWWindowView*, FWPoint, DeformerContext*, DeformGizmoRecords*, const DependencyList&,
                            std::int16_t) override {
    return false;
  }
  bool DeformGizmo_RotateDrag(TWWindowView*, FWPoint, DeformerContext*, DeformGizmoRecords*,
                              const DependencyList&, std::int16_t) override {
    return false;
  }
  bool DeformGizmo_ScaleDrag(TWWindowView*, FWPoint, DeformerContext*, DeformGizmoRecords*, const DependencyList&,
                             std::int16_t) override {
    return false;
  }
  bool Deformer_DragPoint(TWWindowView*, FWPoint, DeformerContext*, DeformGizmoRecords*,
                          const DependencyList&) override {
    return false;
  }
  bool DeformGizmo_Box(DeformerContext*, RegionBox* out) override {
    *out = RegionBox();
    out->kind = 3;
    for (int i = 0; i < 8; ++i)
      for (int axis = 0; axis < 3; ++axis) out->corners[i][axis] = ((i >> axis) & 1) ? 3.0f : -3.0f;
    if (damaged) out->corners[5][1] = std::numeric_limits<float>::infinity();
    return true;
  }
  bool open = true, damaged = false;
  Element* element = nullptr;
};

// The gizmo's box under its element's world matrix joins the full box, not
// the geometry box; not with points only, not when the filter hides the
// element, for the selection only when it is selected, and never while the
// dialog is closed or the box is damaged.
TEST_F(SceneBoundsTest, TheDeformerGizmoJoinsTheFullBoxWhileTheDialogShowsIt) {
  GizmoBox gizmo;
  DeformGizmos::Install(&gizmo);
  Element* g = GroupSpanning(20, 1);
  gizmo.element = g;
  const Box withGizmo{17, -3, -3, 23, 3, 3}, groupAlone{19, -1, -1, 21, 1, 1}, none{-100, -100, -100, 100, 100, 100};
  struct Row {
    bool open, selected, damaged;
    int32_t request, filter;
    Box expected;
    const char* what;
  };
  const Row rows[] = {
      {true, false, false, kBoundsEverything, -1, withGizmo, "the gizmo's box about the group"},
      {true, false, false, kBoundsWithoutCamerasAndLights, -1, withGizmo, "request 1 too"},
      {false, false, false, kBoundsEverything, -1, groupAlone, "the dialog closed"},
      {true, false, false, kBoundsEverything | kBoundsPointsOnly, -1, none, "points only"},
      {true, false, false, kBoundsEverything, ~(1 << 2), none, "the filter hides the group"},
      {true, false, false, kBoundsSelection, -1, none, "the selection without the group"},
      {true, true, false, kBoundsSelection, -1, withGizmo, "the selected group"},
      {true, false, true, kBoundsEverything, -1, groupAlone, "a damaged gizmo box adds nothing"},
  };
  for (const Row& r : rows) {
    gizmo.open = r.open, gizmo.damaged = r.damaged;
    Selection_Reset();
    if (r.selected) Selection_Add(g);
    EXPECT_EQ(Get(r.request, r.filter), r.expected) << r.what;
  }
  double min[3], max[3], gmin[3], gmax[3];
  gizmo.open = true, gizmo.damaged = false;
  Scene_GetBounds(kBoundsEverything, -1, min, max, gmin, gmax);
  EXPECT_EQ((Box{gmin[0], gmax[0]}), (Box{19, 21})) << "the gizmo is no geometry";
  // A world matrix that carries the box past the largest double.
  Atlas::Matrix4& world = g->transform.m[kWorldMatrixIndex];
  world.m[0][0] = world.m[3][0] = 1e308;
  EXPECT_EQ(Get(kBoundsEverything), (Box{20, 0, 0, 20, 0, 0}))
      << "an overflowing matrix adds neither box: the group's path point alone";
  DeformGizmos::Install(nullptr);
}

// A camera whose position path is shown: its keys widen the box of
// Scene_GetBounds, not the positions-only box; hidden, the path adds
// nothing.
TEST_F(SceneBoundsTest, AShownPathWidensOnlyTheFullBounds) {
  Element* camera = Placed(kKindCamera, 0, 0, 0, 0, 0, 1);
  Channel* path = ChannelOf(camera, 1010);
  const double keys[3][3] = {{0, 0, 0}, {10, -4, 0}, {-6, 2, 0}};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Channel_InsertKey(path, 0.5 * i, ValueTypeThree, keys[i]));
  Element_SetDisplayOption(camera, 1, false);
  EXPECT_EQ(Get(kBoundsEverything), (Box{0, 0, 0, 0, 0, 1})) << "hidden path: the position and the aim";
  Element_SetDisplayOption(camera, 1, true);
  const Box full = Get(kBoundsEverything);
  EXPECT_LE(full[0], -6);
  EXPECT_GE(full[3], 10);
  EXPECT_LE(full[1], -4);
  EXPECT_GE(full[4], 2);
  EXPECT_EQ(Get(kBoundsEverything, -1, true), (Box{0, 0, 0, 0, 0, 0})) << "positions only: no path, no aim";
}

}  // namespace
