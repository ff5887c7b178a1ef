/*
 * Runs whole drags without a real view: elements are selected, Drag_CollectSet turns the selection
 * into entries, and a tool or arrow loop works through scripted input. The results are then read
 * from the elements' current values and from the undo log. ViewDouble stands in for the views and
 * also injects keys or removes an element from inside the redraw callback, which is how events
 * reach a running loop. Pointer input must be scripted before the tool starts, since the tool runs
 * until it sees the release.
 */
#include "animator/scene/element_drag.h"

#include "animator/channels/curves/project_time.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/scene/transform_access.h"
#include "base/ticks.h"

namespace scene_test {
namespace {

using ::testing::_;

// The views' side: a free move that adds the point's offset from the window
// origin to the start position, world points equal to window points, a
// redraw job whose passes can inject keys at given ticks.
class ViewDouble : public DragViewServices {
 public:
  int32_t DragView_Kind(TWWindowView*) override { return 1; }
  void DragView_Matrix(TWWindowView*, Atlas::Matrix4* out) override { *out = Atlas::Matrix4(); }
  FWPoint DragView_Local(TWWindowView*, FWPoint global) override { return global; }
  void Drag_FreeMove(TWWindowView*, const DragEntry& entry, FWPoint point, const Atlas::Matrix4*, const double*,
                     double out[3]) override {
    // Window h goes to x and v to y. FWPoint is written (v, h), so FWPoint(5, 7) moves x by 7 and
    // y by 5.
    out[0] = entry.startPosition[0] + point.h;
    out[1] = entry.startPosition[1] + point.v;
    out[2] = entry.startPosition[2];
  }
  void Drag_AimedMove(DragEntry&) override { ++aimedMoves; }
  void Drag_AimedApply(DragEntry&) override {}
  void DragFrame_SetupForView(DragFrame& frame, TWWindowView*, int32_t, const Atlas::Matrix4&, FWPoint start) override {
    frame.scale = 100;
    frame.sphereMode = 5;
    frame.SetViewRect(FWRect(0, 0, 200, 200));
    // The rotate tests press at (100, 100), which is exactly this centre, so their turns start
    // from the middle of the sphere.
    frame.SetSphereCentre(FWPoint(100, 100));
    frame.SetAnchorPoint(start);
    frame.SetMatrix(Atlas::Matrix4());
  }
  Element* DragView_ManipulatedElement(TWWindowView*) override { return nullptr; }
  void Manipulator_SetScaleMode(int32_t) override {}
  void Manipulator_StretchArm(double) override {}
  void Manipulator_ResetArm() override {}
  // Goes up at the start and down at the end, so 0 after a drag means the two calls were balanced.
  void PlugIn_BeginInteractive(TWWindowView*) override { ++interactive; }
  void PlugIn_EndInteractive() override { --interactive; }
  void Drag_ApplyToList(const DependencyList&) override { ++applied; }
  // An opaque non-null handle. It points at an int, so nothing may look inside it; the two job
  // methods below ignore it.
  ViewRedrawJob* DragView_StartRedraw(TWWindowView*) override { return reinterpret_cast<ViewRedrawJob*>(&job_); }
  void RedrawJob_Continue(ViewRedrawJob*) override {
    // Something the loop runs (a redraw's plug-in, a window the loop passes
    // an event to) removes an element of the drag.
    if (victim && FWTickCount() >= removeAt) {
      Element_RemoveFromScene(victim, false);
      // Cleared so that later passes do not remove the element again, and so that the test can
      // tell the removal took place.
      victim = nullptr;
    }
    // Takes at most one key per pass and looks only at the front, so the list must be in order of
    // ticks. A key goes out on the first pass at or after its tick, which may be late; the tick it
    // really went out is noted for measuring the pause that follows.
    if (!keys.empty() && FWTickCount() >= keys.front().first) {
      ws->InjectKeyDown(keys.front().second);
      ws->InjectKeyUp(keys.front().second);
      keyTicks.push_back(FWTickCount());
      keys.erase(keys.begin());
    }
  }
  void RedrawJob_Finish(ViewRedrawJob*) override { ++finished; }

  FWHeadlessWindowSystem* ws = nullptr;
  std::vector<std::pair<uint32_t, uint16_t>> keys;  // (tick, virtual key)
  std::vector<uint32_t> keyTicks;
  Element* victim = nullptr;
  uint32_t removeAt = 0;
  int aimedMoves = 0, interactive = 0, applied = 0, finished = 0;

 private:
  int job_ = 0;
};

class DragTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // The default action makes a new graph for each call and hands over ownership.
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([](auto, auto) {
      return std::make_unique<HierarchyGraph>();
    });
    // World points equal window pixels, so expected distances can be read straight from the
    // scripted points.
    ON_CALL(views_, ScreenToWorld(_, _, _, _))
        .WillByDefault([](TWWindowView*, const FWPoint& p, const double*, double* out) {
          out[0] = p.h;
          out[1] = p.v;
          out[2] = 0;
        });
    viewDouble.ws = ws;
    DragViews::Install(&viewDouble);
    Time_ResetDefaults();
  }
  void TearDown() override {
    // Uninstalled before the base class tears down, so that nothing run there reaches the double.
    DragViews::Install(nullptr);
    SelectionTest::TearDown();
  }

  // A group with a position vector, angle channels (rotation mode 3, or 1
  // with a rotation vector) and a scale vector.
  Element* Placed(double x, double y, double z, uint32_t rotationMode = 3) {
    Element* g = Add(kKindGroup);
    // This is the order in which the angles turn. Which channels the rotation comes from is set
    // apart from it, in the second hex digit of the option block below.
    Element_SetRotationMode(g, 5);
    // With rotation mode 3 this is 0x1031: position from a vector, rotation from three angle
    // channels, scale from a vector. Mode 1 gives 0x1011, with the rotation from a vector.
    Element_SetOptionBlock(g, 0x1001 | (rotationMode << 4));
    WithVector(ChannelOf(g, 1010), x, y, z);
    if (rotationMode == 3)
      for (int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(g, id), 0);
    else
      WithVector(ChannelOf(g, 1100), 0, 0, 0);
    WithVector(ChannelOf(g, 1230), 1, 1, 1);
    Pose(g);
    return g;
  }
  static std::vector<double> Position(Element* e) {
    double p[3];
    Element_GetPosition(e, nullptr, p);
    return {p[0], p[1], p[2]};
  }
  static void Link(Element* child, Element* parent) {
    Atlas::ObjectNodeSetParent(child, parent);
    Element_RenumberHierarchy();
  }
  // Records written for the element inside a step.
  size_t RecordsOf(const Element* e) const {
    // Counts by the object a record names, so one element's keys can be told apart when several
    // are dragged together.
    return std::count_if(undo.records.begin(), undo.records.end(),
                         [e](const UndoLog::Record& r) { return r.object == e; });
  }
  // A press at `from`, moves through the points, and the release.
  void Script(FWPoint from, std::initializer_list<FWPoint> through) {
    std::vector<FWPointerState> states;
    states.push_back({{from.h, from.v}, true});
    for (FWPoint p : through) states.push_back({{p.h, p.v}, true});
    // The button comes up where the last move ended, so the release adds no movement of its own.
    // With no moves that is the press point, as an empty list has no last item to read.
    const FWPoint last = through.size() ? *(through.end() - 1) : from;
    states.push_back({{last.h, last.v}, false});
    ws->ScriptPointer(states);
  }

  // The element alone dragged on the rotate handle's inner sphere from
  // (100, 100) through the points.
  void RotateAlone(Element* e, std::initializer_list<FWPoint> through) {
    Selection_Clear();
    Selection_Add(e);
    DragEntries entries;
    // A fatal assertion leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(100, 100)));
    Script(FWPoint(100, 100), through);
    Drag_RunTool(entries, view, FWPoint(100, 100), list, 27);
  }

  ViewDouble viewDouble;
  // Stays null: the double ignores the window it is given.
  TWWindowView* view = nullptr;
  DependencyList list;
};

TEST_F(DragTest, TheSetHoldsTopmostMovableElementsOnly) {
  Element* parent = Placed(0, 0, 0);
  Element* child = Placed(1, 0, 0);
  Element* locked = Placed(2, 0, 0);
  Element* lockedChild = Placed(3, 0, 0);
  Element* alone = Placed(4, 0, 0);
  Link(child, parent);
  Link(lockedChild, locked);
  // A child that cannot be translated passes the drag on to its parent, so `locked` enters the set
  // although it was not selected.
  lockedChild->joint.jointType = 4;  // no translation
  Selection_Add(child);
  Selection_Add(parent);
  Selection_Add(lockedChild);
  Selection_Add(alone);
  DragEntries entries;
  ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(0, 0)));
  std::vector<Element*> dragged;
  for (const DragEntry& e : entries) dragged.push_back(e.element);
  // The child is missing because its selected parent already carries it; moving both would shift
  // it twice.
  EXPECT_EQ(dragged, (std::vector<Element*>{parent, locked, alone}));
  // The flag marks the elements that have an entry, so the child carried along by its parent does
  // not get it.
  for (Element* e : {parent, locked, alone}) EXPECT_TRUE(Element_FlagBit16(e));
  EXPECT_FALSE(Element_FlagBit16(child));
  EXPECT_EQ(entries[0].startPosition[0], 0);
  EXPECT_EQ(entries[2].startPosition[0], 4);
}

TEST_F(DragTest, HoldingVLeavesACamerasAimBehind) {
  Element* camera = Add(kKindCamera);
  Element* group = Placed(0, 0, 0);
  Selection_Add(camera);
  Selection_Add(group);
  DragEntries entries;
  ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(0, 0)));
  ASSERT_EQ(entries.size(), 2u);
  // The check accepts either order of the two entries, as only the camera's and the group's own
  // values matter here.
  EXPECT_TRUE(entries[0].element == camera ? entries[0].aimFollows : entries[1].aimFollows);
  EXPECT_FALSE(entries[0].element == group ? entries[0].aimFollows : entries[1].aimFollows);
  ws->InjectKeyDown('V');
  // V is still down, and the flag is decided while the set is collected, so a second set is needed
  // to see its effect.
  DragEntries held;
  ASSERT_TRUE(Drag_CollectSet(held, view, FWPoint(0, 0)));
  for (const DragEntry& e : held) EXPECT_FALSE(e.aimFollows);
}

TEST_F(DragTest, AnAxisMoveKeepsTheAxisTheJointLocks) {
  Element* free = Placed(1, 2, 3);
  Element* lockedY = Placed(5, 2, 3);
  // The mask bit makes the low bits count as one lock per axis; bit 1 is y.
  lockedY->joint.jointType = kJointMaskBit | (1 << 1);
  for (Element* e : {free, lockedY}) {
    SCOPED_TRACE(e == free ? "free" : "y locked");
    Selection_Clear();
    Selection_Add(e);
    DragEntries entries;
    ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(10, 10)));
    Script(FWPoint(10, 10), {FWPoint(30, 10), FWPoint(40, 12)});
    // Axis 2 is y. The pointer ends at v 40 after a press at v 10, so y moves by 30, while the 2
    // pixels of h must not reach x.
    Drag_Move(entries, list, view, FWPoint(10, 10), 2);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_DOUBLE_EQ(entries[0].position[0], entries[0].startPosition[0]) << "only y is dragged";
    if (e == free)
      EXPECT_NEAR(entries[0].position[1], 2 + 30, 1e-9);
    else
      EXPECT_DOUBLE_EQ(entries[0].position[1], 2);
    EXPECT_NEAR(Position(e)[1], entries[0].position[1], 1e-9) << "the current value follows";
  }
  // Drag_Move only tracks and updates current values. Keys are written by the commit in
  // Drag_RunTool, which the next test goes through.
  EXPECT_EQ(undo.steps, 0) << "tracking writes no keys";
}

TEST_F(DragTest, TheCommitKeepsTheStartValueOfALockedAxis) {
  // A y the joint locks at a non-zero value stays there after the x move is
  // keyed: the commit writes what the drag showed.
  Element* lockedY = Placed(5, 2, 3);
  lockedY->joint.jointType = kJointMaskBit | (1 << 1);
  Selection_Add(lockedY);
  DragEntries entries;
  ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(10, 10)));
  // The pointer goes from h 10 to h 30, so x moves from 5 to 25.
  Script(FWPoint(10, 10), {FWPoint(10, 30)});
  ASSERT_TRUE(Drag_RunTool(entries, view, FWPoint(10, 10), list, 101));
  EXPECT_EQ(undo.steps, 1);
  EXPECT_NEAR(Position(lockedY)[0], 5 + 20, 1e-9);
  EXPECT_DOUBLE_EQ(Position(lockedY)[1], 2) << "the locked axis does not jump to 0";
  EXPECT_DOUBLE_EQ(Position(lockedY)[2], 3);
}

TEST_F(DragTest, AMoveCommitsItsKeysInOneUndoStep) {
  Element* a = Placed(1, 2, 3);
  Element* b = Placed(0, 0, 0);
  Selection_Add(a);
  Selection_Add(b);
  DragEntries entries;
  ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(0, 0)));
  Script(FWPoint(0, 0), {FWPoint(5, 7)});
  ASSERT_TRUE(Drag_RunTool(entries, view, FWPoint(0, 0), list, 1));
  EXPECT_EQ(viewDouble.interactive, 0);
  EXPECT_FALSE(Drag_IsRunning());
  EXPECT_EQ(undo.steps, 1);
  EXPECT_EQ(undo.open, 0);
  // No record may be written while no step is open, or undo could not take it back with the rest
  // of the drag.
  EXPECT_EQ(undo.outsideStep, 0);
  EXPECT_GT(RecordsOf(a), 0u);
  EXPECT_GT(RecordsOf(b), 0u);
  EXPECT_NEAR(Position(a)[0], 1 + 7, 1e-9);
  EXPECT_NEAR(Position(a)[1], 2 + 5, 1e-9);
  // A step the caller opened stays open and takes the records.
  undo.Undo_BeginStep();
  Script(FWPoint(0, 0), {FWPoint(1, 1)});
  DragEntries again;
  // The first drag moved both elements, so a new set is collected to take their present positions
  // as the start.
  Drag_CollectSet(again, view, FWPoint(0, 0));
  Drag_RunTool(again, view, FWPoint(0, 0), list, 101);
  EXPECT_EQ(undo.open, 1);
  EXPECT_EQ(undo.steps, 2);
  undo.Undo_EndStep();
}

TEST_F(DragTest, RotationCommitsAnglesOnlyInRotationMode3) {
  Element* angles = Placed(0, 0, 0, 3);
  Element* aimed = Placed(0, 0, 0, 1);
  for (Element* e : {angles, aimed}) {
    SCOPED_TRACE(e == angles ? "mode 3" : "mode 1");
    Selection_Clear();
    Selection_Add(e);
    // Emptied for each element, so the counts below belong to this drag only.
    undo.records.clear();
    DragEntries entries;
    ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(100, 100)));
    Script(FWPoint(100, 100), {FWPoint(100, 130), FWPoint(110, 150)});
    Drag_RunTool(entries, view, FWPoint(100, 100), list, 27);
    double rotation[3];
    Element_GetRotation(e, nullptr, rotation);
    // The three angles are summed because the test asks only that the drag turned the element, not
    // about which axis.
    if (e == angles) {
      EXPECT_GT(std::fabs(rotation[0]) + std::fabs(rotation[1]) + std::fabs(rotation[2]), 1);
      EXPECT_GT(RecordsOf(e), 0u);
    } else {
      EXPECT_EQ(RecordsOf(e), 0u) << "nothing is keyed";
    }
    EXPECT_EQ(undo.open, 0);
  }
}

// Cameras and lights store rotation mode 14, whose angles turn in order 5:
// their rotate drags turn as a group's in order 5 does.
TEST_F(DragTest, ACameraOrLightTurnsInTheOrderItsAnglesAreTakenIn) {
  // An aimed camera or light dragged out and back leaves its aim and roll.
  struct Row {
    int32_t kind;
    double roll;
  };
  for (const Row& row : {Row{kKindCamera, 25}, Row{kKindLight, -40}}) {
    SCOPED_TRACE(row.kind == kKindCamera ? "camera" : "light");
    Element* e = Add(row.kind);
    Element_SetRotationMode(e, 14);
    // Position and rotation both in mode 1: the aim point comes from channel 1100 and the roll
    // from 1110.
    Element_SetOptionBlock(e, 0x0011);
    WithVector(ChannelOf(e, 1010), 1, 2, 3);
    WithVector(ChannelOf(e, 1100), 4, -3, 9);
    WithValue(ChannelOf(e, 1110), row.roll);
    Pose(e);
    // The last point is the press point again, so the net turn is zero and any drift in aim or
    // roll comes from the conversion there and back.
    RotateAlone(e, {FWPoint(120, 130), FWPoint(100, 100)});
    double aim[3], roll = 0;
    Element_GetRotationRoll(e, nullptr, aim, &roll);
    EXPECT_NEAR(aim[0], 4, 1e-6);
    EXPECT_NEAR(aim[1], -3, 1e-6);
    EXPECT_NEAR(aim[2], 9, 1e-6);
    EXPECT_NEAR(roll, row.roll, 1e-6);
  }

  // A camera keyed by angles takes the angles a group of order 5 takes.
  AngleBuilders builders;
  CameraLights::Install(&builders);
  // All three angles are non-zero because turns about different axes do not commute; with a single
  // angle, a wrong order could give the same result.
  const double start[3] = {20, -35, 50};
  Element* group = Placed(0, 0, 0, 3);
  Element* camera = Add(kKindCamera);
  Element_SetRotationMode(camera, 14);
  Element_SetOptionBlock(camera, 0x0031);
  WithVector(ChannelOf(camera, 1010), 0, 0, 0);
  const int32_t ids[3] = {1120, 1130, 1140};
  for (Element* e : {group, camera})
    for (int i = 0; i < 3; ++i) WithValue(ChannelOf(e, ids[i]), start[i]);
  Pose(group);
  Pose(camera);
  // Row 0 is the group, row 1 the camera, both dragged along the same path.
  double turned[2][3];
  for (int n = 0; n < 2; ++n) {
    Element* e = n == 0 ? group : camera;
    RotateAlone(e, {FWPoint(110, 120), FWPoint(130, 140)});
    Element_GetRotation(e, nullptr, turned[n]);
  }
  // Without this check, two drags that did nothing would agree as well and the comparison below
  // would pass.
  EXPECT_GT(std::fabs(turned[0][0] - start[0]) + std::fabs(turned[0][1] - start[1]), 1) << "the drag turned";
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[1][i], turned[0][i], 1e-6) << "angle " << i;
  // The builders are a local of this test, so the global pointer is cleared before they go.
  CameraLights::Install(nullptr);
}

TEST_F(DragTest, ShiftArrowsMoveByTenUntilTheKeysRestForASecond) {
  Element* e = Placed(1, 2, 3);
  Selection_Add(e);
  DragEntries entries;
  ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(0, 0)));
  ws->InjectKeyDown(FWKey::kShift);
  const uint32_t start = FWTickCount();
  // The second key comes 30 ticks after the first, within the 60 quiet ticks that end the loop.
  // Shift is still down, so each step counts 10.
  viewDouble.keys = {{start + 20, FWKey::kRight}, {start + 50, FWKey::kDown}};
  // The first arrow, 29 for right, comes in as an argument; the loop picks up the other two
  // itself.
  ASSERT_TRUE(Drag_ArrowKey(entries, view, 29, list));
  ASSERT_EQ(viewDouble.keyTicks.size(), 2u);
  // Measured from the tick the last key really went out, with two ticks allowed for the length of
  // a pass.
  const uint32_t quiet = FWTickCount() - viewDouble.keyTicks.back();
  EXPECT_GE(quiet, 60u);
  EXPECT_LE(quiet, 62u);
  // Three steps of 10: right, right, down.
  EXPECT_NEAR(Position(e)[0], 1 + 20, 1e-9);
  EXPECT_NEAR(Position(e)[1], 2 + 10, 1e-9);
  EXPECT_EQ(undo.steps, 1);
  EXPECT_GT(viewDouble.finished, 0) << "the redraw jobs are finished";
}

TEST_F(DragTest, AnElementRemovedDuringTheKeyboardLoopLeavesTheDrag) {
  Element* kept = Placed(1, 2, 3);
  Element* gone = Placed(7, 0, 0);
  Selection_Add(kept);
  Selection_Add(gone);
  DragEntries entries;
  ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(0, 0)));
  ASSERT_EQ(entries.size(), 2u);
  const uint32_t start = FWTickCount();
  viewDouble.victim = gone;
  // The removal falls at tick 10 and the next arrow at tick 20, so the loop has to take one more
  // step with the shortened set.
  viewDouble.removeAt = start + 10;
  viewDouble.keys = {{start + 20, FWKey::kRight}};
  ASSERT_TRUE(Drag_ArrowKey(entries, view, 29, list));
  ASSERT_EQ(viewDouble.victim, nullptr);
  // The loop shortens the caller's own list. An entry left behind would have the commit write keys
  // through a removed element.
  ASSERT_EQ(entries.size(), 1u) << "no entry names the removed element";
  EXPECT_EQ(entries[0].element, kept);
  // Two steps of 1 without Shift: the arrow passed in and the injected one.
  EXPECT_NEAR(Position(kept)[0], 1 + 2, 1e-9);
  EXPECT_EQ(undo.open, 0);
}

TEST_F(DragTest, AnArrowWithoutShiftMovesByOne) {
  Element* e = Placed(0, 0, 0);
  Selection_Add(e);
  DragEntries entries;
  ASSERT_TRUE(Drag_CollectSet(entries, view, FWPoint(0, 0)));
  // Code 28 is the left arrow. No further keys are scripted, so the loop ends by itself after the
  // quiet time.
  ASSERT_TRUE(Drag_ArrowKey(entries, view, 28, list));
  EXPECT_NEAR(Position(e)[0], -1, 1e-9);
}

TEST_F(DragTest, TrackingSpeedGrowsWithItsOwnDistanceOnly) {
  // FWPoint takes (v, h).
  struct Row {
    FWPoint to;
    float horizontal, vertical;
  };
  // The speed grows by 1 for each 40 pixels: 1 + 40/40 = 2 and 1 + 90/40 = 3.25. Moving 40 back
  // gives 0.5, the inverse of 40 forward. The horizontal speed reads only h and the vertical one
  // only v.
  const Row rows[] = {{FWPoint(0, 40), 2, 1}, {FWPoint(0, -40), 0.5f, 1}, {FWPoint(90, 0), 1, 3.25f},
                      {FWPoint(-40, 20), 1.5f, 0.5f}, {FWPoint(0, 0), 1, 1}};
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(Time_TrackingSpeed(FWPoint(0, 0), r.to), r.horizontal) << r.to.h << ", " << r.to.v;
    EXPECT_FLOAT_EQ(Time_TrackingSpeedVertical(FWPoint(0, 0), r.to), r.vertical) << r.to.h << ", " << r.to.v;
  }
  EXPECT_FLOAT_EQ(Time_TrackingSpeed(FWPoint(5, 10), FWPoint(5, 50)), 2) << "from the start point";
}

}  // namespace
}  // namespace scene_test
