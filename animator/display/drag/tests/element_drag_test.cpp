// One element dragged in a view, gesture by gesture: pointer states that the
// drag's polls take one by one, a view whose world points are its window
// points, and the undo step each gesture leaves.
#include "animator/display/drag/element_drag.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/display/drag/selection_drag.h"
#include "animator/display/drag/tests/current_values.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/selection_test_support.h"

namespace {

using ::testing::_;

// World (x, y, 0) is window (h, v) = (x, y).
class ViewsDouble : public DragViewServices {
 public:
  int32_t DragView_Kind(TWWindowView*) override { return 1; }
  void DragView_Matrix(TWWindowView*, Atlas::Matrix4* out) override { *out = Atlas::Matrix4(); }
  FWPoint DragView_Local(TWWindowView*, FWPoint global) override { return global; }
  void Drag_FreeMove(TWWindowView*, const DragEntry&, FWPoint, const Atlas::Matrix4*, const double*,
                     double*) override {}
  void Drag_AimedMove(DragEntry&) override {}
  void Drag_AimedApply(DragEntry&) override {}
  void DragFrame_SetupForView(DragFrame&, TWWindowView*, int32_t, const Atlas::Matrix4&, FWPoint) override {}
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
  void RedrawJob_Finish(ViewRedrawJob*) override { ++finished; }
  int interactive = 0, applied = 0, finished = 0;
  bool throwOnApply = false;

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
        .WillByDefault([](TWWindowView*, const FWPoint& p, const double*, double* out) {
          out[0] = p.h;
          out[1] = p.v;
          out[2] = 0;
        });
    ON_CALL(views_, SnapToGrid(_, _)).WillByDefault([](TWWindowView*, double* p) {
      for (int i = 0; i < 3; ++i) p[i] = std::round(p[i] / 25) * 25;
    });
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
  if (FWIsKeyToggled(0x14)) EXPECT_EQ(V(g, 1010), (Doubles{25, 0, 0}));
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

}  // namespace
