// An IK handle in the started program: a three-joint arm of groups with a
// handle keyed at frames 1 and 20; at both frames the scene's evaluation
// solves the arm so that its end lies on the handle, and the project saved
// and reopened solves to the same joint angles; and the handle drawn by the
// program's shapes on the software engine, against its picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_operations.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/surface_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/rigging/ik_handle_display.h"
#include "base/math/matrix.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/rigging/ik_handle_record.h"
#include "animator/scene/element_primitive.h"
#include "animator/elements/ik_handle_primitive.h"
#include "animator/scene/kind_pick_table.h"
#include "base/object_list.h"
#include "framework/tests/golden_image.h"

namespace {

namespace fs = std::filesystem;

class IKHandleProgramTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    // A clock that never reaches the deadline: the result does not depend
    // on the machine's speed.
    IKHandleSetTickSource([] { return 0u; });
  }
  void TearDown() override {
    IKHandleSetTickSource(nullptr);
    RenderedSceneTest::TearDown();
  }
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // no alpha channel: the background is painted
  }
  fs::path File() const { return folder_ / "arm.prj"; }
  int joints_ = 0;
  // A group of its own triangle model (a group without a model would be
  // questioned when the project opens).
  Element* Joint(Element* parent, double y) {
    const std::string name = "joint" + std::to_string(joints_++) + ".fact";
    Element* g = ImportTriangle(name.c_str());
    EXPECT_NE(g, nullptr);
    SetThree(g, 1010, 0, y, 0);
    if (parent) Atlas::ObjectNodeSetParent(g, parent);
    return g;
  }
  static Atlas::Vector3 WorldOf(const Element* e) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    return Atlas::Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
  }
  // The rotation channels of the arm's groups, in list order.
  static std::vector<double> ArmAngles() {
    std::vector<double> out;
    for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e))
      for (std::int32_t id : {1120, 1130, 1140}) {
        double v = 0;
        Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v);
        out.push_back(v);
      }
    return out;
  }
  // A handle (size 1) on its chain from the origin up to (0, 3, 0), where it
  // follows the end effector, its twist disc (twist -90) and pole vector
  // (2, 0, 0) shown.
  Element* ShownHandle() {
    EXPECT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
    Element* root = Joint(nullptr, 0);
    Element* tip = Joint(root, 3);
    Element_RenumberHierarchy();
    Element* handle = Element_Create(kKindIKHandle);
    EXPECT_NE(IKHandle_Record(handle), nullptr);
    Element_AddToScene(handle);
    IKHandleSetChainRoot(handle, root);
    IKHandleSetEndEffector(handle, tip);
    SetDouble(handle, 2000, -90);
    SetDouble(handle, 2010, 2);
    SetDouble(handle, 2020, 0);
    SetDouble(handle, 2030, 0);
    IKHandle_Record(handle)->optionWord = 3;
    IKHandleDisplayValues display = IKHandleDisplaySettings();
    display.size = 1;
    IKHandleSetDisplaySettings(display);
    GoTo(0);
    return handle;
  }
  static std::array<double, 3> WorldPoint(const Element* e) {
    const Atlas::Vector3 v = WorldOf(e);
    return {v.x, v.y, v.z};
  }
  // The top view of ten pixels a unit on an engine of its own.
  struct TopView {
    TopView() { SetEngineCameraFromView(view, &screen.engine); }
    pixel_view::Screen screen{160, 120};
    ViewRecord view = [] {
      ViewRecord v = pixel_view::PixelView(160, 120);
      v.SetOriginAndScale(-8, -6, 10);
      return v;
    }();
  };
  static void GoTo(std::int32_t frame) {
    // The frame evaluation the render hand-off and the previews use.
    ASSERT_NE(SceneEvaluation::Get(), nullptr);
    SceneEvaluation::Get()->Scene_EvaluateAt(Time_FrameToTime(frame), 0, false);
  }
};

TEST_F(IKHandleProgramTest, TheArmReachesTheKeyedHandleAtEachFrame) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
  Element* root = Joint(nullptr, 0);
  Element* elbow = Joint(root, 1);
  Element* hand = Joint(elbow, 1);
  Element* tip = Joint(hand, 1);
  Element_RenumberHierarchy();
  Element* handle = Element_Create(kKindIKHandle);
  ASSERT_NE(IKHandle_Record(handle), nullptr);  // the program's own kind routines
  Element_AddToScene(handle);
  IKHandleSetChainRoot(handle, root);
  IKHandleSetEndEffector(handle, tip);
  IKHandleSetSolver(handle, 0);
  // A new handle follows its end effector; the animation switch lets it go.
  EXPECT_TRUE(IKHandleIsActive(handle));
  // Bent first, so that a handle left where it was created would pull.
  SetDouble(elbow, 1140, 0.5);
  GoTo(1);
  const std::vector<double> bent = ArmAngles();
  const Atlas::Vector3 held = WorldOf(tip);
  Element_SetFlagBit2WithUndo(handle, true);
  EXPECT_FALSE(IKHandleIsActive(handle));
  Channel* position = Channel_FindById(Element_GetChannels(handle), 1010);
  ASSERT_NE(position, nullptr);
  {
    SCOPED_TRACE("let go: keyed where the end effector is, the chain stays");
    GoTo(1);
    double keyed[3] = {0, 0, 0};
    Channel_GetCurrentValue(position, ValueTypeThree, keyed);
    EXPECT_NEAR(keyed[0], held.x, 1e-9);
    EXPECT_NEAR(keyed[1], held.y, 1e-9);
    EXPECT_NEAR(keyed[2], held.z, 1e-9);
    const std::vector<double> after = ArmAngles();
    ASSERT_EQ(after.size(), bent.size());
    for (std::size_t k = 0; k < after.size(); ++k) EXPECT_NEAR(after[k], bent[k], 1e-6) << k;
  }
  // Keyed as the program keys: a key at a frame replaces what the frame held.
  const double goals[2][3] = {{1.2, 1.9, 0.4}, {-0.8, 1.4, 1.1}};
  Channel_SetKeyAtFrame(position, 1, ValueTypeThree, goals[0]);
  Channel_SetKeyAtFrame(position, 20, ValueTypeThree, goals[1]);
  const std::int32_t frames[2] = {1, 20};
  std::vector<double> angles[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(frames[i]);
    GoTo(frames[i]);
    const Atlas::Vector3 end = WorldOf(tip);
    const Atlas::Vector3 goal(goals[i][0], goals[i][1], goals[i][2]);
    EXPECT_LT(std::hypot(end.x - goal.x, end.y - goal.y, end.z - goal.z), 1e-5 * 3);
    EXPECT_LT(std::hypot(WorldOf(handle).x - goal.x, WorldOf(handle).y - goal.y, WorldOf(handle).z - goal.z), 1e-9);
    angles[i] = ArmAngles();
  }
  EXPECT_NE(angles[0], angles[1]);

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* reopened = Element_FirstOfKind(kKindIKHandle);
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(IKHandleGetChainRoot(reopened), nullptr);
  ASSERT_NE(IKHandleGetEndEffector(reopened), nullptr);
  EXPECT_EQ(IKHandleGetSolverKind(reopened), 0);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(frames[i]);
    GoTo(frames[i]);
    const std::vector<double> back = ArmAngles();
    ASSERT_EQ(back.size(), angles[i].size());
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], angles[i][k], 1e-9) << k;
  }
}

// The shown handle on the software engine: twist -90 draws green from 270 to
// 360 degrees, the rest in the views' second colour.
TEST_F(IKHandleProgramTest, TheHandleDrawnOnTheSoftwareEngineMatchesItsPicture) {
  Element* handle = ShownHandle();
  ASSERT_NE(handle->primitive, nullptr);

  TopView top;
  pixel_view::Screen& screen = top.screen;
  ViewRecord& view = top.view;
  Atlas::Matrix4 matrix;
  Element_GetWorldMatrix(handle, &matrix);
  screen.engine.BeginSceneClear();
  // The scene's opaque drawing context is the views' drawer, as they pass it.
  const bool drawn = handle->primitive->Draw(&view, reinterpret_cast<DrawContext*>(&screen.drawer), matrix, false);
  screen.engine.EndScene();
  IKHandleDisplayDefaults();
  ASSERT_TRUE(drawn);
  // The parts where they belong: the cross on the handle, the line's far end
  // on the chain root, and the pole line running (2, 0, 0) from the handle
  // (its last half unit lies under the box, a lit shape that the bare test
  // engine draws dark).
  const std::array<double, 3> at = WorldPoint(handle), root = WorldPoint(IKHandleGetChainRoot(handle));
  const std::array<double, 3> pole = {at[0] + 1.4, at[1], at[2]};
  for (const auto& [what, point] : {std::pair{"cross", at}, std::pair{"root", root}, std::pair{"pole", pole}}) {
    FWPoint p;
    ASSERT_TRUE(Kind_ProjectToWindow(&view, point.data(), &p)) << what;
    const auto* pixel = static_cast<const std::uint8_t*>(screen.image.GetPixels()) + p.v * screen.image.GetRowBytes() + 4 * p.h;
    EXPECT_GT(pixel[1], 200) << what << " at " << p.h << ", " << p.v;
    EXPECT_LT(int(pixel[0]) + pixel[2], 60) << what << ": the handle's green";
  }
  EXPECT_TRUE(MatchesGolden("ik_handle_primitive", screen.image.GetPixels(), 160, 120,
                            screen.image.GetRowBytes(), 2));
}

// Picking through the program's shapes in the same view: the point under the
// handle's cross gives the handle with a part code, a point well off it
// nothing.
TEST_F(IKHandleProgramTest, PickingTheCrossSelectsTheHandle) {
  Element* handle = ShownHandle();
  ASSERT_NE(handle->primitive, nullptr);
  TopView top;
  ViewRecord& view = top.view;
  auto* context = reinterpret_cast<DrawContext*>(&top.screen.drawer);
  FWPoint cross;
  ASSERT_TRUE(Kind_ProjectToWindow(&view, WorldPoint(handle).data(), &cross));
  Element* hit = nullptr;
  EXPECT_NE(IKHandlePickInView(&view, context, cross.h + 0.5, cross.v + 0.5, &hit), 0);
  EXPECT_EQ(hit, handle);
  EXPECT_EQ(IKHandlePickInView(&view, context, 150.5, 110.5, &hit), 0);
  EXPECT_EQ(hit, nullptr);
  IKHandleDisplayDefaults();
}

// Pole vectors and twists no scene should hold, as the dialog's fields take
// them: the drawing on the software engine ends, and the pick still finds
// the handle.
TEST_F(IKHandleProgramTest, HugePolesAndTwistsDrawAndPick) {
  Element* handle = ShownHandle();
  ASSERT_NE(handle->primitive, nullptr);
  const double cases[][4] = {{1e300, 0, 0, -90}, {1e300, 1e300, 1e300, 1e300}, {1e-300, 0, 0, 0}, {0, 2, 0, 720}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    for (int i = 0; i < 3; ++i) SetDouble(handle, 2010 + 10 * i, c[i]);
    SetDouble(handle, 2000, c[3]);
    GoTo(0);
    TopView top;
    Atlas::Matrix4 matrix;
    Element_GetWorldMatrix(handle, &matrix);
    auto* context = reinterpret_cast<DrawContext*>(&top.screen.drawer);
    top.screen.engine.BeginSceneClear();
    EXPECT_TRUE(handle->primitive->Draw(&top.view, context, matrix, false));
    top.screen.engine.EndScene();
    FWPoint cross;
    ASSERT_TRUE(Kind_ProjectToWindow(&top.view, WorldPoint(handle).data(), &cross));
    Element* hit = nullptr;
    IKHandlePickInView(&top.view, context, cross.h + 0.5, cross.v + 0.5, &hit);
    EXPECT_EQ(hit, handle);
  }
  IKHandleDisplayDefaults();
}

// Rendered through the renderer process at frames 1 and 20, a cube that
// the arm's last joint carries is drawn where the end effector's evaluated
// matrix projects: the render evaluates the handle as the scene does.
TEST_F(IKHandleProgramTest, TheRenderShowsTheArmsEndWhereTheHandleIsAtEachFrame) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
  UseTestOutput();
  MapsOff();
  // Joints of a cube too small to cover a pixel: only the carried cube shows.
  auto bone = [&](Element* parent, double y) {
    const std::string name = "bone" + std::to_string(joints_++) + ".fact";
    Element* g = Import(name.c_str(), [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 0.001f); });
    EXPECT_NE(g, nullptr);
    SetThree(g, 1010, 0, y, 0);
    if (parent) Atlas::ObjectNodeSetParent(g, parent);
    return g;
  };
  Element* root = bone(nullptr, 0);
  Element* tip = bone(bone(bone(root, 1), 1), 1);
  Element* carried = Import("carried.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 0.2f); });
  ASSERT_NE(carried, nullptr);
  Atlas::ObjectNodeSetParent(carried, tip);
  Element_RenumberHierarchy();
  AimCameraAtOrigin();
  Element* handle = Element_Create(kKindIKHandle);
  Element_AddToScene(handle);
  IKHandleSetChainRoot(handle, root);
  IKHandleSetEndEffector(handle, tip);
  IKHandleSetSolver(handle, 0);
  Element_SetFlagBit2WithUndo(handle, true);
  Channel* position = Channel_FindById(Element_GetChannels(handle), 1010);
  ASSERT_NE(position, nullptr);
  const double goals[2][3] = {{1.2, 1.9, 0.4}, {-0.8, 1.4, 1.1}};
  Channel_SetKeyAtFrame(position, 1, ValueTypeThree, goals[0]);
  Channel_SetKeyAtFrame(position, 20, ValueTypeThree, goals[1]);
  const std::int32_t frames[2] = {1, 20};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(frames[i]);
    GoTo(frames[i]);
    const Atlas::Vector3 end = WorldOf(tip);
    EXPECT_LT(std::hypot(end.x - goals[i][0], end.y - goals[i][1], end.z - goals[i][2]), 1e-5 * 3);
    // The camera at (10, 0, 0) looks at the origin: lens 2 on a film 4/3
    // wide spread over 320 pixels, its right towards +Z, its up +Y.
    const double f = 320 * 2 / (4.0 / 3.0), depth = 10 - end.x;
    const double h = 160 + f * end.z / depth, v = 120 - f * end.y / depth;
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = gProjectTime.rangeLast = frames[i];
    const rendered_scene::Rgb frame = RenderFrameZero();
    ASSERT_FALSE(frame.bytes.empty());
    double sumH = 0, sumV = 0, count = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const std::uint8_t* p = frame.At(x, y);
        if (p[0] == 0 && p[1] == 64 && p[2] == 128) continue;
        sumH += x + 0.5;
        sumV += y + 0.5;
        ++count;
      }
    ASSERT_GT(count, 20) << "the carried cube is drawn";
    ASSERT_LT(count, 0.1 * frame.width * frame.height) << "the background is painted";
    EXPECT_NEAR(sumH / count, h, 2) << "expected at (" << h << ", " << v << ")";
    EXPECT_NEAR(sumV / count, v, 2) << "expected at (" << h << ", " << v << ")";
  }
}

// The Geometry and Normal constraints search the program's groups: an
// imported triangle (the unit box in z = 0) offers its surface.
TEST_F(IKHandleProgramTest, AnImportedGroupOffersItsSurfaceToTheSearch) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
  Element* triangle = Joint(nullptr, 0);
  GoTo(0);
  Atlas::Vector3 point, normal;
  // The model's unit box is centred on the group's origin.
  ASSERT_TRUE(FindSurfacePoint(triangle, 1, Atlas::Vector3(-0.3, -0.3, 5), point, normal));
  // Straight below the query, on the triangle's plane.
  EXPECT_NEAR(point.x, -0.3, 1e-6);
  EXPECT_NEAR(point.y, -0.3, 1e-6);
  EXPECT_NEAR(point.z, 0.0, 1e-6);
  EXPECT_FALSE(FindSurfacePoint(triangle, 0, Atlas::Vector3(0.2, 0.2, 5), point, normal));
}

// A skinned group is searched in its current, skinned vertices: the pending
// skin pass runs before the search rather than at the next redraw.
TEST_F(IKHandleProgramTest, TheSearchRunsASkinnedGroupsPendingSkinPassFirst) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
  Element* triangle = Joint(nullptr, 0);
  GoTo(0);
  SkinData skin;  // no bones yet: its pass moves nothing
  Element_SetSkin(triangle, &skin);
  Group_RebuildDerivedGeometry(triangle);
  ASSERT_TRUE(Group_VertexSkinPending(triangle));
  Atlas::Vector3 point, normal;
  const bool found = FindSurfacePoint(triangle, 1, Atlas::Vector3(-0.3, -0.3, 5), point, normal);
  const bool pending = Group_VertexSkinPending(triangle);
  Element_SetSkin(triangle, nullptr);
  Group_RebuildDerivedGeometry(triangle);
  ASSERT_TRUE(found);
  EXPECT_FALSE(pending) << "the skin pass ran before the search";
}

}  // namespace
