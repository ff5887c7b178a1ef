// One element dragged in a view, gesture by gesture: pointer states that the
// drag's polls take one by one, a view whose world points are its window
// points, and the undo step each gesture leaves.
#include "animator/display/drag/element_drag.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/display/drag/drag_loop.h"
#include "animator/display/drag/selection_drag.h"
#include "animator/display/drag/tests/current_values.h"
#include "animator/display/drag/track_point_drag.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_services.h"
#include "animator/elements/camera_track_services.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/palettes/locator_services.h"
#include "animator/rigging/ik_handle_offset_services.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/scene/view_redraw_job_services.h"
#include "animator/shell/drag_routines.h"

namespace {

using ::testing::_;

// World (x, y, 0) is window (h, v) = (x, y).
class ViewsDouble : public DragViewServices {
 public:
  int32_t DragView_Kind(TWWindowView*) override { return windowKind; }
  int32_t windowKind = 1;
  void DragView_Matrix(TWWindowView*, Atlas::Matrix4* out) override { *out = Atlas::Matrix4(); }
  FWPoint DragView_Local(TWWindowView*, FWPoint global) override { return global; }
  void Drag_FreeMove(TWWindowView*, const DragEntry&, FWPoint, const Atlas::Matrix4*, const double*,
                     double*) override {}
  void Drag_AimedMove(DragEntry&) override {}
  void Drag_AimedApply(DragEntry&) override {}
  // A trackball of 200 px about the window's origin; rings turn about
  // their axis.
  void DragFrame_SetupForView(DragFrame& frame, TWWindowView*, int32_t code, const Atlas::Matrix4&,
                              FWPoint start) override {
    frame.SetViewRect(FWRect(-100, -100, 100, 100));
    frame.scale = 200;
    if (code >= 28 && code <= 30) {
      frame.constraintMode = int16_t(code - 27);
      frame.constraintAxisSource = Atlas::Vector3(code == 28, code == 29, code == 30);
    }
    frame.SetAnchorPoint(start);
  }
  bool DragView_WorldToWindow(TWWindowView*, const double* world, FWPoint* out) override {
    out->Set(int(world[0]), int(world[1]));
    return true;
  }
  FWRect DragView_Rect(TWWindowView*) override { return viewRect; }
  FWRect viewRect = FWRect(-100, -100, 100, 100);
  void DragView_ScaleAndAspect(TWWindowView*, double* scale, double* aspect) override {
    *scale = viewScale, *aspect = 1;
  }
  FWRect DragView_CameraFrame(TWWindowView*) override { return cameraFrame; }
  bool DragView_CameraImageMapping(TWWindowView*, std::int32_t* frame, double scale[2], double origin[2]) override {
    if (!cameraView) return false;
    *frame = 2;
    scale[0] = scale[1] = 2, origin[0] = 10, origin[1] = 20;
    return true;
  }
  bool cameraView = false;
  void DragView_ShowCameraZoom(TWWindowView*, double zoom) override { shownZoom = zoom; }
  void DragView_ShowCameraShift(TWWindowView*, double h, double v) override { shownShift = {h, v}; }
  void DragView_ShowPoint(TWWindowView*, const double world[3]) override { shownPoint = {world[0], world[1], world[2]}; }
  std::vector<double> shownPoint;
  void DragView_ShowCursorAt(TWWindowView*, const double world[3]) override {
    cursorAt = {world[0], world[1], world[2]};
  }
  std::vector<double> cursorAt;
  Element* DragView_ManipulatedElement(TWWindowView*) override { return nullptr; }
  void Manipulator_SetScaleMode(int32_t) override {}
  void Manipulator_StretchArm(double) override {}
  void Manipulator_ResetArm() override {}
  void PlugIn_BeginInteractive(TWWindowView*) override { ++interactive; }
  void PlugIn_EndInteractive() override { --interactive; }
  void Drag_ApplyToList(const DependencyList&) override {
    ++applied;
    if (throwOnApply) throw std::runtime_error("constraint failed");
  }
  ViewRedrawJob* DragView_StartRedraw(TWWindowView*) override { return reinterpret_cast<ViewRedrawJob*>(&job_); }
  void RedrawJob_Continue(ViewRedrawJob*) override {}
  // The view's own job answers `viewAnswer`; every step of another job is
  // counted.
  std::int32_t RedrawJob_Step(ViewRedrawJob* job) override {
    RedrawJob_Continue(job);
    if (job == reinterpret_cast<ViewRedrawJob*>(&job_)) return viewAnswer;
    ++otherSteps;
    return 0;
  }
  std::int32_t RedrawJob_Restart(ViewRedrawJob* job) override { return RedrawJob_Step(job); }
  std::int32_t viewAnswer = 0;
  int otherSteps = 0;
  void RedrawJob_Finish(ViewRedrawJob* job) override {
    ++finished;
    finishedJobs.push_back(job);
  }
  std::vector<ViewRedrawJob*> finishedJobs;
  int interactive = 0, applied = 0, finished = 0;
  bool throwOnApply = false;
  double viewScale = 1, shownZoom = 0;
  std::vector<double> shownShift;
  FWRect cameraFrame;

 private:
  int job_ = 0;
};

class ElementDragTest : public scene_test::SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([](auto, auto) {
      return std::make_unique<scene_test::HierarchyGraph>();
    });
    ON_CALL(views_, ScreenToWorld(_, _, _, _))
        .WillByDefault([](TWWindowView*, const FWPoint& p, const double* reference, double* out) {
          out[0] = p.h;
          out[1] = p.v;
          out[2] = reference ? reference[2] : 0;  // the view looks along z
        });
    ON_CALL(views_, SnapToGrid(_, _)).WillByDefault([](TWWindowView*, double* p) {
      for (int i = 0; i < 3; ++i) p[i] = std::round(p[i] / 25) * 25;
    });
    // Cameras are the program's camera records.
    Element_SetKindRoutines(kKindCamera, &Camera_KindRoutines());
    DragViews::Install(&drag);
    Time_ResetDefaults();
    gProjectTime.timeMode = 2;
  }
  void TearDown() override {
    DragViews::Install(nullptr);
    ws->EndPointerScript();
    SelectionTest::TearDown();
    Time_ResetDefaults();
  }
  Element* Group(uint32_t modes) {
    Element* g = Add(kKindGroup);
    Element_SetOptionBlock(g, modes);
    WithVector(ChannelOf(g, 1010), 0, 0, 0);
    WithVector(ChannelOf(g, 1100), 0, 0, 0);
    WithVector(ChannelOf(g, 1230), 1, 1, 1);
    for (int32_t id : {1030, 1040, 1050, 1110, 1120, 1130, 1140, 1240, 1250, 1260}) WithValue(ChannelOf(g, id), 0);
    for (int32_t id : {1200, 1210, 1220}) WithValue(ChannelOf(g, id), 1);
    Pose(g);
    return g;
  }
  void Script(FWPoint from, std::initializer_list<FWPoint> through) {
    std::vector<FWPointerState> states;
    states.push_back({{from.h, from.v}, true});
    for (FWPoint p : through) states.push_back({{p.h, p.v}, true});
    const FWPoint last = through.size() ? *(through.end() - 1) : from;
    // The gesture's two waits for motion each take a poll; the mouse rests
    // at its last point until the release.
    if (through.size())
      for (int i = 0; i < 2; ++i) states.push_back({{last.h, last.v}, true});
    states.push_back({{last.h, last.v}, false});
    ws->ScriptPointer(states);
  }
  static std::vector<double> V(Element* e, int32_t id) { return drag_test::VectorOf(e, id); }
  static std::vector<double> S(Element* e, std::initializer_list<int32_t> ids) { return drag_test::ScalarsOf(e, ids); }
  ViewsDouble drag;
  TWWindowView* view = nullptr;
};

using Doubles = std::vector<double>;

TEST_F(ElementDragTest, AClickWithoutMotionChangesNothing) {
  Element* g = Group(0x1011);
  Drain();
  Script(FWPoint(10, 10), {});
  EXPECT_TRUE(View_DragElement(view, FWPoint(10, 10), g, 1));
  EXPECT_EQ(undo.steps, 0);
  EXPECT_TRUE(Drain().empty()) << "no change message";
  EXPECT_EQ(V(g, 1010), (Doubles{0, 0, 0}));
}

TEST_F(ElementDragTest, MoveDragsWriteTheirAxesInOneStep) {
  struct Row {
    int16_t kind;
    uint32_t modes;
    FWPoint to;
    Doubles vector, scalars;
  };
  const Row rows[] = {
      {1, 0x1011, FWPoint(0, 40), {40, 0, 0}, {0, 0, 0}},    // +40 px right: x by 40
      {1, 0x1022, FWPoint(30, 40), {0, 0, 0}, {40, 30, 0}},  // position mode 2 writes 1030, 1040
      {6, 0x1022, FWPoint(30, 40), {0, 0, 0}, {0, 30, 0}},   // y only
  };
  for (const Row& row : rows) {
    Element* g = Group(row.modes);
    undo.steps = 0;
    Script(FWPoint(0, 0), {FWPoint(0, 10), row.to});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), g, row.kind));
    EXPECT_EQ(V(g, 1010), row.vector) << row.kind;
    EXPECT_EQ(S(g, {1030, 1040, 1050}), row.scalars) << row.kind;
    EXPECT_EQ(undo.steps, 1) << "one gesture, one step";
    EXPECT_EQ(undo.open, 0);
    EXPECT_FALSE(Drag_IsRunning());
  }
}

TEST_F(ElementDragTest, CapsLockSnapsToTheGridAndALimitStopsTheDrag) {
  Element* g = Group(0x1011);
  ws->InjectKeyDown(0x14);  // Caps Lock on
  ws->InjectKeyUp(0x14);
  Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 37)});
  View_DragElement(view, FWPoint(0, 0), g, 1);
  if (FWIsKeyToggled(0x14)) {
    EXPECT_EQ(V(g, 1010), (Doubles{25, 0, 0}));
  }
  ws->InjectKeyDown(0x14);
  ws->InjectKeyUp(0x14);

  Element* limited = Group(0x1011);
  JointConstraint joint;
  JointConstraintInit(&joint, 0);
  const double lo[3] = {-100, 0, -100}, hi[3] = {100, 5, 100};
  JointSetPositionLimits(&joint, lo, hi);
  joint.jointFlags |= 1u << 1;
  Element_SetPivotRecord(limited, joint);
  Script(FWPoint(0, 0), {FWPoint(3, 0), FWPoint(20, 0)});
  View_DragElement(view, FWPoint(0, 0), limited, 1);
  EXPECT_EQ(V(limited, 1010), (Doubles{0, 5, 0})) << "a [0, 5] limit stops y at 5";
}

TEST_F(ElementDragTest, ScaleDragsDoubleHalveAndFollowTheScaleMode) {
  struct Row {
    int16_t kind;
    uint32_t modes;
    FWPoint to;
    Doubles vector, scalars;
  };
  const Row rows[] = {
      {32, 0x2011, FWPoint(0, 40), {1, 1, 1}, {2, 2, 2}},
      {32, 0x2011, FWPoint(0, -40), {1, 1, 1}, {0.5, 0.5, 0.5}},
      {32, 0x2011, FWPoint(0, 0), {1, 1, 1}, {1, 1, 1}},  // back at the start
      {32, 0x1011, FWPoint(0, 40), {2, 2, 2}, {1, 1, 1}},  // scale mode 1 keeps 1230
      {33, 0x2011, FWPoint(0, 40), {1, 1, 1}, {2, 1, 1}},
  };
  for (const Row& row : rows) {
    Element* g = Group(row.modes);
    Script(FWPoint(0, 0), {FWPoint(0, 20), FWPoint(0, 30), FWPoint(0, 60), row.to});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), g, row.kind));
    EXPECT_EQ(V(g, 1230), row.vector) << row.kind << " to " << row.to.h;
    EXPECT_EQ(S(g, {1200, 1210, 1220}), row.scalars) << row.kind << " to " << row.to.h;
  }
  EXPECT_EQ(TransScalar::Instance()->ballX.centre[0], TransScalar::GetAxisLength()) << "the ball is reset";
}

TEST_F(ElementDragTest, ScaleFromZeroStretchesTheHandleByTheFactor) {
  Element* g = Group(0x2011);
  WithValue(Channel_FindById(Element_GetChannels(g), 1200), 0);
  Pose(g);
  // The handle's stretch during the drag, seen from the redraws.
  struct Watch : ViewsDouble {
    void RedrawJob_Continue(ViewRedrawJob*) override { seen = TransScalar::Instance()->ballX.centre[0]; }
    float seen = 0;
  } watch;
  DragViews::Install(&watch);
  Script(FWPoint(0, 0), {FWPoint(0, 20), FWPoint(0, 40)});
  View_DragElement(view, FWPoint(0, 0), g, 33);
  EXPECT_TRUE(std::isfinite(watch.seen));
  EXPECT_EQ(watch.seen, 2 * TransScalar::GetAxisLength()) << "0 x 2 has no ratio: the factor stretches it";
  EXPECT_EQ(TransScalar::Instance()->ballX.centre[0], TransScalar::GetAxisLength()) << "reset after the drag";
  // From a scale of 1 the ball stretches by the ratio, and is reset too.
  WithValue(Channel_FindById(Element_GetChannels(g), 1200), 1);
  Pose(g);
  Script(FWPoint(0, 0), {FWPoint(0, 20), FWPoint(0, 40)});
  View_DragElement(view, FWPoint(0, 0), g, 33);
  EXPECT_EQ(watch.seen, 2 * TransScalar::GetAxisLength());
  EXPECT_EQ(S(g, {1200, 1210, 1220}), (Doubles{2, 1, 1})) << "1200 alone";
  EXPECT_EQ(TransScalar::Instance()->ballX.centre[0], TransScalar::GetAxisLength()) << "reset after the drag";
  DragViews::Install(&drag);
}

TEST_F(ElementDragTest, ARollOfNinetyPixelsAddsNinetyDegrees) {
  Element* camera = Add(kKindCamera);
  Element_SetOptionBlock(camera, 0x0011);
  WithVector(ChannelOf(camera, 1010), 0, 0, 0);
  WithVector(ChannelOf(camera, 1100), 0, 0, -10);
  WithValue(ChannelOf(camera, 1110), 5);
  Pose(camera);
  Script(FWPoint(0, 0), {FWPoint(0, 30), FWPoint(0, 90)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), camera, 19));
  EXPECT_EQ(S(camera, {1110}), (Doubles{95}));
}

TEST_F(ElementDragTest, ALockedChildMovesItsAncestorAndTheMessageNamesTheChild) {
  Element* parent = Group(0x1011);
  Element* child = Group(0x1011);
  Atlas::ObjectNodeSetParent(child, parent);
  Element_RenumberHierarchy();
  JointConstraint locked;
  JointConstraintInit(&locked, kJointMaskBit | 0x7);
  Element_SetPivotRecord(child, locked);
  Drain();
  Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 40)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), child, 1));
  EXPECT_EQ(V(parent, 1010), (Doubles{40, 0, 0}));
  EXPECT_EQ(V(child, 1010), (Doubles{0, 0, 0}));
  bool named = false;
  for (const ChangeMessage& m : Drain())
    if (m.code == kChangeShowInEditor) named = m.object == child;
  EXPECT_TRUE(named);
}

TEST_F(ElementDragTest, AThrowMidDragClosesTheStepClearsTheFlagAndEndsTheContext) {
  Element* g = Group(0x1011);
  drag.throwOnApply = true;
  Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 40)});
  EXPECT_THROW(View_DragElement(view, FWPoint(0, 0), g, 1), std::runtime_error);
  EXPECT_EQ(undo.open, 0) << "the step is closed";
  EXPECT_FALSE(Drag_IsRunning());
  EXPECT_EQ(drag.interactive, 0) << "the plug-ins left the interactive context";
  EXPECT_GE(drag.finished, 1) << "the redraw job finished";

  // An IK handle lets its target go for the drag and follows it again
  // however the drag ends.
  struct Targets : SceneOwnerServices {
    void IKHandle_ReleaseTarget(Element* e) override { log.push_back({"release", e}); }
    void IKHandle_FollowTarget(Element* e) override { log.push_back({"follow", e}); }
    std::vector<std::pair<std::string, Element*>> log;
  } targets;
  SceneOwners::Install(&targets);
  Element* ik = Add(kKindIKHandle);
  WithValue(ChannelOf(ik, 2000), 5);
  Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 40)});
  EXPECT_THROW(View_DragElement(view, FWPoint(0, 0), ik, 73), std::runtime_error);
  SceneOwners::Install(nullptr);
  const std::vector<std::pair<std::string, Element*>> both{{"release", ik}, {"follow", ik}};
  EXPECT_EQ(targets.log, both);
  EXPECT_EQ(undo.open, 0);
  EXPECT_FALSE(Drag_IsRunning());
}

// Several selected elements go through the scene's entry list: one step
// for the gesture, the marks cleared after it whatever happened.
TEST_F(ElementDragTest, TheSelectionDragScalesEverySelectedElementInOneStep) {
  Element* a = Group(0x2011);
  Element* b = Group(0x2011);
  Selection_Add(a);
  Selection_Add(b);
  undo.steps = 0;
  Script(FWPoint(0, 0), {FWPoint(0, 20), FWPoint(0, 40)});
  EXPECT_TRUE(View_DragSelection(view, FWPoint(0, 0), 32));
  EXPECT_EQ(S(a, {1200, 1210, 1220}), (Doubles{2, 2, 2}));
  EXPECT_EQ(S(b, {1200, 1210, 1220}), (Doubles{2, 2, 2}));
  EXPECT_EQ(undo.steps, 1);
  EXPECT_EQ(undo.open, 0);
  EXPECT_FALSE(Element_FlagBit16(a) || Element_FlagBit16(b)) << "the marks go with the gesture";

  Script(FWPoint(0, 0), {});
  EXPECT_FALSE(View_DragSelection(view, FWPoint(0, 0), 32)) << "a click without motion";
  EXPECT_EQ(S(a, {1200}), (Doubles{2}));
  EXPECT_FALSE(Element_FlagBit16(a) || Element_FlagBit16(b));

  drag.throwOnApply = true;
  Script(FWPoint(0, 0), {FWPoint(0, 20), FWPoint(0, 40)});
  EXPECT_THROW(View_DragSelection(view, FWPoint(0, 0), 32), std::runtime_error);
  EXPECT_FALSE(Element_FlagBit16(a) || Element_FlagBit16(b)) << "a throw mid-drag leaves no mark behind";
  drag.throwOnApply = false;

  Selection_DeselectAll();
  Script(FWPoint(0, 0), {FWPoint(0, 40)});
  EXPECT_FALSE(View_DragSelection(view, FWPoint(0, 0), 32)) << "nothing selected";
  EXPECT_FALSE(View_NudgeSelection(view, 29));
}

TEST_F(ElementDragTest, TheSelectionNudgeRunsForArrowKeysOnly) {
  Element* a = Group(0x1011);
  Selection_Add(a);
  undo.steps = 0;
  EXPECT_FALSE(View_NudgeSelection(view, 27));
  EXPECT_FALSE(View_NudgeSelection(view, 32));
  EXPECT_EQ(undo.steps, 0);
  EXPECT_TRUE(View_NudgeSelection(view, 29));
  EXPECT_EQ(undo.steps, 1) << "the nudge commits as one step";
  EXPECT_EQ(undo.open, 0);
  EXPECT_FALSE(Element_FlagBit16(a));
}

class AimedDragTest : public ElementDragTest {
 protected:
  Element* Camera(Doubles position, Doubles aim) {
    Element* c = Add(kKindCamera);
    Element_SetOptionBlock(c, 0x1011);
    WithVector(ChannelOf(c, 1010), position[0], position[1], position[2]);
    WithVector(ChannelOf(c, 1100), aim[0], aim[1], aim[2]);
    WithValue(ChannelOf(c, 1110), 0);
    Pose(c);
    return c;
  }
  // A light with a cone of 40 and an edge of 60 degrees.
  Element* Spot() {
    Element* light = Add(kKindLight);
    WithValue(ChannelOf(light, 2000), 40);
    WithValue(ChannelOf(light, 2010), 60);
    return light;
  }
  // A shown camera view through the camera that follows every drag.
  void CameraViewFollowsDrags(Element* camera) {
    ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(camera));
    ON_CALL(views_, Window_IsVisible(4)).WillByDefault(::testing::Return(true));
    ON_CALL(shell_, DragRedrawsCameraView()).WillByDefault(::testing::Return(true));
  }
  static void ExpectNear(const Doubles& got, const Doubles& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " [" << i << "]";
  }
};

TEST_F(AimedDragTest, OrbitsTurnOnePointAboutTheOtherADegreePerPixel) {
  struct Row {
    int16_t kind;
    Doubles position, aim;
    const char* what;
  };
  // From a camera at (10, 0, 0) aiming at the origin, 90 px to the right.
  const Row rows[] = {
      {21, {0, 0, -10}, {0, 0, 0}, "the position about the aim, on the y axis"},
      {20, {10, 0, 0}, {0, 0, 0}, "about the x axis the position stays on it"},
      {18, {10, 0, 0}, {10, 0, 10}, "the aim about the position, on the y axis"},
  };
  for (const Row& row : rows) {
    Element* c = Camera({10, 0, 0}, {0, 0, 0});
    undo.steps = 0;
    Script(FWPoint(0, 0), {FWPoint(0, 30), FWPoint(0, 90)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), c, row.kind)) << row.what;
    ExpectNear(V(c, 1010), row.position, row.what);
    ExpectNear(V(c, 1100), row.aim, row.what);
    EXPECT_EQ(undo.steps, 1) << row.what;
  }
}

TEST_F(AimedDragTest, ADollyReachesTheAimPointWithFiniteValuesAndPassesIt) {
  struct Row {
    int16_t down;
    Doubles position;
  };
  const Row rows[] = {{50, {0, 0, 50}}, {100, {0, 0, 0}}, {150, {0, 0, -50}}, {-100, {0, 0, 200}}};
  for (const Row& row : rows) {
    Element* c = Camera({0, 0, 100}, {0, 0, 0});
    // 100 px down brings the camera onto its aim point on the way.
    Script(FWPoint(0, 0), {FWPoint(25, 0), FWPoint(100, 0), FWPoint(row.down, 0)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), c, 46));
    ExpectNear(V(c, 1010), row.position, "down " + std::to_string(row.down));
    for (double v : V(c, 1100)) EXPECT_TRUE(std::isfinite(v)) << "down " << row.down;
    for (double v : S(c, {1110})) EXPECT_TRUE(std::isfinite(v)) << "down " << row.down;
    EXPECT_EQ(V(c, 1100), (Doubles{0, 0, 0})) << "the aim point stays";
  }
}

TEST_F(ElementDragTest, AJointAxisDragTurnsItsAngleADegreePerPixel) {
  Element* g = Group(0x1031);
  Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 30)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), g, 25));
  EXPECT_EQ(S(g, {1120, 1130, 1140}), (Doubles{0, 30, 0}));
}

// A handler that stores the whole transform keeps the element's scale.
TEST_F(ElementDragTest, MovesAndJointDragsKeepTheStartScale) {
  for (int16_t kind : {1, 24}) {
    Element* g = Group(0x2031);
    for (int32_t id : {1200, 1210, 1220}) WithValue(ChannelOf(g, id), 2);
    Pose(g);
    Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 40)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), g, kind));
    EXPECT_EQ(S(g, {1200, 1210, 1220}), (Doubles{2, 2, 2})) << "kind " << kind;
  }
}

// The move along an axis of the move handle: the other axes stay, the
// joint's locks and limits hold, and node flag bit 2 frees the locks.
TEST_F(ElementDragTest, AxisMovesKeepTheOtherAxesAndHonourTheJoint) {
  struct Row {
    int16_t kind;
    uint32_t lock;  // joint lock bits, 0 none
    bool limitY, freed;
    Doubles position;
    const char* what;
  };
  const Row rows[] = {
      {101, 0, false, false, {40, 0, 0}, "x only"},
      {102, 0, false, false, {0, 30, 0}, "y only"},
      {102, 0, true, false, {0, 5, 0}, "a [0, 5] limit stops y at 5"},
      {101, 0x1, false, false, {0, 0, 0}, "a locked x stays"},
      {101, 0x1, false, true, {40, 0, 0}, "node flag bit 2 frees the lock"},
  };
  for (const Row& row : rows) {
    Element* g = Group(0x1031);
    JointConstraint joint;
    JointConstraintInit(&joint, row.lock ? kJointMaskBit | int32_t(row.lock) : 0);
    if (row.limitY) {
      const double lo[3] = {-100, 0, -100}, hi[3] = {100, 5, 100};
      JointSetPositionLimits(&joint, lo, hi);
      joint.jointFlags |= 1u << 1;
    }
    Element_SetPivotRecord(g, joint);
    if (row.freed) Element_SetHierarchyFlags(g, Element_GetHierarchyFlags(g) | 4u);
    undo.steps = 0;
    Script(FWPoint(0, 0), {FWPoint(10, 10), FWPoint(30, 40)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), g, row.kind)) << row.what;
    EXPECT_EQ(V(g, 1010), row.position) << row.what;
    EXPECT_EQ(undo.steps, 1) << row.what;
  }
}

// The rotate handle's z ring turns the angles about z only; a ring whose
// axis the joint locks does not turn at all.
TEST_F(ElementDragTest, ARingTurnsAboutItsAxisUnlessTheJointLocksIt) {
  Element* g = Group(0x1031);
  Script(FWPoint(0, 50), {FWPoint(20, 45), FWPoint(50, 0)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 50), g, 30));
  const Doubles turned = S(g, {1120, 1130, 1140});
  EXPECT_NEAR(turned[0], 0, 1e-6);
  EXPECT_NEAR(turned[1], 0, 1e-6);
  EXPECT_NEAR(std::abs(turned[2]), 90, 1) << "a quarter turn on the ring";

  Element* locked = Group(0x1031);
  JointConstraint joint;
  JointConstraintInit(&joint, kJointMaskBit | 0x20);
  Element_SetPivotRecord(locked, joint);
  Script(FWPoint(0, 50), {FWPoint(20, 45), FWPoint(50, 0)});
  View_DragElement(view, FWPoint(0, 50), locked, 30);
  EXPECT_EQ(S(locked, {1120, 1130, 1140}), (Doubles{0, 0, 0}));
}

// Cameras store rotation mode 14, whose angles turn in order 5: a camera
// keyed by angles turns on the rotate handle as a group of order 5 does, and
// its own frame shows the group's turn.
TEST_F(ElementDragTest, ACameraKeyedByAnglesTurnsAsAGroupOfItsEulerOrder) {
  Cameras_Install();
  const double start[3] = {20, -35, 50};
  Element* group = Group(0x1031);
  Element_SetRotationMode(group, 5);
  Element* camera = Add(kKindCamera);
  ASSERT_EQ(Element_GetRotationMode(camera), 14);
  Element_SetOptionBlock(camera, 0x0031);
  WithVector(ChannelOf(camera, 1010), 0, 0, 0);
  for (Element* e : {group, camera}) {
    for (int i = 0; i < 3; ++i) WithValue(ChannelOf(e, 1120 + 10 * i), start[i]);
    Pose(e);
  }
  for (int16_t kind : {27, 30}) {
    SCOPED_TRACE(kind);
    for (Element* e : {group, camera}) {
      Script(FWPoint(10, 20), {FWPoint(30, 40), FWPoint(60, 50)});
      EXPECT_TRUE(View_DragElement(view, FWPoint(10, 20), e, kind));
      Pose(e);
    }
    const Doubles turned = S(group, {1120, 1130, 1140}), seen = S(camera, {1120, 1130, 1140});
    EXPECT_GT(std::abs(turned[2] - start[2]), 1) << "the drag turned";
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(seen[i], turned[i], 1e-6) << "angle " << i;
    Atlas::Matrix4 cameraTurn, groupTurn;
    Atlas::MatrixRotationPart(World(camera), cameraTurn);
    Atlas::MatrixRotationPart(World(group), groupTurn);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(cameraTurn.m[r][c], groupTurn.m[r][c], 1e-6) << r << ", " << c;
  }
}

// The aimed moves hold the point under the mouse: the position, the aim
// point, or both with the aim's offset kept, all three components or one.
TEST_F(AimedDragTest, AimedMovesFollowTheMouseExactly) {
  struct Row {
    int16_t kind;
    Doubles position, aim;
    const char* what;
  };
  const Row rows[] = {
      {3, {30, 40, 100}, {0, 0, 0}, "the position, re-aimed at the aim point"},
      {11, {30, 0, 100}, {0, 0, 0}, "x only"},
      {4, {0, 0, 100}, {30, 40, 0}, "the aim point"},
      {2, {30, 40, 100}, {30, 40, 0}, "both, the offset kept"},
  };
  for (const Row& row : rows) {
    Element* c = Camera({0, 0, 100}, {0, 0, 0});
    Script(FWPoint(0, 0), {FWPoint(10, 10), FWPoint(40, 30)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), c, row.kind)) << row.what;
    ExpectNear(V(c, 1010), row.position, row.what);
    ExpectNear(V(c, 1100), row.aim, row.what);
  }
}

// A dolly slides on the line through position and aim point; seen end on,
// the line gives no direction and the aimed move takes over.
TEST_F(AimedDragTest, DolliesSlideOnTheLineThroughPositionAndAim) {
  struct Row {
    int16_t kind;
    Doubles startAim;
    FWPoint from, to;
    Doubles position, aim;
    const char* what;
  };
  const Row rows[] = {
      {40, {100, 0, 0}, FWPoint(0, 0), FWPoint(40, 30), {30, 0, 0}, {100, 0, 0}, "the position on the line"},
      {41, {100, 0, 0}, FWPoint(0, 100), FWPoint(20, 70), {0, 0, 0}, {70, 0, 0}, "the aim point on it"},
      {42, {100, 0, 0}, FWPoint(0, 0), FWPoint(40, 30), {30, 0, 0}, {130, 0, 0}, "both"},
      {40, {0, 0, -50}, FWPoint(0, 0), FWPoint(40, 30), {30, 40, 0}, {0, 0, -50}, "end on: the aimed move"},
  };
  for (const Row& row : rows) {
    Element* c = Camera({0, 0, 0}, row.startAim);
    Script(row.from, {FWPoint(row.to.v / 2, row.to.h / 2), row.to});
    EXPECT_TRUE(View_DragElement(view, row.from, c, row.kind)) << row.what;
    ExpectNear(V(c, 1010), row.position, row.what);
    ExpectNear(V(c, 1100), row.aim, row.what);
  }
}

// Kind 43: a light's cone and edge follow the speed factor but never reach
// 180 degrees, and a camera's zoom never reaches 0; both are committed
// from the start values.
TEST_F(ElementDragTest, ConeAnglesStayBelowHalfATurnAndTheZoomAboveNothing) {
  Element* light = Add(kKindLight);
  WithValue(ChannelOf(light, 2000), 40);
  WithValue(ChannelOf(light, 2010), 60);
  Script(FWPoint(0, 0), {FWPoint(0, 100), FWPoint(0, 400)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), light, 43));
  EXPECT_EQ(S(light, {2000, 2010}), (Doubles{179.99, 179.99}));

  Element* camera = Add(kKindCamera);
  WithValue(ChannelOf(camera, 2000), 2);
  Script(FWPoint(0, 0), {FWPoint(0, 40)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), camera, 43));
  EXPECT_EQ(S(camera, {2000}), (Doubles{4}));
  EXPECT_EQ(drag.shownZoom, 4) << "the camera view shows the zoom while the drag runs";
  Script(FWPoint(0, 0), {FWPoint(0, -32000)});
  View_DragElement(view, FWPoint(0, 0), camera, 43);
  EXPECT_GT(S(camera, {2000})[0], 0);
}

// Kind 48: the shift moves by the frame's size per frame's size dragged;
// without a frame nothing can be measured and nothing changes.
TEST_F(ElementDragTest, TheCameraShiftFollowsTheFrameAndAnEmptyFrameChangesNothing) {
  Element* camera = Add(kKindCamera);
  // The shifts are scalars (the scene fixture makes 2070 an effector's end).
  for (int32_t id : {2060, 2070}) WithValue(channel_test::AppendChannel(camera, ChannelScalar, id), 0);
  drag.cameraFrame = FWRect(0, 0, 200, 100);
  Script(FWPoint(0, 0), {FWPoint(5, 10), FWPoint(10, 20)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), camera, 48));
  EXPECT_EQ(S(camera, {2070, 2060}), (Doubles{0.1, 0.1}));
  EXPECT_EQ(drag.shownShift, (Doubles{0.1, 0.1}));

  drag.cameraFrame = FWRect();
  Script(FWPoint(0, 0), {FWPoint(5, 10), FWPoint(10, 20)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), camera, 48));
  for (double v : S(camera, {2070, 2060})) EXPECT_EQ(v, 0.1);
}

// A zoom or shift drag that ends by a throw writes nothing: the camera view
// shows the start values again, not what the channels never got.
TEST_F(ElementDragTest, AThrowMidZoomOrShiftPutsTheCameraViewBack) {
  Element* camera = Add(kKindCamera);
  WithValue(ChannelOf(camera, 2000), 2);
  for (int32_t id : {2060, 2070}) WithValue(channel_test::AppendChannel(camera, ChannelScalar, id), 0);
  drag.cameraFrame = FWRect(0, 0, 200, 100);
  drag.throwOnApply = true;
  Script(FWPoint(0, 0), {FWPoint(0, 20), FWPoint(0, 40)});
  EXPECT_THROW(View_DragElement(view, FWPoint(0, 0), camera, 43), std::runtime_error);
  EXPECT_EQ(drag.shownZoom, 2) << "the start zoom";
  EXPECT_EQ(S(camera, {2000}), (Doubles{2}));
  Script(FWPoint(0, 0), {FWPoint(5, 10), FWPoint(10, 20)});
  EXPECT_THROW(View_DragElement(view, FWPoint(0, 0), camera, 48), std::runtime_error);
  EXPECT_EQ(drag.shownShift, (Doubles{0, 0})) << "the start shift";
  EXPECT_EQ(S(camera, {2070, 2060}), (Doubles{0, 0}));
  drag.throwOnApply = false;
  Script(FWPoint(0, 0), {FWPoint(0, 20), FWPoint(0, 40)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), camera, 43));
  EXPECT_EQ(drag.shownZoom, 4) << "a finished drag leaves its zoom shown";
}

TEST_F(ElementDragTest, AnIKHandlesValueFollowsThePixels) {
  Element* ik = Add(kKindIKHandle);
  WithValue(ChannelOf(ik, 2000), 5);
  Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 30)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), ik, 73));
  EXPECT_EQ(S(ik, {2000}), (Doubles{35}));
}

// The camera's navigation: the pan moves camera and aim point together, the
// orbit keeps the aim point and the distance, and going back undoes the turn.
TEST_F(AimedDragTest, PanAndOrbitMoveTheCameraAboutItsAim) {
  Element* c = Camera({0, 0, 100}, {0, 0, 0});
  drag.viewScale = 100;  // a pixel is a unit at the aim's distance
  Script(FWPoint(0, 0), {FWPoint(0, 5), FWPoint(0, 10)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), c, 47));
  ExpectNear(V(c, 1010), {-10, 0, 100}, "pan");
  ExpectNear(V(c, 1100), {-10, 0, 0}, "pan");

  Element* o = Camera({0, 0, 100}, {0, 0, 0});
  Script(FWPoint(0, 0), {FWPoint(0, 20), FWPoint(10, 40)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), o, 44));
  const Doubles p = V(o, 1010);
  EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 100, 1e-6) << "the distance stays";
  EXPECT_GT(std::abs(p[0]) + std::abs(p[1]), 1) << "the camera moved";
  ExpectNear(V(o, 1100), {0, 0, 0}, "the aim point stays");
  Script(FWPoint(10, 40), {FWPoint(0, 20), FWPoint(0, 0)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(10, 40), o, 44));
  ExpectNear(V(o, 1010), {0, 0, 100}, "back where it began");
}

// Kinds 250-253: a corner of a type 7 light's area follows the mouse; a
// corner dragged past the centre leaves no size on its side.
TEST_F(ElementDragTest, AnAreaLightsCornerSetsItsWidthAndHeight) {
  ON_CALL(elements_, LightGetType(_)).WillByDefault(::testing::Return(7));
  struct Row {
    int16_t kind;
    FWPoint from, to;
    Doubles size;
    const char* what;
  };
  const Row rows[] = {
      {251, FWPoint(1, 1), FWPoint(2, 3), {6, 4}, "the upper right corner outwards"},
      {250, FWPoint(1, -1), FWPoint(2, 1), {0, 4}, "the left corner past the centre"},
  };
  for (const Row& row : rows) {
    Element* light = Add(kKindLight);
    WithValue(ChannelOf(light, 5040), 2);
    WithValue(ChannelOf(light, 5050), 2);
    Script(row.from, {row.to});
    EXPECT_TRUE(View_DragElement(view, row.from, light, row.kind)) << row.what;
    EXPECT_EQ(S(light, {5040, 5050}), row.size) << row.what;
  }
  // Another type keeps its rectangle in 5460 and 5470, at its aim point
  // (here on the light, which aims nowhere).
  Element* spot = Add(kKindLight);
  ON_CALL(elements_, LightGetType(_)).WillByDefault(::testing::Return(2));
  for (int32_t id : {5040, 5050, 5460, 5470}) WithValue(ChannelOf(spot, id), 2);
  Script(FWPoint(1, 1), {FWPoint(2, 3)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(1, 1), spot, 251));
  EXPECT_EQ(S(spot, {5460, 5470}), (Doubles{6, 4}));
  EXPECT_EQ(S(spot, {5040, 5050}), (Doubles{2, 2})) << "the area light's channels stay";
}


// A view that has no world point under part of the window (a degenerate
// record gives NaN there): the moves stop where the last finite point put
// them, and no channel receives NaN.
TEST_F(AimedDragTest, NoWorldPointUnderTheMouseMovesNothing) {
  ON_CALL(views_, ScreenToWorld(_, _, _, _))
      .WillByDefault([](TWWindowView*, const FWPoint& p, const double* reference, double* out) {
        const double nan = std::nan("");
        out[0] = p.h >= 30 ? nan : p.h;
        out[1] = p.h >= 30 ? nan : p.v;
        out[2] = reference ? reference[2] : 0;
      });
  struct Row {
    bool camera;
    int16_t kind;
  };
  for (const Row row : {Row{false, 1}, Row{false, 101}, Row{true, 3}, Row{true, 2}}) {
    Element* e = row.camera ? Camera({0, 0, 100}, {0, 0, 0}) : Group(0x1011);
    Script(FWPoint(0, 0), {FWPoint(0, 5), FWPoint(0, 10), FWPoint(0, 15), FWPoint(0, 40)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), e, row.kind)) << row.kind;
    const Doubles p = V(e, 1010);
    EXPECT_EQ(p[0], 15) << row.kind << ": the last finite point";
    for (int32_t id : {1010, 1100})
      for (double v : V(e, id)) EXPECT_TRUE(std::isfinite(v)) << row.kind << " channel " << id;
  }
}

// The camera view follows a drag elsewhere of what it shows: its job starts
// with the drag and ends with it; a drag in the camera view itself, of
// something else, or with the camera window hidden starts none.
// Starts of the camera view's job: the window kinds, and the element of a
// one-element job (null for a list's).
struct RecordingJobs : ViewRedrawJobServices {
  ViewRedrawJob* ViewRedrawJob_Start(std::int32_t kind, const std::vector<DependencyRecord>& list) override {
    started.push_back(kind);
    subjects = list.size();
    elements.push_back(nullptr);
    return reinterpret_cast<ViewRedrawJob*>(&token);
  }
  ViewRedrawJob* ViewRedrawJob_StartFor(std::int32_t kind, Element* element) override {
    started.push_back(kind);
    elements.push_back(element);
    return reinterpret_cast<ViewRedrawJob*>(&token);
  }
  void ViewRedrawJob_AddElement(std::int32_t, Element*) override {}
  ViewRedrawJob* Job() { return reinterpret_cast<ViewRedrawJob*>(&token); }
  void Clear() { started.clear(), elements.clear(); }
  std::vector<std::int32_t> started;
  std::vector<Element*> elements;
  std::size_t subjects = 0;
  int token = 0;
};

TEST_F(AimedDragTest, TheCameraViewsJobRunsForADragOfItsCameraElsewhere) {
  RecordingJobs jobs;
  ViewRedrawJobs::Install(&jobs);
  Element* camera = Camera({0, 0, 100}, {0, 0, 0});
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(camera));
  struct Row {
    bool group, inCameraView, hidden;
    std::size_t jobs;
    const char* what;
  };
  const Row rows[] = {
      {false, false, false, 1, "the view's camera dragged in another window"},
      {false, true, false, 0, "in the camera view itself"},
      {true, false, false, 0, "something the camera view does not look through"},
      {false, false, true, 0, "the camera window hidden"},
  };
  for (const Row& row : rows) {
    Element* e = row.group ? Group(0x1011) : camera;
    ON_CALL(views_, Window_IsVisible(4)).WillByDefault(::testing::Return(!row.hidden));
    drag.windowKind = row.inCameraView ? 4 : 1;
    jobs.started.clear();
    drag.finishedJobs.clear();
    Script(FWPoint(0, 0), {FWPoint(10, 10), FWPoint(40, 30)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), e, 3)) << row.what;
    EXPECT_EQ(jobs.started.size(), row.jobs) << row.what;
    const auto cameraJob = jobs.Job();
    const auto finished = std::count(drag.finishedJobs.begin(), drag.finishedJobs.end(), cameraJob);
    EXPECT_EQ(std::size_t(finished), row.jobs) << row.what << ": the job ends with the drag";
    if (row.jobs) {
      EXPECT_EQ(jobs.started[0], 4) << row.what;
    }
  }
  drag.windowKind = 1;
  ViewRedrawJobs::Install(nullptr);
}

// The camera view's job of one element: the view's own camera, or any
// element with the tracking preference on, and only while the window shows.
TEST_F(AimedDragTest, TheCameraViewJobOfOneElementNeedsItsCameraOrTheTrackingPreferenceAndTheWindow) {
  RecordingJobs jobs;
  ViewRedrawJobs::Install(&jobs);
  Element* camera = Camera({0, 0, 100}, {0, 0, 0});
  Element* light = Add(kKindLight);
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(camera));
  struct Row {
    bool viewsCamera, tracking, shown, job;
    const char* what;
  };
  const Row rows[] = {
      {true, false, true, true, "the camera the view looks through"},
      {false, false, true, false, "another element, tracking off"},
      {false, true, true, true, "another element, tracking on"},
      {true, true, false, false, "the camera window hidden or missing"},
  };
  for (const Row& row : rows) {
    Element* e = row.viewsCamera ? camera : light;
    ON_CALL(shell_, DragRedrawsCameraView()).WillByDefault(::testing::Return(row.tracking));
    ON_CALL(views_, Window_IsVisible(4)).WillByDefault(::testing::Return(row.shown));
    jobs.Clear();
    ViewRedrawJob* job = drag_kinds::Drag_NewCameraViewJobFor(e);
    EXPECT_EQ(job != nullptr, row.job) << row.what;
    if (!row.job) {
      EXPECT_TRUE(jobs.started.empty()) << row.what;
      continue;
    }
    EXPECT_EQ(jobs.started, (std::vector<std::int32_t>{4})) << row.what;
    EXPECT_EQ(jobs.elements, (std::vector<Element*>{e})) << row.what << ": a job of the element, not of a list";
  }
  ON_CALL(views_, Window_IsVisible(4)).WillByDefault(::testing::Return(true));
  EXPECT_EQ(drag_kinds::Drag_NewCameraViewJobFor(nullptr), nullptr);
  ViewRedrawJobs::Install(nullptr);
  EXPECT_EQ(drag_kinds::Drag_NewCameraViewJobFor(camera), nullptr) << "no redraw jobs to start";
}

// The camera zoom, light cone and camera shift ask for the element's job,
// which ends with the drag; in the camera view itself they ask for none.
TEST_F(AimedDragTest, TheCameraAndLightValueDragsRedrawTheCameraViewForTheirElement) {
  RecordingJobs jobs;
  ViewRedrawJobs::Install(&jobs);
  Element* camera = Camera({0, 0, 100}, {0, 0, 0});
  for (int32_t id : {2060, 2070}) WithValue(channel_test::AppendChannel(camera, ChannelScalar, id), 0);
  WithValue(ChannelOf(camera, 2000), 2);
  Element* light = Spot();
  CameraViewFollowsDrags(camera);
  drag.cameraFrame = FWRect(0, 0, 200, 100);
  struct Row {
    bool light;
    int16_t kind;
    const char* what;
  };
  for (const Row& row : {Row{false, 43, "camera zoom"}, Row{true, 43, "light cone"}, Row{false, 48, "camera shift"}}) {
    Element* e = row.light ? light : camera;
    for (int32_t windowKind : {1, 4}) {
      drag.windowKind = windowKind;
      jobs.Clear();
      drag.finishedJobs.clear();
      Script(FWPoint(0, 0), {FWPoint(5, 10), FWPoint(10, 30)});
      EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), e, row.kind)) << row.what;
      if (windowKind == 4) {
        EXPECT_TRUE(jobs.started.empty()) << row.what << " in the camera view";
        continue;
      }
      EXPECT_EQ(jobs.elements, (std::vector<Element*>{e})) << row.what;
      EXPECT_EQ(std::count(drag.finishedJobs.begin(), drag.finishedJobs.end(), jobs.Job()), 1) << row.what;
    }
  }
  drag.windowKind = 1;
  ViewRedrawJobs::Install(nullptr);
}

// While the dragging view's pass has more to draw (its step answers 2), the
// camera view's job of a dragged list waits; the one-element drags step it
// all the same.
TEST_F(AimedDragTest, TheCameraViewWaitsForTheDraggingViewsPassOnlyInListDrags) {
  RecordingJobs jobs;
  ViewRedrawJobs::Install(&jobs);
  Element* camera = Camera({0, 0, 100}, {0, 0, 0});
  Element* light = Spot();
  CameraViewFollowsDrags(camera);
  struct Row {
    Element* e;
    int16_t kind;
    std::int32_t viewAnswer;
    bool cameraSteps;
    const char* what;
  };
  const Row rows[] = {
      {camera, 3, 2, false, "a move while the view's pass has more to come"},
      {camera, 3, 1, true, "a move after the view's last pass"},
      {camera, 3, 0, true, "a move when the view drew nothing"},
      {light, 43, 2, true, "the light cone never waits"},
  };
  for (const Row& row : rows) {
    drag.viewAnswer = row.viewAnswer;
    drag.otherSteps = 0;
    jobs.Clear();
    Script(FWPoint(0, 0), {FWPoint(5, 10), FWPoint(10, 30), FWPoint(12, 40)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), row.e, row.kind)) << row.what;
    ASSERT_EQ(jobs.started.size(), 1u) << row.what;
    EXPECT_EQ(drag.otherSteps > 0, row.cameraSteps) << row.what;
  }
  drag.viewAnswer = 0;
  ViewRedrawJobs::Install(nullptr);
}

// A move's idle redraw step that drew (answers 1 or 2) puts the view cursor
// on the element's world point; other answers and other drags leave it.
TEST_F(AimedDragTest, AMovesDrawnIdleStepPlacesTheViewCursorOnTheElement) {
  struct Row {
    int16_t kind;
    std::int32_t viewAnswer;
    bool cursor;
    const char* what;
  };
  const Row rows[] = {
      {1, 1, true, "a move, the view's last pass"},
      {1, 2, true, "a move, a pass with more to come"},
      {1, 0, false, "a move, nothing drawn"},
      {32, 1, false, "a scale is no move"},
  };
  for (const Row& row : rows) {
    Element* g = Group(0x1011);
    drag.viewAnswer = row.viewAnswer;
    drag.cursorAt.clear();
    // The mouse rests at its last point for the idle steps.
    Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 40)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), g, row.kind)) << row.what;
    if (row.cursor)
      EXPECT_EQ(drag.cursorAt, V(g, 1010)) << row.what << ": at the moved element";
    else
      EXPECT_TRUE(drag.cursorAt.empty()) << row.what;
  }
  drag.viewAnswer = 0;
}

// A camera-view job that cannot start ends the drag with the view's own job
// finished, the step closed and the flag clear.
TEST_F(AimedDragTest, ACameraViewJobThatFailsToStartLeavesNoJobRunning) {
  struct Failing : RecordingJobs {
    ViewRedrawJob* ViewRedrawJob_Start(std::int32_t, const std::vector<DependencyRecord>&) override {
      throw std::bad_alloc();
    }
    ViewRedrawJob* ViewRedrawJob_StartFor(std::int32_t, Element*) override { throw std::bad_alloc(); }
  } jobs;
  ViewRedrawJobs::Install(&jobs);
  Element* camera = Camera({0, 0, 100}, {0, 0, 0});
  WithValue(ChannelOf(camera, 2000), 2);
  CameraViewFollowsDrags(camera);
  for (int16_t kind : {3, 43}) {
    drag.finished = 0;
    undo.open = 0;
    Script(FWPoint(0, 0), {FWPoint(5, 10), FWPoint(10, 30)});
    EXPECT_THROW(View_DragElement(view, FWPoint(0, 0), camera, kind), std::bad_alloc) << kind;
    EXPECT_EQ(drag.finished, 1) << kind << ": the view's job is finished";
    EXPECT_EQ(undo.open, 0) << kind;
    EXPECT_FALSE(Drag_IsRunning()) << kind;
    EXPECT_EQ(drag.interactive, 0) << kind;
  }
  ViewRedrawJobs::Install(nullptr);
  ws->EndPointerScript();
}

// The navigation drags under a degenerate view (an empty rectangle, a scale
// and aspect that are not numbers) leave the camera where it was rather than
// write what is not a number.
TEST_F(AimedDragTest, NavigationUnderADegenerateViewWritesOnlyNumbers) {
  drag.viewRect = FWRect();
  drag.viewScale = std::nan("");
  for (int16_t kind : {44, 45, 47}) {
    Element* c = Camera({0, 0, 100}, {0, 0, 0});
    Script(FWPoint(0, 0), {FWPoint(10, 10), FWPoint(40, 30)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), c, kind)) << kind;
    for (int32_t id : {1010, 1100})
      for (double v : V(c, id)) EXPECT_TRUE(std::isfinite(v)) << kind << " channel " << id;
    for (double v : S(c, {1110})) EXPECT_TRUE(std::isfinite(v)) << kind;
  }
  drag.viewRect = FWRect(-100, -100, 100, 100);
  drag.viewScale = 1;
}

// Kinds 50-53: an effector of subtype 4 takes its size from the speed
// factor; its children follow each step, go back with the channel before the
// commit, and the commit moves them from the start size to the final one.
TEST_F(ElementDragTest, AnEffectorsSizeFollowsTheDragAndItsChildrenEndAtTheCommittedSize) {
  struct Rescale {
    double from, to;
    bool operator==(const Rescale&) const = default;
  };
  std::vector<Rescale> rescales;
  ON_CALL(elements_, Effector_RescaleChildren(_, _, _)).WillByDefault([&](Element*, double from, double to) {
    rescales.push_back({from, to});
  });
  struct Row {
    int16_t subtype;
    Doubles size;
    std::vector<Rescale> rescales;
    const char* what;
  };
  const Row rows[] = {
      {4, {4}, {{2, 3}, {3, 4}, {4, 2}, {2, 4}}, "+20 px makes 3, +40 px 4; back to 2, then the commit's 2 to 4"},
      {1, {2}, {}, "another subtype keeps its size"},
  };
  for (const Row& row : rows) {
    Element* bone = Add(kKindEffector);
    Element_SetOptionBlock(bone, 0x1031);
    WithValue(ChannelOf(bone, 2010), 2);
    const double angles[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) WithValue(ChannelOf(bone, 1120 + 10 * i), angles[i]);
    for (int32_t id : {1200, 1210, 1220}) WithValue(ChannelOf(bone, id), 1);
    bone->kindData.subtype = row.subtype;
    Pose(bone);
    rescales.clear();
    undo.steps = 0;
    undo.records.clear();
    Script(FWPoint(0, 0), {FWPoint(0, 5), FWPoint(0, 10), FWPoint(0, 20), FWPoint(0, 40)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), bone, 51)) << row.what;
    EXPECT_EQ(S(bone, {2010}), row.size) << row.what;
    EXPECT_EQ(S(bone, {1120, 1130, 1140}), (Doubles{10, 20, 30})) << row.what;
    EXPECT_EQ(rescales, row.rescales) << row.what;
    EXPECT_EQ(undo.steps, 1) << row.what;
    EXPECT_EQ(undo.open, 0) << row.what;
  }

  // A throw from the constraint layer mid-drag still puts the children and
  // the channel back.
  Element* bone = Add(kKindEffector);
  WithValue(ChannelOf(bone, 2010), 2);
  bone->kindData.subtype = 4;
  rescales.clear();
  drag.throwOnApply = true;
  Script(FWPoint(0, 0), {FWPoint(0, 5), FWPoint(0, 10), FWPoint(0, 20), FWPoint(0, 40)});
  EXPECT_THROW(View_DragElement(view, FWPoint(0, 0), bone, 51), std::runtime_error);
  drag.throwOnApply = false;
  EXPECT_EQ(S(bone, {2010}), (Doubles{2}));
  EXPECT_EQ(rescales, (std::vector<Rescale>{{2, 3}, {3, 2}})) << "the children are back at the start size";
}

// The IK handle's offset space is the world turned a quarter about z.
class QuarterTurnOffsets : public IKHandleOffsetServices {
 public:
  void IKHandle_OffsetToWorld(Element*, const double o[3], double out[3]) override {
    out[0] = -o[1], out[1] = o[0], out[2] = o[2];
  }
  void IKHandle_WorldToOffset(Element*, const double w[3], double out[3]) override {
    out[0] = w[1], out[1] = -w[0], out[2] = w[2];
  }
};

// Kind 72: the offset's world point follows the mouse and goes back into
// the handle's space; without the conversion nothing moves.
TEST_F(ElementDragTest, AnIKHandlesOffsetFollowsTheMouseInTheWorld) {
  auto handle = [&] {
    Element* ik = Add(kKindIKHandle);
    const double offset[3] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) WithValue(ChannelOf(ik, 2010 + 10 * i), offset[i]);
    return ik;
  };
  QuarterTurnOffsets offsets;
  IKHandleOffsets::Install(&offsets);
  Element* ik = handle();
  undo.steps = 0;
  // 40 px right and 10 down: the world point moves by (40, 10, 0).
  Script(FWPoint(0, 0), {FWPoint(5, 20), FWPoint(10, 40)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), ik, 72));
  EXPECT_EQ(S(ik, {2010, 2020, 2030}), (Doubles{1 + 10, -40, 0})) << "world (0, 1, 0) + (40, 10, 0) in the handle's space";
  EXPECT_EQ(undo.steps, 1);

  IKHandleOffsets::Install(nullptr);
  Element* bare = handle();
  Script(FWPoint(0, 0), {FWPoint(5, 20), FWPoint(10, 40)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), bare, 72));
  EXPECT_EQ(S(bare, {2010, 2020, 2030}), (Doubles{1, 0, 0}));
}

// Camera navigation of a camera whose dialog option (flag bit 6) asks for
// it leaves no undo step, yet the commit still writes the channels.
TEST_F(AimedDragTest, NavigationOfACameraWithFlagBitSixLeavesTheUndoHistoryAlone) {
  struct Row {
    int16_t kind;
    bool bit6;
    int steps;
    const char* what;
  };
  const Row rows[] = {
      {46, true, 0, "a dolly"},
      {47, true, 0, "a pan"},
      {46, false, 1, "without the option"},
      {3, true, 1, "a move is no navigation"},
  };
  for (const Row& row : rows) {
    Element* c = Camera({0, 0, 100}, {0, 0, 0});
    ASSERT_NE(Camera_Record(c), nullptr);
    if (row.bit6) Camera_Record(c)->cameraFlags |= 1u << 6;
    drag.viewScale = 100;
    undo.steps = 0;
    undo.records.clear();
    Script(FWPoint(0, 0), {FWPoint(20, 10), FWPoint(40, 30)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), c, row.kind)) << row.what;
    EXPECT_EQ(undo.steps, row.steps) << row.what;
    EXPECT_EQ(undo.open, 0) << row.what;
    EXPECT_NE(V(c, 1010), (Doubles{0, 0, 100})) << row.what << ": the camera moved";
  }
}

// What the dialogs and the locator palette are shown while a drag runs.
class LiveValuesLog : public DragLiveValueServices, public LocatorServices {
 public:
  void Dialog_ShowLiveValue(Element* e, int32_t kind, const double v[3]) override {
    shown.push_back({e, kind, {v[0], v[1], v[2]}});
  }
  void LocatorShowPosition(const double p[3]) override { located = {p[0], p[1], p[2]}; }
  struct Shown {
    Element* element;
    int32_t kind;
    Doubles value;
  };
  // The last value of a kind shown for the element.
  Doubles Last(Element* e, int32_t kind) const {
    Doubles last;
    for (const Shown& s : shown)
      if (s.element == e && s.kind == kind) last = s.value;
    return last;
  }
  std::vector<Shown> shown;
  Doubles located;
};

TEST_F(AimedDragTest, DragsShowTheirValuesLiveAndMovesTheWorldPosition) {
  LiveValuesLog log;
  DragLiveValues::Install(&log);
  Locator::Install(&log);
  struct Row {
    bool camera;
    int16_t kind;
    int32_t valueKind;
    Doubles last;
    const char* what;
  };
  const Row rows[] = {
      {false, 1, 1, {30, 40, 0}, "the move: the position"},
      {true, 4, 2, {30, 40, 0}, "the aim point"},
      {true, 19, 3, {30, 0, 0}, "the roll, a degree per pixel"},
  };
  for (const Row& row : rows) {
    Element* e = row.camera ? Camera({0, 0, 100}, {0, 0, 0}) : Group(0x1011);
    log.shown.clear();
    log.located.clear();
    Script(FWPoint(0, 0), {FWPoint(10, 10), FWPoint(40, 30)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), e, row.kind)) << row.what;
    EXPECT_EQ(log.Last(e, row.valueKind), row.last) << row.what;
    if (row.camera) continue;
    EXPECT_EQ(log.located, (Doubles{30, 40, 0})) << "the locator shows the world position";
    EXPECT_EQ(drag.shownPoint, (Doubles{30, 40, 0})) << "and so does the coordinate read-out";
  }
  DragLiveValues::Install(nullptr);
  Locator::Install(nullptr);
}

// Tangent handles of the position path's current key (key 2 at x = 10),
// in a top view at scale 1 with the grid off.
class PathTangentDragTest : public ElementDragTest {
 protected:
  void SetUp() override {
    ElementDragTest::SetUp();
    ON_CALL(views_, SnapToGrid(_, _)).WillByDefault([](TWWindowView*, double*) {});
    undo.records.clear();
  }
  // Keys at x 0, 10, 20; key 2 current with the given tangents on every axis.
  Element* Path(const Doubles& out, const Doubles& in) {
    Element* g = Group(0x1011);
    Channel* c = ChannelOf(g, 1010);
    const double points[3][3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Channel_InsertKey(c, Time_FrameToTime(1 + 10 * k), ValueTypeThree, points[k]));
    for (int a = 0; a < 3; ++a) {
      CurveBlock* curve = Channel_GetCurve(c, 2 + a);
      Curve_SelectCurrentKey(curve, 2);
      CurveKey* key = Curve_KeyAt(curve, 2);
      key->outTangent = out[std::size_t(a)];
      key->inTangent = in[std::size_t(a)];
    }
    return g;
  }
  static Doubles Tangents(Element* g, bool outgoing) {
    Doubles t;
    for (int a = 0; a < 3; ++a) {
      const CurveKey* key = Curve_KeyAt(Channel_GetCurve(ChannelOf(g, 1010), 2 + a), 2);
      t.push_back(outgoing ? key->outTangent : key->inTangent);
    }
    return t;
  }
  static void ExpectNear(const Doubles& got, const Doubles& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(std::isfinite(got[i])) << what << " " << i;
      EXPECT_NEAR(got[i], want[i], 1e-9) << what << " " << i;
    }
  }
};

TEST_F(PathTangentDragTest, TheOtherTangentFollowsByTheRules) {
  const double turned = 30 / std::sqrt(10.0);  // (30, 90) at length 30
  const double bent = 30 / std::sqrt(5.0);     // (30, 90) at the length of (30, 30)
  struct Row {
    const char* what;
    std::vector<std::uint16_t> keys;
    Doubles startIn;
    FWPoint to;  // the outgoing handle starts at x 20
    Doubles out, in;
  };
  const Row rows[] = {
      {"collinear tangents turn together", {}, {30, 0, 0}, FWPoint(30, 20), {30, 90, 0}, {turned, 3 * turned, 0}},
      {"F1 keeps the other", {0x70}, {30, 0, 0}, FWPoint(30, 20), {30, 90, 0}, {30, 0, 0}},
      {"not collinear: the other stays", {}, {30, 30, 0}, FWPoint(30, 20), {30, 90, 0}, {30, 30, 0}},
      {"Control turns even a bent pair", {0x11}, {30, 30, 0}, FWPoint(30, 20), {30, 90, 0}, {bent, 3 * bent, 0}},
      {"Control with Alt unlinks", {0x11, 0x12}, {30, 0, 0}, FWPoint(30, 20), {30, 90, 0}, {30, 0, 0}},
      {"a drop on the key gives zero", {}, {30, 0, 0}, FWPoint(0, 10), {0, 0, 0}, {30, 0, 0}},
      {"Control with a zero tangent keeps the other", {0x11}, {30, 0, 0}, FWPoint(0, 10), {0, 0, 0}, {30, 0, 0}},
      {"V keeps the direction", {'V'}, {30, 0, 0}, FWPoint(5, 40), {90, 0, 0}, {30, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Element* g = Path({30, 0, 0}, row.startIn);
    for (std::uint16_t k : row.keys) ws->InjectKeyDown(k);
    Script(FWPoint(0, 20), {FWPoint(1, 20), row.to});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 20), g, 60));
    for (std::uint16_t k : row.keys) ws->InjectKeyUp(k);
    ExpectNear(Tangents(g, true), row.out, "out");
    ExpectNear(Tangents(g, false), row.in, "in");
  }
}

TEST_F(PathTangentDragTest, TheRightButtonKeepsTheOtherTangent) {
  Element* g = Path({30, 0, 0}, {30, 0, 0});
  std::vector<FWPointerState> states;
  for (FWPoint p : {FWPoint(0, 20), FWPoint(1, 20), FWPoint(30, 20), FWPoint(30, 20), FWPoint(30, 20)})
    states.push_back({{p.h, p.v}, false, true});
  states.push_back({{20, 30}, false, false});
  ws->ScriptPointer(states);
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 20), g, 60));
  ExpectNear(Tangents(g, true), {30, 90, 0}, "out");
  ExpectNear(Tangents(g, false), {30, 0, 0}, "in: the right button counts as F1");
}

TEST_F(PathTangentDragTest, ControlWithAltUnlinksAndTheLinkIsDecidedAgain) {
  // Bent at the start (45 degrees): they would never turn together.  Under
  // Control and Alt the handle moves alone; with the keys up it lines up
  // with the incoming tangent, which is then linked and follows it.
  Element* g = Path({30, 0, 0}, {30, 30, 0});
  ON_CALL(views_, ScreenToWorld(_, _, _, _))
      .WillByDefault([this](TWWindowView*, const FWPoint& p, const double* reference, double* out) {
        out[0] = p.h, out[1] = p.v, out[2] = reference ? reference[2] : 0;
        if (p.v == 21) ws->InjectKeyUp(0x11), ws->InjectKeyUp(0x12);
      });
  ws->InjectKeyDown(0x11);
  ws->InjectKeyDown(0x12);
  Script(FWPoint(0, 20), {FWPoint(1, 20), FWPoint(10, 25), FWPoint(21, 30)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 20), g, 60));
  ExpectNear(Tangents(g, true), {60, 63, 0}, "out: (30 - 10) x 3, 21 x 3");
  const double length = 30 * std::sqrt(2.0), norm = std::hypot(60.0, 63.0);
  ExpectNear(Tangents(g, false), {60 / norm * length, 63 / norm * length, 0}, "in: along the out tangent");
}

TEST_F(PathTangentDragTest, AZeroStartTangentStartsUnlinked) {
  // With Control the other takes the dragged direction at its own length:
  // a zero length stays zero, never a direction of nothing.
  Element* g = Path({0, 0, 0}, {30, 0, 0});
  ws->InjectKeyDown(0x11);
  Script(FWPoint(0, 10), {FWPoint(1, 10), FWPoint(30, 20)});  // the collapsed handle sits on the key
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 10), g, 60));
  ws->InjectKeyUp(0x11);
  ExpectNear(Tangents(g, true), {30, 90, 0}, "out");
  const double turned = 30 / std::sqrt(10.0);
  ExpectNear(Tangents(g, false), {turned, 3 * turned, 0}, "in");

  // Without keys a zero partner is not linked: it stays zero.
  Element* h = Path({30, 0, 0}, {0, 0, 0});
  Script(FWPoint(0, 20), {FWPoint(1, 20), FWPoint(30, 20)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 20), h, 60));
  ExpectNear(Tangents(h, false), {0, 0, 0}, "in");
}

// Lengths whose squares overflow a double still have a direction: a huge
// collinear partner turns with the handle and keeps its length, with no
// infinite or NaN component reaching the channel.
TEST_F(PathTangentDragTest, HugeTangentsStillTurnTogether) {
  for (double huge : {3e200, 1.5e308}) {
    SCOPED_TRACE(huge);
    Element* g = Path({30, 0, 0}, {huge, 0, 0});
    Script(FWPoint(0, 20), {FWPoint(1, 20), FWPoint(30, 20)});
    EXPECT_TRUE(View_DragElement(view, FWPoint(0, 20), g, 60));
    ExpectNear(Tangents(g, true), {30, 90, 0}, "out");
    const Doubles in = Tangents(g, false);
    const double want[3] = {huge / std::sqrt(10.0), 3 * (huge / std::sqrt(10.0)), 0};
    for (int a = 0; a < 3; ++a) {
      ASSERT_TRUE(std::isfinite(in[std::size_t(a)])) << a;
      EXPECT_NEAR(in[std::size_t(a)] / huge, want[a] / huge, 1e-12) << a;
    }
  }
}

// A view with no world point under the mouse (parallel to its plane, the
// camera on the handle) or a snap that answers no number moves nothing: the
// tangents stay as they were, never NaN.
TEST_F(PathTangentDragTest, ADegenerateViewOrGridLeavesTheTangents) {
  struct Row {
    const char* what;
    double world;      // the view's answer for x and y
    bool zeroGrid;
  };
  const Row rows[] = {
      {"no point: NaN", std::nan(""), false},
      {"no point: infinite", HUGE_VAL, false},
      {"a snap to a grid of spacing 0", 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Element* g = Path({30, 0, 0}, {30, 0, 0});
    const double world = row.world;
    ON_CALL(views_, ScreenToWorld(_, _, _, _))
        .WillByDefault([world](TWWindowView*, const FWPoint& p, const double*, double* out) {
          out[0] = std::isfinite(world) ? p.h : world, out[1] = std::isfinite(world) ? p.v : world, out[2] = 0;
        });
    if (row.zeroGrid)
      ON_CALL(views_, SnapToGrid(_, _)).WillByDefault([](TWWindowView*, double* p) {
        for (int i = 0; i < 3; ++i) p[i] = std::round(p[i] / 0.0) * 0.0;
      });
    Script(FWPoint(0, 20), {FWPoint(1, 20), FWPoint(30, 20)});
    View_DragElement(view, FWPoint(0, 20), g, 60);
    ExpectNear(Tangents(g, true), {30, 0, 0}, "out");
    ExpectNear(Tangents(g, false), {30, 0, 0}, "in");
  }
  drag.viewScale = 0;  // a window of no size: no pixel to snap within
  ON_CALL(views_, SnapToGrid(_, _)).WillByDefault([](TWWindowView*, double*) {});
  ON_CALL(views_, ScreenToWorld(_, _, _, _))
      .WillByDefault([](TWWindowView*, const FWPoint& p, const double* reference, double* out) {
        out[0] = p.h, out[1] = p.v, out[2] = reference ? reference[2] : 0;
      });
  Element* g = Path({30, 0, 0}, {30, 0, 0});
  Script(FWPoint(0, 20), {FWPoint(1, 20), FWPoint(30, 20)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 20), g, 60));
  ExpectNear(Tangents(g, true), {30, 90, 0}, "out at scale 0");
}

TEST_F(PathTangentDragTest, TheIncomingHandleAndTheUndoStep) {
  Element* g = Path({30, 0, 0}, {30, 0, 0});
  undo.steps = 0;
  Drain();
  // The incoming handle at 10 - 30 / 3 = 0, dragged to x -5, y 15.
  Script(FWPoint(0, 0), {FWPoint(1, 0), FWPoint(15, -5)});
  EXPECT_TRUE(View_DragElement(view, FWPoint(0, 0), g, 62));
  ExpectNear(Tangents(g, false), {45, -45, 0}, "in: (10 - (-5)) x 3, (0 - 15) x 3");
  EXPECT_EQ(drag.shownPoint, (Doubles{-5, 15, 0})) << "the handle's world point in the read-out";
  const auto channels = undo.Of("channel");
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0].object, g);
  EXPECT_EQ(channels[0].field, 1010);
  EXPECT_EQ(undo.open, 0);
  bool bounds = false;
  for (const ChangeMessage& m : Drain()) bounds |= m.code == kChangeSceneBounds;
  EXPECT_TRUE(bounds);

  Element* bare = Add(kKindGroup);
  Script(FWPoint(0, 0), {FWPoint(1, 0), FWPoint(15, -5)});
  EXPECT_FALSE(View_DragElement(view, FWPoint(0, 0), bare, 60)) << "no channel 1010";
  EXPECT_FALSE(View_DragElement(view, FWPoint(0, 0), bare, 62));
}


// Track points in the camera view: image (x, y) shows at window
// (2 x + 10, 2 y + 20); one point tracked over four frames.
class TrackPointDragTest : public ElementDragTest {
 protected:
  void SetUp() override {
    ElementDragTest::SetUp();
    TrackingTarget target;
    for (int i = 0; i < 4; ++i) {
      TrackingPoint p;
      p.values[0] = 10.0f * i + 0.5f, p.values[1] = 20.0f * i + 0.5f, p.values[2] = 1, p.values[3] = 0.5f;
      target.points.push_back(p);
    }
    record.targets.push_back(target);
  }
  // The window point of the entry at the 0-based index.
  FWPoint WindowOf(int index) const {
    const TrackingPoint& p = record.targets[0].points[std::size_t(index)];
    FWPoint w;
    w.Set(int(p.values[0] * scale[0] + origin[0]), int(p.values[1] * scale[1] + origin[1]));
    return w;
  }
  std::vector<float> Entry(int index) const {
    const float* v = record.targets[0].points[std::size_t(index)].values;
    return {v[0], v[1], v[2], v[3]};
  }
  bool Apply(std::int16_t kind, std::int32_t frame, FWPoint at) {
    Script(at, {});
    return TrackPoint_Apply(&record, kind, frame, scale, origin, 3, view, at);
  }
  MatchMoveRecord record;
  double scale[2] = {2, 2}, origin[2] = {10, 20};
};

TEST_F(TrackPointDragTest, AMovedPointKeepsWholeImagePixels) {
  // Grabbed one pixel off its window point (31, 61), released at (40, 70).
  FWPoint grab;
  grab.Set(32, 60);
  FWPoint to;
  to.Set(40, 70);
  Script(grab, {to});
  EXPECT_TRUE(TrackPoint_Apply(&record, 200, 2, scale, origin, 3, view, grab));
  EXPECT_EQ(Entry(1), (std::vector<float>{14, 25, 0, 1})) << "floor((40 - 1 - 10) / 2), floor((70 + 1 - 20) / 2)";
  EXPECT_EQ(Entry(0), (std::vector<float>{0.5f, 0.5f, 1, 0.5f}));
}

TEST_F(TrackPointDragTest, SetAndExtrapolateByFrame) {
  const std::vector<float> e0 = Entry(0), e1 = Entry(1), e2 = Entry(2), e3 = Entry(3);
  auto twice = [](const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> out;
    for (int k = 0; k < 4; ++k) out.push_back(2 * a[std::size_t(k)] - b[std::size_t(k)]);
    return out;
  };
  struct Row {
    const char* what;
    std::int16_t kind;
    std::int32_t frame;
    bool edits;
    std::vector<float> want;  // the entry at frame - 1 afterwards
  } rows[] = {
      {"Alt puts the point at (100, 100)", 201, 3, true, {100, 100, 0, 1}},
      {"forward at the first frame: nothing", 202, 1, false, e0},
      {"forward at the second frame copies the first", 202, 2, true, e0},
      {"forward later: 2 e(i - 1) - e(i - 2)", 202, 4, true, twice(e2, e1)},
      {"backward at the last frame: nothing", 203, 4, false, e3},
      {"backward at the second last copies the last", 203, 3, true, e3},
      {"backward earlier: 2 e(i + 1) - e(i + 2)", 203, 1, true, twice(e1, e2)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    record.targets[0].points.clear();
    for (const auto& e : {e0, e1, e2, e3}) {
      TrackingPoint p;
      std::copy(e.begin(), e.end(), p.values);
      record.targets[0].points.push_back(p);
    }
    EXPECT_EQ(Apply(row.kind, row.frame, WindowOf(row.frame - 1)), row.edits);
    EXPECT_EQ(Entry(row.frame - 1), row.want);
  }
}

TEST_F(TrackPointDragTest, NoEntryOrAnEmptyFrameChangesNothing) {
  const std::vector<float> e0 = Entry(0);
  EXPECT_FALSE(Apply(201, 9, WindowOf(0))) << "frame 9 is beyond the four entries";
  double flat[2] = {0, 2};
  Script(WindowOf(0), {});
  FWPoint at;
  at.Set(10, 21);  // where every point shows when the frame has no width
  EXPECT_FALSE(TrackPoint_Apply(&record, 201, 1, flat, origin, 3, view, at));
  Script(at, {FWPoint(30, 30)});
  EXPECT_FALSE(TrackPoint_Apply(&record, 200, 1, flat, origin, 3, view, at));
  EXPECT_EQ(Entry(0), e0);
  FWPoint far;
  far.Set(90, 90);
  EXPECT_FALSE(Apply(201, 1, far)) << "no point under the mouse";
  EXPECT_EQ(Entry(0), e0);
}


// The point pressed becomes the one selected point, as the tracking page's
// list shows it; a press beside every point leaves the selection.
TEST_F(TrackPointDragTest, APressedPointBecomesTheOnlySelectedOne) {
  TrackingTarget second = record.targets[0];
  for (TrackingPoint& p : second.points) p.values[0] += 30;
  record.targets[0].selected = true;
  record.targets.push_back(second);
  FWPoint at = WindowOf(0);
  at.Offset(60, 0);  // the second point's first entry
  Script(at, {});
  EXPECT_TRUE(TrackPoint_Apply(&record, 201, 1, scale, origin, 3, view, at));
  EXPECT_FALSE(record.targets[0].selected);
  EXPECT_TRUE(record.targets[1].selected);
  FWPoint far;
  far.Set(200, 200);
  EXPECT_FALSE(Apply(201, 1, far));
  EXPECT_TRUE(record.targets[1].selected) << "nothing pressed: the selection stays";
}

// A camera frame of almost no width maps a mouse move to image points past a
// float's range: the entry keeps its last finite value, never infinity.
TEST_F(TrackPointDragTest, AFrameOfAlmostNoWidthWritesNoInfinity) {
  const double tiny[2] = {1e-300, 1e-300};
  FWPoint at;
  at.Set(10, 20);  // entry 0 shows at the origin
  Script(at, {FWPoint(10, 20), FWPoint(40, 70)});
  TrackPoint_Apply(&record, 200, 1, tiny, origin, 3, view, at);
  for (float v : Entry(0)) EXPECT_TRUE(std::isfinite(v)) << v;
}


class TracksShown : public CameraTrackServices {
 public:
  bool Camera_TrackPointsShown(const Element*) override { return shown; }
  float Camera_TrackHitRadius(const Element*) override { return 3; }
  bool shown = true;
};

TEST_F(TrackPointDragTest, AnEditOfACamerasPointMarksTheProjectChanged) {
  Cameras_Install();
  TracksShown tracks;
  CameraTracks::Install(&tracks);
  Element* camera = Add(kKindCamera);
  ASSERT_NE(Camera_Record(camera), nullptr);
  Camera_Record(camera)->matchMove = std::make_unique<MatchMoveRecord>(record);
  // View_DragElement hands the kind on once the mouse has moved.
  auto press = [&] {
    FWPoint nudged = WindowOf(1);
    nudged.Offset(1, 0);
    Script(WindowOf(1), {nudged});
  };
  auto entry = [&] { return Camera_Record(camera)->matchMove->targets[0].points[1].values[0]; };
  Drain();
  press();
  EXPECT_FALSE(View_DragElement(view, WindowOf(1), camera, 201)) << "not in a camera view";
  drag.cameraView = true;
  tracks.shown = false;
  press();
  EXPECT_FALSE(View_DragElement(view, WindowOf(1), camera, 201)) << "track points hidden";
  tracks.shown = true;
  EXPECT_EQ(Codes(Drain()), std::vector<int32_t>{});
  press();
  EXPECT_TRUE(View_DragElement(view, WindowOf(1), camera, 201));
  EXPECT_EQ(entry(), 100.0f);
  bool changed = false;
  for (const ChangeMessage& m : Drain()) changed |= m.code == kChangeUndoStepClosed;
  EXPECT_TRUE(changed) << "the project counts as changed";
  EXPECT_EQ(undo.steps, 0) << "no undo step";
  Element* group = Group(0x1011);
  press();
  EXPECT_FALSE(View_DragElement(view, WindowOf(1), group, 201)) << "not a camera";
  CameraTracks::Install(nullptr);
}

}  // namespace

namespace {

// Far points (a damaged or absurd scene) turned, moved by far offsets or
// scaled overflow the largest double: the step is dropped, so no drag
// writes what is no number.
TEST_F(AimedDragTest, FarPointsNeverBecomeNoNumber) {
  for (int16_t kind : {1, 2, 3, 4, 17, 19, 20, 27, 40, 41, 42, 44, 45, 46, 47, 32, 33, 101}) {
    for (double far : {1e308, 1e200}) {
      Element* c = Camera({far, 0, 0}, {-far, 0, 0});
      for (int32_t id : {1200, 1210, 1220}) WithValue(ChannelOf(c, id), far);
      Script(FWPoint(0, 0), {FWPoint(10, 10), FWPoint(40, 30)});
      View_DragElement(view, FWPoint(0, 0), c, kind);
      for (int32_t id : {1010, 1100})
        for (double v : V(c, id)) EXPECT_TRUE(std::isfinite(v)) << "kind " << kind << " at " << far << ", " << id;
      for (double v : S(c, {1110, 1200, 1210, 1220})) EXPECT_TRUE(std::isfinite(v)) << "kind " << kind << " at " << far;
      EXPECT_EQ(undo.open, 0);
    }
  }
  // Scale by each axis (scale mode 2) from the largest scale.
  for (int16_t kind : {32, 33}) {
    Element* g = Group(0x2011);
    for (int32_t id : {1200, 1210, 1220}) WithValue(ChannelOf(g, id), 1.5e308);
    Pose(g);
    Script(FWPoint(0, 0), {FWPoint(10, 10), FWPoint(40, 30)});
    View_DragElement(view, FWPoint(0, 0), g, kind);
    EXPECT_EQ(S(g, {1200, 1210, 1220}), (Doubles{1.5e308, 1.5e308, 1.5e308})) << "kind " << kind;
  }
  // An effector's size from the largest one.
  Element* bone = Add(kKindEffector);
  Element_SetOptionBlock(bone, 0x1031);
  WithValue(ChannelOf(bone, 2010), 1.5e308);
  bone->kindData.subtype = 4;
  Pose(bone);
  Script(FWPoint(0, 0), {FWPoint(0, 10), FWPoint(0, 40)});
  View_DragElement(view, FWPoint(0, 0), bone, 51);
  EXPECT_EQ(S(bone, {2010}), (Doubles{1.5e308})) << "an effector's size";
}

}  // namespace
