// The drags of the program as a user makes them, headless: a front window of
// 400 x 300 at scale 20 over two unit cubes, A at x = 0 and B at x = 5 (in
// rotation mode 3), pressed with the selection tool and a scripted pointer,
// with the real views, display, handles and undo store behind the press.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/motion_path.h"
#include "animator/display/drag/element_drag.h"
#include "animator/display/drawing/region.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/display/install/interactive_display_install.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/files/project_state.h"
#include "animator/files/undo_transfers.h"
#include "animator/groups/group_scene_slot.h"
#include "animator/rigging/dependency_graph.h"
#include "animator/media/image_output_spec.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dependency_graph_services.h"
#include "animator/scene/element_pick.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/linking.h"
#include "animator/scene/scene_display_services.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/scene_evaluation_slot.h"
#include "animator/scene/selection_services.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "animator/views/cursor_choice.h"
#include "animator/views/display_settings.h"
#include "animator/views/tests/window_pixels.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_drags.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_redraw_job.h"
#include "animator/views/views_slots.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/idle.h"

namespace {

using Doubles = std::vector<double>;

class CubeProjectTest : public scene_test::SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    ON_CALL(rigging_, NewDependencyGraph(::testing::_, ::testing::_)).WillByDefault([](auto, auto) {
      return std::make_unique<scene_test::HierarchyGraph>();
    });
    char pattern[] = "/tmp/cube_undo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
    Time_ResetDefaults();
    gProjectTime.framesPerSecond = 30;
    gProjectTime.startTime = 0;
    gProjectTime.endTime = 2;
    gProjectTime.frameCount = Time_FrameCount();
    auto* app = new FWApp();
    document_ = new FWDocument();
    app->AddDocument(document_);
    app->SetCurrentDocument(document_);
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    DisplaySettings_Init();
    InitViewColors();
    CursorChoice_Reset();
    Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
    GroupScene_Install();
    ViewsSlots_Install(true);
    Selection::Install(&Selection_Service());
    InteractiveDisplay_Install(true);
    Manipulator_SetMode(kManipulateMove);
    a = Cube(0);
    b = Cube(5);
    w = new TWWindowView(3);
    w->MoveTo(10, 10);
    w->SetSize(400, 300);
    w->Resized();
    const double lo[3] = {-1000, -1000, -1000}, hi[3] = {1000, 1000, 1000};
    w->SetViewLimits(lo, hi);
    w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(0, 0, 20);
    w->Show();
    ASSERT_TRUE(w->PrepareDisplay());
    ChangeQueue_Clear();
  }
  void TearDown() override {
    ws->EndPointerScript();
    InteractiveDisplay_Install(false);
    Manipulator_SetMode(kManipulateMove);
    if (TransRotator* rotator = TransRotator::Instance()) rotator->SetMode(0);
    Selection::Install(nullptr);
    ViewsSlots_Install(false);
    FWFlushDeferredDeletes();
    FWGetApp()->SetCurrentDocument(nullptr);
    FWGetApp()->RemoveDocument(document_);
    delete document_;
    FWDeleteApp();
    LiveEngines_Clear();
    if (resources_) CloseResourceFile(resources_);
    Undo_DestroyRing();
    UndoTransfers::Install(nullptr);
    Undo_SetStepReplayer(nullptr);
    Groups::Install(nullptr);
    Kind_SetPickRoutines(kKindGroup, nullptr);
    SelectionTest::TearDown();
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
    Time_ResetDefaults();
    HierarchyOrder_Invalidate();
  }

  // A shown unit cube at x in position mode 1, rotation mode 3 and scale
  // mode 2.
  Element* Cube(double x) {
    Element* g = Add(kKindGroup);
    g->flagWord |= 1u << kFlagActive;
    Element_SetOptionBlock(g, 0x2031);
    WithVector(ChannelOf(g, 1010), x, 0, 0);
    for (std::int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(g, id), 0);
    for (std::int32_t id : {1200, 1210, 1220}) WithValue(ChannelOf(g, id), 1);
    RegionInit(&Group_Record(g)->source.extent, 1);
    RegionSetBox(&Group_Record(g)->source.extent, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
    Pose(g);
    Element_RenumberHierarchy();
    ElementStack_RenumberAndOrder();
    return g;
  }
  // The window point of a world point plus a pixel offset.
  FWPoint At(const double world[3], int dh = 0, int dv = 0) {
    FWPoint p;
    w->GetViewSet().WorldToWindowPoint(world, &p);
    p.Set(p.h + dh, p.v + dv);
    return p;
  }
  FWPoint AtElement(Element* e, int dh = 0, int dv = 0) {
    const double o[3] = {Position(e)[0], Position(e)[1], Position(e)[2]};
    return At(o, dh, dv);
  }
  FWPointerState State(FWPoint p, bool down) {
    FWPoint global = p;
    w->LocalToGlobal(global);
    return FWPointerState{ws->MapPoint(ws->MainWindow(), 0, FWPixelPoint{global.h, global.v}), down};
  }
  // A press at `from`, held while the pointer goes to `to` and rests
  // there, released there.
  void Drag(FWPoint from, FWPoint to, std::uint16_t modifiers = 0) {
    std::vector<FWPointerState> script{State(from, true), State(from, true)};
    if (!(from == to))
      for (int i = 0; i < 30; ++i) script.push_back(State(to, true));
    script.push_back(State(to, false));
    ws->ScriptPointer(script);
    FWEvent e(kMouseDownEvent, w, modifiers);
    e.where = from;
    w->DoMouseDown(&e);
    ws->EndPointerScript();
  }
  static Doubles Position(Element* e) {
    double p[3];
    Element_GetPosition(e, nullptr, p);
    return {p[0], p[1], p[2]};
  }
  static Doubles Scalars(Element* e, std::initializer_list<std::int32_t> ids) {
    Doubles out;
    for (std::int32_t id : ids) {
      double v = 0;
      Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v);
      out.push_back(v);
    }
    return out;
  }
  static Doubles Angles(Element* e) { return Scalars(e, {1120, 1130, 1140}); }
  static Doubles Scale(Element* e) { return Scalars(e, {1200, 1210, 1220}); }
  static bool Near(const Doubles& got, const Doubles& want) {
    for (std::size_t i = 0; i < want.size(); ++i)
      if (std::abs(got[i] - want[i]) > 1e-6) return false;
    return got.size() == want.size();
  }
  // Undo, then both cubes shown at the current frame as the views show
  // them.
  void Undo() {
    Undo_PerformStep();
    EvaluateElementsAtCurrentFrame(a);
    EvaluateElementsAtCurrentFrame(b);
  }
  std::vector<std::int32_t> PostedCodes() {
    std::vector<std::int32_t> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.push_back(m.code);
    return codes;
  }

  // The cube's six faces as a model, each face in both windings so that no
  // culling hides it.
  void GiveModel(Element* g) {
    auto mesh = std::make_unique<GroupDisplayMesh>();
    auto vertices = std::make_unique<CVertexListVec<Fxyz>>();
    for (int c = 0; c < 8; ++c) {
      const double v[3] = {(c & 1) - 0.5, ((c >> 1) & 1) - 0.5, ((c >> 2) & 1) - 0.5};
      vertices->PushBack(v);
    }
    auto faces = std::make_unique<PolygonSet>();
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
      PolygonSetAddPolygon(faces.get(), q[0], q[1], q[2], q[3]);
      PolygonSetAddPolygon(faces.get(), q[3], q[2], q[1], q[0]);
    }
    mesh->vertices = std::move(vertices);
    mesh->faceSet = std::move(faces);
    Group_SetModel(g, mesh.get());
    models_.push_back(std::move(mesh));
    HierarchyOrder_Invalidate();
  }
  // What the window shows: its surface inside the engine's draw area.
  std::vector<std::uint32_t> Shown() { return WindowPixels(w, w->GetDrawArea()); }
  void DrawWindow() {
    FWDrawContext context(w);
    w->Draw(nullptr, &context);
  }

  std::vector<std::unique_ptr<GroupDisplayMesh>> models_;
  Element* a = nullptr;
  Element* b = nullptr;
  TWWindowView* w = nullptr;
  FWDocument* document_ = nullptr;
  int resources_ = 0;
  std::string folder_;
};

TEST_F(CubeProjectTest, PressingAMovingFortyPixelsAndReleasingSelectsAAloneAndMovesItTwoUnits) {
  Selection_Add(b);
  const std::int32_t depth = Undo_Depth();
  ASSERT_FALSE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr));
  Drag(AtElement(a), AtElement(a, 40, 0));
  EXPECT_TRUE(RunningRedrawJobs().empty()) << "the drag's redraw job ends with it";
  EXPECT_FALSE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr)) << "released, the complete redraw waits";
  {
    FWDrawContext context(w);
    w->Draw(nullptr, &context);
  }
  EXPECT_TRUE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr)) << "the window's update draws it";
  EXPECT_EQ(Listed(), (std::vector<Element*>{a}));
  EXPECT_TRUE(Near(Position(a), {2, 0, 0})) << Position(a)[0];
  EXPECT_TRUE(Near(Position(b), {5, 0, 0})) << "B stays";
  EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
  Undo();
  EXPECT_TRUE(Near(Position(a), {0, 0, 0})) << "undo reverts the move";
}

// What the window shows follows the group: a drag of its x handle draws it
// moved, and the drag back draws the first picture again.  (A sits at the
// window's lower left corner, so a quarter of it shows at the start.)
TEST_F(CubeProjectTest, TheWindowShowsADraggedGroupWhereItWasDragged) {
  GiveModel(a);
  Selection_Add(a);
  DrawWindow();
  const std::vector<std::uint32_t> first = Shown();
  ASSERT_NE(std::count(first.begin(), first.end(), first[first.size() / 2]), std::ptrdiff_t(first.size()))
      << "the cube shows";
  Drag(AtElement(a, 30, 0), AtElement(a, 70, 0));
  ASSERT_TRUE(Near(Position(a), {2, 0, 0})) << Position(a)[0];
  DrawWindow();
  EXPECT_NE(Shown(), first) << "drawn where it was dragged";
  Drag(AtElement(a, 30, 0), AtElement(a, -10, 0));
  ASSERT_TRUE(Near(Position(a), {0, 0, 0})) << Position(a)[0];
  DrawWindow();
  EXPECT_EQ(Shown(), first) << "and back where it was";
}

// The program keeps its open project in the project state, with no
// framework document: its windows draw for it all the same.
TEST_F(CubeProjectTest, TheWindowDrawsTheProjectTheProgramHasOpen) {
  FWGetApp()->SetCurrentDocument(nullptr);
  Project_State().open = true;
  w->GetShadeRec().Invalidate();
  DrawWindow();
  EXPECT_TRUE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr)) << "drawn";
  Project_State().open = false;
  w->GetShadeRec().Invalidate();
  DrawWindow();
  EXPECT_FALSE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr)) << "no project, no drawing";
  FWGetApp()->SetCurrentDocument(document_);
}

TEST_F(CubeProjectTest, APressWithoutMotionRecordsNoStep) {
  const std::int32_t depth = Undo_Depth();
  Drag(AtElement(a), AtElement(a));
  EXPECT_EQ(Listed(), (std::vector<Element*>{a})) << "the click selects";
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_TRUE(Near(Position(a), {0, 0, 0}));
}

TEST_F(CubeProjectTest, TheMoveHandlesAxesMoveAlongTheirAxisOnly) {
  Selection_Add(a);
  const std::int32_t depth = Undo_Depth();
  // 30 px right of the centre lies on the x line; the drag goes 40 px right
  // and 40 px down, of which only x counts.
  Drag(AtElement(a, 30, 0), AtElement(a, 70, 40));
  EXPECT_TRUE(Near(Position(a), {2, 0, 0})) << Position(a)[0] << " " << Position(a)[1];
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

TEST_F(CubeProjectTest, TheRotateHandlesZRingTurnsOnlyTheAngles) {
  Selection_Add(a);
  Manipulator_SetMode(kManipulateRotate);
  const std::int32_t depth = Undo_Depth();
  // The z circle at 48 px from the centre faces this view.
  Drag(AtElement(a, 34, 34), AtElement(a, -34, 34));
  EXPECT_EQ(TransRotator::Instance()->mode, 3) << "the ring lights up";
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 2), codes.end()) << "change code 2 redraws the handle";
  const Doubles angles = Angles(a);
  EXPECT_FALSE(Near(angles, {0, 0, 0})) << "the angles turned";
  EXPECT_NEAR(angles[0], 0, 1e-6) << "about z only";
  EXPECT_NEAR(angles[1], 0, 1e-6);
  EXPECT_TRUE(Near(Position(a), {0, 0, 0}));
  EXPECT_TRUE(Near(Scale(a), {1, 1, 1}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo();
  EXPECT_TRUE(Near(Angles(a), {0, 0, 0}));
}

TEST_F(CubeProjectTest, TheScaleHandlesCentreScalesAllThreeTogether) {
  Selection_Add(a);
  Manipulator_SetMode(kManipulateScale);
  const std::int32_t depth = Undo_Depth();
  Drag(AtElement(a), AtElement(a, 40, 0));
  EXPECT_TRUE(Near(Scale(a), {2, 2, 2})) << Scale(a)[0];
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo();
  EXPECT_TRUE(Near(Scale(a), {1, 1, 1}));
}

// A light's cone drag (kind 43) from the light's own pick: far right
// widens both angles to just under half a turn, far left narrows them by
// the factor once, never to 0, and one undo puts both start angles back.
TEST_F(CubeProjectTest, ALightConeStaysWithinItsLimitsAndOneUndoRestoresBothAngles) {
  Element* light = Add(kKindLight);
  WithValue(ChannelOf(light, 2000), 40);
  WithValue(ChannelOf(light, 2010), 60);
  const FWPoint from(150, 200);
  for (int dh : {4000, -32000}) {
    const std::int32_t depth = Undo_Depth();
    const FWPoint to(150, std::int16_t(200 + dh));  // (v, h)
    std::vector<FWPointerState> script{State(from, true), State(from, true)};
    for (int i = 0; i < 30; ++i) script.push_back(State(to, true));
    script.push_back(State(to, false));
    ws->ScriptPointer(script);
    EXPECT_TRUE(View_DragElement(w, from, light, 43));
    ws->EndPointerScript();
    EvaluateElementsAtCurrentFrame(light);
    const Doubles angles = Scalars(light, {2000, 2010});
    if (dh > 0) {
      EXPECT_EQ(angles, (Doubles{179.99, 179.99}));
    } else {
      // 32000 px left: a factor of 1 / 801, applied once to the start angles.
      EXPECT_NEAR(angles[0], 40.0 / 801, 1e-5);
      EXPECT_NEAR(angles[1], 60.0 / 801, 1e-5);
    }
    EXPECT_EQ(Undo_Depth(), depth + 1) << dh;
    Undo_PerformStep();
    EvaluateElementsAtCurrentFrame(light);
    EXPECT_EQ(Scalars(light, {2000, 2010}), (Doubles{40, 60})) << "one undo restores both: " << dh;
  }
}

TEST_F(CubeProjectTest, WithBothSelectedAMoveDragMovesBothInOneStep) {
  Selection_Add(a);
  Selection_Add(b);
  const std::int32_t depth = Undo_Depth();
  Drag(AtElement(a), AtElement(a, 40, -20));
  EXPECT_TRUE(Near(Position(a), {2, 1, 0})) << Position(a)[0] << " " << Position(a)[1];
  EXPECT_TRUE(Near(Position(b), {7, 1, 0})) << Position(b)[0] << " " << Position(b)[1];
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo();
  EXPECT_TRUE(Near(Position(a), {0, 0, 0}));
  EXPECT_TRUE(Near(Position(b), {5, 0, 0}));
}

// Presses that miss both cubes, as clicks and as bands, with and without
// Shift, starting from A selected: a click or a band under 4 x 4 clears the
// selection unless Shift is held; a band around B selects B, or adds it with
// Shift. Every one posts the selection change.
TEST_F(CubeProjectTest, MissesAndBandsSelectAsTheirSizeAndShiftSay) {
  // The window's corner at (-7, -6): both cubes whole inside the view area.
  w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(-7, -6, 20);
  const double empty[3] = {2.5, 3, 0};
  struct Case {
    const char* name;
    FWPoint from, to;
    std::uint16_t modifiers;
    std::vector<Element*> selected;
  } cases[] = {
      {"click", At(empty), At(empty), 0, {}},
      {"shift click", At(empty), At(empty), kShiftModifier, {a}},
      {"3 x 3 band", At(empty), At(empty, 3, 3), 0, {}},
      {"band around B", AtElement(b, -40, -40), AtElement(b, 40, 40), 0, {b}},
      {"shift band around B", AtElement(b, -40, -40), AtElement(b, 40, 40), kShiftModifier, {a, b}},
  };
  for (const Case& c : cases) {
    Selection_Clear();
    Selection_Add(a);
    ChangeQueue_Clear();
    const std::int32_t depth = Undo_Depth();
    Drag(c.from, c.to, c.modifiers);
    EXPECT_EQ(Listed(), c.selected) << c.name;
    const std::vector<std::int32_t> codes = PostedCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 23), codes.end()) << c.name;
    EXPECT_EQ(Undo_Depth(), depth) << c.name << ": selecting moves nothing";
    EXPECT_TRUE(Near(Position(a), {0, 0, 0})) << c.name;
    EXPECT_TRUE(Near(Position(b), {5, 0, 0})) << c.name;
  }
}

// The handles' part tests pick through the clicked window's engine; outside
// a click, or in a window that cannot draw, nothing is hit.
TEST_F(CubeProjectTest, TheHandlesPartsPickOnlyThroughAWindowThatDraws) {
  DisplayServices* display = Display::Get();
  ASSERT_NE(display, nullptr);
  ViewRecord record = w->GetViewSet().Current();
  const double origin[3] = {0, 0, 0};
  EXPECT_EQ(display->Manipulator_PartAt(kManipulateMove, &record, AtElement(a), origin), 0) << "outside a click";
  const PickingWindowScope picking(w);
  EXPECT_EQ(display->Manipulator_PartAt(kManipulateMove, &record, AtElement(a), origin), 1) << "the cube";
  EXPECT_EQ(display->Manipulator_PartAt(kManipulateMove, &record, AtElement(a, 30, 0), origin), 2) << "the x axis";
  EXPECT_EQ(display->Manipulator_PartAt(kManipulateScale, &record, AtElement(a, 48, 0), origin), 2) << "the x ball";
  EXPECT_EQ(display->Manipulator_PartAt(9, &record, AtElement(a), origin), 0) << "no such handle";
  w->GetShadeRec().Release();
  EXPECT_EQ(display->Manipulator_PartAt(kManipulateMove, &record, AtElement(a), origin), 0);
}

// A's position path, shown: four smooth keys at 0, 0.5, 1 and 1.5 s, the
// first current.
class CubePathTest : public CubeProjectTest {
 protected:
  void SetUp() override {
    CubeProjectTest::SetUp();
    if (HasFatalFailure()) return;
    path = ChannelOf(a, 1010);
    Channel_SetInterpolation(path, CurveHermite);
    const double keys[4][3] = {{0, 0, 0}, {-2, 3, 0}, {-4, 3, 0}, {-6, 0, 0}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Channel_InsertKey(path, 0.5 * i, ValueTypeThree, keys[i]));
    for (int axis = 0; axis < 3; ++axis) {
      CurveBlock* c = Channel_GetCurve(path, 2 + axis);
      c->currentKey = c->firstKey;
    }
    Element_SetDisplayOption(a, 1, true);
    gProjectTime.currentTime = 0;
    EvaluateElementsAtCurrentFrame(a);
    ChangeQueue_Clear();
  }
  Channel* path = nullptr;
};

TEST_F(CubePathTest, AKeyPressedWithinThreePixelsSelectsTheElementAtThatKeysTime) {
  struct Case {
    int dh, dv;
    bool hit;
  } cases[] = {{0, 0, true}, {3, 3, true}, {-3, 3, true}, {4, 0, false}, {0, -4, false}};
  const double third[3] = {-4, 3, 0};
  for (const Case& c : cases) {
    Selection_Clear();
    gProjectTime.currentTime = 0;
    Channel_SnapToKey(path, 0, gProjectTime.timeTolerance);
    Drag(At(third, c.dh, c.dv), At(third, c.dh, c.dv));
    EXPECT_EQ(Listed(), c.hit ? std::vector<Element*>{a} : std::vector<Element*>{}) << c.dh << ", " << c.dv;
    EXPECT_EQ(gProjectTime.currentTime, c.hit ? 1.0 : 0.0) << "the time goes to the key hit";
  }
  Element_SetDisplayOption(a, 1, false);
  Selection_Clear();
  Drag(At(third), At(third));
  EXPECT_TRUE(Listed().empty()) << "a hidden path has no keys to pick";
}

TEST_F(CubePathTest, DraggingTheCurrentKeysOutgoingHandleTurnsItsTangentInOneStep) {
  CurveKey* first[3];
  for (int axis = 0; axis < 3; ++axis) first[axis] = Channel_GetCurve(path, 2 + axis)->firstKey;
  double point[3], handle[3];
  MotionPath_KeyPoint(first[0], first[1], first[2], nullptr, nullptr, nullptr, point);
  ASSERT_TRUE(MotionPath_KeyHandle(first[0], first[1], first[2], point, true, handle));
  const double before = first[1]->outTangent;
  const double value = first[1]->value;
  const std::int32_t depth = Undo_Depth();
  Drag(At(handle), At(handle, 0, 40));
  EXPECT_NE(first[1]->outTangent, before) << "the tangent follows the handle";
  EXPECT_EQ(first[1]->value, value) << "the key stays where it is";
  EXPECT_TRUE(Near(Position(a), {0, 0, 0})) << "the element is not moved";
  EXPECT_EQ(Undo_Depth(), depth + 1);

}

class HeldKeys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return keys; }
  std::uint32_t keys = 0;
};

TEST_F(CubePathTest, TheKeysHeldAtAKeyPickChooseTheDrag) {
  HeldKeys held;
  ModifierKeys::Install(&held);
  const double third[3] = {-4, 3, 0};
  ViewRecord record = w->GetViewSet().Current();
  auto* drawer = reinterpret_cast<DrawContext*>(w->GetShadeRec().GetDrawContext());
  struct Case {
    std::uint32_t keys;
    std::int16_t code;
  } cases[] = {{0, 3}, {8, 27}, {9, 24}};  // none, F1, Alt + F1
  for (const Case& c : cases) {
    held.keys = c.keys;
    Element* hit = nullptr;
    std::int16_t code = 0;
    EXPECT_TRUE(Element_PickInView(&record, drawer, 3, 0xffffffffu, At(third), false, &hit, &code));
    EXPECT_EQ(hit, a);
    EXPECT_EQ(code, c.code) << c.keys;
  }
  ModifierKeys::Install(nullptr);
}

// Cube A with a model in a front window whose corner is at (-7, -6), and a
// full-turn shutter at 30 fps: whatever moves at 60 units a second moves
// the cube 10 pixels from one of the four sub-frames to the next.  The
// hand-off's dependency order puts every element's matrices right, as in
// the program.
class CubeMotionBlurTest : public CubeProjectTest {
 protected:
  void SetUp() override {
    CubeProjectTest::SetUp();
    if (HasFatalFailure()) return;
    GiveModel(a);
    w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(-7, -6, 20);
    previousScene_ = SceneEvaluation::Get();
    SceneEvaluation::Install(&SceneFrameEvaluation());
    previousGraphs_ = DependencyGraphs::Get();
    DependencyGraphs::Install(&DependencyGraphSolvers());
    GetDefaultImageOutputSpec(&savedSpec_);
    ImageOutputSpec spec = savedSpec_;
    spec.shutter = 1;
    SetDefaultImageOutputSpec(spec);
  }
  void TearDown() override {
    SetDefaultImageOutputSpec(savedSpec_);
    DependencyGraphs::Install(previousGraphs_);
    SceneEvaluation::Install(previousScene_);
    CubeProjectTest::TearDown();
  }
  // Linear keys on the element's position: at 0.5 s it is at x = `at`.
  static void MoveAlongX(Element* e, double at) {
    Channel* path = ChannelOf(e, 1010);
    Channel_SetInterpolation(path, CurveLinear);
    const double from[3] = {at - 30, 0, 0}, to[3] = {at + 30, 0, 0};
    ASSERT_TRUE(Channel_InsertKey(path, 0, ValueTypeThree, from));
    ASSERT_TRUE(Channel_InsertKey(path, 1, ValueTypeThree, to));
  }
  // The scene at `time` as the program puts it there when time moves.
  void GoTo(double time) {
    gProjectTime.currentTime = time;
    gProjectTime.currentFrame = Time_TimeToFrame(time);
    SceneFrameEvaluation().Scene_RestoreCurrentTime();
  }
  std::vector<std::uint32_t> OrdinaryFrame() {
    w->GetShadeRec().Invalidate();
    EXPECT_TRUE(w->GetShadeRec().DrawComplete(w->GetViewSet(), nullptr, w->GetKind(), w->GetViewOptions()));
    return Shown();
  }
  std::vector<std::uint32_t> BlurredFrame(std::int32_t passes, std::uint32_t flags) {
    ws->InjectButtonDown(w->GetNativeWindow(), FWPixelPoint{100, 100});
    EXPECT_TRUE(w->GetShadeRec().DrawMotionBlurFrame(w->GetViewSet(), nullptr, Atlas::ValueStack(), w->GetKind(),
                                                     w->GetViewOptions(), passes, flags, false));
    return Shown();
  }
  // The largest difference of one colour level between two pictures.
  static int LargestDifference(const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y) {
    int most = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
      for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int((x[i] >> shift) & 0xff) - int((y[i] >> shift) & 0xff)));
    return most;
  }
  // Four time-sampled passes at 0.5 s against the four sub-frames drawn
  // alone as ordinary frames, and the cube back at `at` afterwards.
  void ExpectTheMeanOfTheSubFrames(double at) {
    const double now = 0.5, gap = 1.0 / 30 / 4;
    std::vector<std::vector<std::uint32_t>> alone;
    for (int i = 0; i < 4; ++i) {
      GoTo(now + i * gap);
      alone.push_back(OrdinaryFrame());
    }
    for (int i = 1; i < 4; ++i) ASSERT_NE(alone[std::size_t(i)], alone[std::size_t(i - 1)]) << "the cube moves: " << i;
    std::vector<std::uint32_t> mean(alone[0].size());
    for (std::size_t p = 0; p < mean.size(); ++p)
      for (int shift = 0; shift < 32; shift += 8) {
        int sum = 0;
        for (const auto& picture : alone) sum += int((picture[p] >> shift) & 0xff);
        mean[p] |= std::uint32_t((sum + 2) / 4) << shift;
      }
    GoTo(now);
    const std::vector<std::uint32_t> blurred = BlurredFrame(4, 1);
    ASSERT_EQ(blurred.size(), mean.size());
    EXPECT_LE(LargestDifference(blurred, mean), 2);
    EXPECT_GT(LargestDifference(blurred, alone[0]), 2) << "not the frame at the current time";
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(a, &world);
    EXPECT_NEAR(world.m[3][0], at, 1e-9) << "the scene is back at the current time";
  }

  SceneEvaluationServices* previousScene_ = nullptr;
  DependencyGraphServices* previousGraphs_ = nullptr;
  ImageOutputSpec savedSpec_;
};

TEST_F(CubeMotionBlurTest, FourPassesOfAMovingCubeAreTheMeanOfItsFourSubFrames) {
  MoveAlongX(a, 1);
  ExpectTheMeanOfTheSubFrames(1);
}

// Only the parent is keyed: each pass must carry the child's world matrix
// along with it.
TEST_F(CubeMotionBlurTest, ACubeCarriedByAMovingParentBlursAsItsSubFramesShowIt) {
  Element* parent = Cube(0);
  ASSERT_TRUE(Element_LinkElementsTo(parent, {a}));
  MoveAlongX(parent, 3);
  ExpectTheMeanOfTheSubFrames(3);
}

}  // namespace
