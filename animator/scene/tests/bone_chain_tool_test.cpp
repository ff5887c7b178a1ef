// The bone-chain tool on effectors with real channels in a scene: chains in
// side and perspective views, where each joint ends up, stepping back and
// resetting the chain, and clicks that fail part-way leaving the scene and
// the chain as they were.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/channels/tests/channel_test_support.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/bone_chain_tool.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

using namespace scene_test;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

using Point = BonePoint;

// Effectors as their kind makes them, with the channels the tool writes.
class TestEffectors : public ElementKindRoutines {
 public:
  // Create adds one and Free takes one off; being static, it outlives the fixture, and TearDown
  // expects it back at 0.
  static inline int alive = 0;
  // Read by Create, so a test sets it before its first click. Mode 1 gives one three-value
  // position channel, 1010; any other value gives the scalar channels 1030, 1040 and 1050.
  std::uint32_t positionMode = 1;

  Element* Create(const FWString* name) override {
    auto* e = new Element;
    ++alive;
    Element_InitFull(e, kKindEffector);
    if (name) Element_SetName(e, *name);
    Element_SetRotationMode(e, Atlas::kRotateZXY);
    KindDisplayData& data = e->kindData;
    data.subtype = 1;
    data.directionVector[2] = 1.0;
    // The box of 100 and the stored length of -1 differ from what the tool writes (a box of 1, a
    // real length), so the failure test can tell an untouched or restored joint from a changed
    // one.
    for (int axis = 0; axis < 3; ++axis) {
      data.boxSize[axis] = 100.0;
      data.boxCorner[axis] = -50.0;
    }
    data.storedLength = -1.0;
    const double zero[3] = {0, 0, 0};
    if (positionMode == 1) {
      channel_test::AppendChannel(e, ChannelThree, 1010, nullptr, zero);
    } else {
      for (std::int32_t id : {1030, 1040, 1050}) channel_test::AppendChannel(e, ChannelScalar, id, nullptr, zero);
    }
    for (std::int32_t id : {1120, 1130, 1140}) channel_test::AppendChannel(e, ChannelScalar, id, nullptr, zero);
    Channel* folder = channel_test::AppendChannel(e, ChannelFolder, 2000);
    const double one = 1.0;
    // The length channel starts at 1, which separates a joint as made from one stepped back, whose
    // length is 0, and from a bone with a measured length.
    channel_test::AppendChannel(e, ChannelScalar, 2010, folder, &one);
    channel_test::AppendChannel(e, ChannelThree, 2070, folder, zero);
    // Comes after the channels are appended, because which position channels exist depends on
    // positionMode.
    Element_DeriveTransformModes(e);
    return e;
  }
  void Copy(const Element* source, Element* target) override { Element_CopyCommon(source, target); }
  void Free(Element* e) override {
    Element_FreeParts(e);
    delete e;
    --alive;
  }
};

// Views whose clicks resolve predictably. Orthographic kinds put the click,
// a tenth of a unit per pixel, on their two axes and 0 on the viewing axis;
// the perspective view looks down -z from (0, 0, 100) with a focal length
// of 100 pixels; other kinds offset the reference point by the click.
class TestViews : public ViewsServices {
 public:
  Element* GetViewElement() override { return nullptr; }
  double DisplayBrightness() override { return 1.0; }
  std::int32_t View_ProjectionKind(TWWindowView*) override { return kind; }
  // Screen v grows downward, so up is its negative: a click at h 21, v -9 in kind 1 gives (2.1, 0,
  // 0.9). The reference point matters only in the default case.
  void ScreenToWorld(TWWindowView*, const FWPoint& click, const double reference[3], double out[3]) override {
    const double h = click.h * 0.1, up = -click.v * 0.1;
    switch (kind) {
      case 1:
      case 4: out[0] = h, out[1] = 0, out[2] = up; break;
      case 2:
      case 5: out[0] = 0, out[1] = h, out[2] = up; break;
      case 3:
      case 6: out[0] = h, out[1] = up, out[2] = 0; break;
      default: out[0] = reference[0] + h, out[1] = reference[1] + up, out[2] = reference[2]; break;
    }
  }
  bool View_ProjectToPlane(TWWindowView*, const FWPoint& click, const double planePoint[3], double out[3]) override {
    // Recorded before the miss is decided, so the list holds every plane asked for, hit or not.
    planePoints.push_back({planePoint[0], planePoint[1], planePoint[2]});
    if (missPlane) return false;
    // The ray falls 100 units in z for a sideways run of h, so the run is scaled by the drop to
    // the plane. With the plane at z 20, t is 80 and a click at h 50 lands at x 40.
    const double t = 100.0 - planePoint[2];  // along the ray (h, -v, -100) / 100 from the eye
    out[0] = click.h / 100.0 * t;
    out[1] = -click.v / 100.0 * t;
    out[2] = planePoint[2];
    return true;
  }
  void SnapToGrid(TWWindowView*, double point[3]) override {
    // A grid of 0 switches snapping off and also avoids dividing by zero. With a grid of 1, 2.1
    // becomes 2 and 0.9 becomes 1.
    if (grid > 0)
      for (int axis = 0; axis < 3; ++axis) point[axis] = std::round(point[axis] / grid) * grid;
  }
  std::uint32_t PickKeysHeld() override { return 0; }
  bool Window_IsVisible(std::int32_t) override { return false; }
  void LightSetChanged() override {}

  std::int32_t kind = 3;
  double grid = 0;
  bool missPlane = false;
  std::vector<Point> planePoints;
};

// Throws before the base class records anything, so a failed creation leaves no "creation" entry
// in the calls.
class FailingUndo : public channel_test::RecordingUndo {
 public:
  void Undo_RecordCreation(Atlas::ObjectNode* object) override {
    if (failCreation) throw std::runtime_error("undo slot not writable");
    RecordingUndo::Undo_RecordCreation(object);
  }
  bool failCreation = false;
};

double Scalar(Element* e, std::int32_t id) {
  // An unlikely starting value, so a read that writes nothing shows up in the comparison.
  double value = -12345;
  Channel_GetScalar(Channel_FindById(Element_GetChannels(e), id), &value);
  return value;
}

Point Vector(Element* e, std::int32_t id) {
  double value[3] = {-1, -1, -1};
  Channel_GetVector(Channel_FindById(Element_GetChannels(e), id), value);
  return {value[0], value[1], value[2]};
}

std::string NameOf(const Element* e) { return Element_NameString(e).CString(); }

void ExpectNear(const Point& actual, const Point& expected, const char* what) {
  // The tolerance is absolute and applies to each axis, which suits the coordinates of these
  // tests, at most a few tens of units.
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(actual[axis], expected[axis], 1e-5) << what << " axis " << axis;
}

class BoneChainToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ = OpenProgramResources();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(resources_, 0);
    Time_ResetDefaults();
    AnimationPrefs_Reset();
    Element_ResetRegistry();
    ChangeQueue_Clear();
    DirtyChannels_Clear();
    // Starts the hues over, so that the first joint placed in a test gets 0 degrees whatever ran
    // before.
    Element_ResetDisplayHue();
    BoneChainReset();
    JointChainReset();
    Element_RegisterKind(kKindEffector);
    // The kind's routines are in place before any click, since the tool makes its joints through
    // them.
    Element_SetKindRoutines(kKindEffector, &effectors_);
    Scene_Start();
    Undo::Install(&undo_);
    ChannelWindows::Install(&windows_);
    LayoutChannels::Install(&layoutChannels_);
    Views::Install(&views_);
    Rigging::Install(&rigging_);
    PluginHost::Install(&host_);
    Layout::Install(&layout_);
    Elements::Install(&elements_);
    Groups::Install(&groups_);
    Shell::Install(&shell_);
    // A mocked bool answers false by default, which would make new elements start
    // animation-locked.
    ON_CALL(shell_, NewElementsAnimated()).WillByDefault(Return(true));
    // Gives out a new graph for each request, so the caller can own it.
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([](auto, auto) {
      return std::make_unique<scene_test::HierarchyGraph>();
    });
    // Keeps the colours in the order given, for the hue check; the default action is replaced in
    // the test that makes this call throw.
    ON_CALL(elements_, Effector_SetBoneColor(_, _)).WillByDefault([this](Element* e, const Atlas::ColorARGB& c) {
      boneColors_.push_back({e, c});
    });
    ON_CALL(layout_, Layout_AddElement(_)).WillByDefault([this](Element* e) { layoutRows_.push_back(e); });
  }

  void TearDown() override {
    BoneChainReset();
    JointChainReset();
    // The elements go while the effector routines are still installed, so that Free can delete
    // them and lower the count. The chains are reset first, so neither still refers to a joint
    // being deleted.
    ElementList_DeleteAll();
    ChangeQueue_Clear();
    DirtyChannels_Clear();
    Element_SetKindRoutines(kKindEffector, nullptr);
    Scene_Stop();
    Undo::Install(nullptr);
    ChannelWindows::Install(nullptr);
    LayoutChannels::Install(nullptr);
    Views::Install(nullptr);
    Rigging::Install(nullptr);
    PluginHost::Install(nullptr);
    Layout::Install(nullptr);
    Elements::Install(nullptr);
    Groups::Install(nullptr);
    Shell::Install(nullptr);
    Element_ResetRegistry();
    Channel_ClearFilter(nullptr);
    CloseResourceFile(resources_);
    // Checked last, after the deletions. The count is not set back between tests, so a leak would
    // also show in the tests that follow in the same process.
    EXPECT_EQ(TestEffectors::alive, 0) << "effectors left alive";
  }

  // Takes h before v, the reverse of FWPoint's constructor, and sets the view kind that TestViews
  // will report for this click.
  Element* Click(std::int32_t kind, int h, int v) {
    views_.kind = kind;
    return Element_CreateEffectorInView(View(), FWPoint(std::int16_t(v), std::int16_t(h)));
  }
  TWWindowView* View() { return reinterpret_cast<TWWindowView*>(&viewToken_); }

  // The translation is in row 3, as points are row vectors here; for the same reason row 2 is
  // where the local z axis points.
  static Point WorldOrigin(const Element* e) {
    const Atlas::Matrix4& m = e->transform.m[kWorldMatrixIndex];
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
  }
  // Where the joint's -z axis points in the world.
  static Point WorldDownAxis(const Element* e) {
    const Atlas::Matrix4& m = e->transform.m[kWorldMatrixIndex];
    return {-m.m[2][0], -m.m[2][1], -m.m[2][2]};
  }
  // The points must differ, since the difference is divided by its length. From (2, 0, 1) to (5,
  // 0, 5) it gives (0.6, 0, 0.8).
  static Point Unit(const Point& from, const Point& to) {
    const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return {d[0] / length, d[1] / length, d[2] / length};
  }
  static double Distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  }

  // Reduces the recorded calls to the step boundaries, the creations with their object ids and the
  // "unavailable" marks. Other calls are dropped, so tests do not depend on them.
  std::vector<std::string> UndoSteps() const {
    std::vector<std::string> steps;
    for (const channel_test::UndoCall& call : undo_.calls)
      if (call.what == "begin" || call.what == "end" || call.what == "unavailable") steps.push_back(call.what);
      else if (call.what == "creation") steps.push_back("creation " + std::to_string(call.id));
    return steps;
  }

  int resources_ = 0;
  // Exists only to lend View() its address.
  long viewToken_ = 0;
  TestEffectors effectors_;
  FailingUndo undo_;
  channel_test::RecordingWindows windows_;
  channel_test::RecordingLayout layoutChannels_;
  TestViews views_;
  NiceMockRigging rigging_;
  NiceMockPluginHost host_;
  NiceMockLayout layout_;
  NiceMockElements elements_;
  NiceMockGroups groups_;
  NiceMockShell shell_;
  // Elements in the order the tool added them to the layout; the failure test compares its size
  // with the rows forgotten again.
  std::vector<Element*> layoutRows_;
  std::vector<std::pair<Element*, Atlas::ColorARGB>> boneColors_;
};

TEST_F(BoneChainToolTest, ThreeClicksInASideViewMakeTwoBonesEndingAtTheNextJoint) {
  // Snapping makes the expected joints whole numbers although the clicks are slightly off.
  views_.grid = 1.0;
  // Two calls for three clicks: a joint gets its unit box once the next click has turned it into a
  // bone, and the last joint is still the tip.
  EXPECT_CALL(groups_, RegionSetBox(_, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5)).Times(2);
  // Kind 1 shows x and z; the clicks snap to whole units.
  const Point p1{2, 0, 1}, p2{5, 0, 5}, p3{5, 0, -3};
  // The click reads as (2.1, 0, 0.9) and snaps to p1.
  Element* e1 = Click(1, 21, -9);
  ASSERT_NE(e1, nullptr);
  EXPECT_EQ(NameOf(e1), "Bone End");
  EXPECT_EQ(Element_GetParent(e1), nullptr);
  ExpectNear(WorldOrigin(e1), p1, "first joint at the click");
  // Drained now, so that only the first click's messages are looked at; those searched for concern
  // the scene and carry no object.
  const auto firstMessages = DrainChanges();
  for (auto [code, mask] : {std::pair{45, 0x3fffffffu}, {9, 0x7ffff000u}, {1, 0x7fffff00u}})
    EXPECT_TRUE(std::any_of(firstMessages.begin(), firstMessages.end(),
                            [&](const ChangeMessage& m) { return m.code == code && m.mask == mask && !m.object; }))
        << "change " << code;

  // This click reads as (4.8, 0, 5.2) and snaps to p2, the next as (5.1, 0, -2.9) and snaps to p3.
  Element* e2 = Click(1, 48, -52);
  Element* e3 = Click(1, 51, 29);
  ASSERT_NE(e2, nullptr);
  ASSERT_NE(e3, nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindEffector), 3);

  // The tip is called "Bone End" until a further click gives it a child; then it takes its number
  // in the chain.
  EXPECT_EQ(NameOf(e1), "Joint 1");
  EXPECT_EQ(NameOf(e2), "Joint 2");
  EXPECT_EQ(NameOf(e3), "Bone End");
  EXPECT_EQ(Element_GetParent(e2), e1);
  EXPECT_EQ(Element_GetParent(e3), e2);
  // Renumbered: the derived child lists and depths follow the parents.
  EXPECT_EQ(Atlas::ObjectNodeFirstChild(e1), e2);
  EXPECT_EQ(Atlas::ObjectNodeFirstChild(e2), e3);
  EXPECT_EQ(Atlas::ObjectNodeDepth(e3), 2);
  // Subtype 4 marks a joint that has a bone, subtype 2 the open tip.
  EXPECT_EQ(Element_GetSubtype(e1), 4);
  EXPECT_EQ(Element_GetSubtype(e2), 4);
  EXPECT_EQ(Element_GetSubtype(e3), 2);
  // The root has no joint above it, so it lacks the chain flag and keeps joint type 0, while the
  // joints below carry the flag and type 4.
  EXPECT_FALSE(Element_GetHierarchyFlags(e1) & 1u << kHierChainJoint);
  EXPECT_TRUE(Element_GetHierarchyFlags(e2) & 1u << kHierChainJoint);
  EXPECT_TRUE(Element_GetHierarchyFlags(e3) & 1u << kHierChainJoint);
  EXPECT_EQ(e1->joint.jointType, 0);
  EXPECT_EQ(e2->joint.jointType, 4);
  EXPECT_EQ(e3->joint.jointType, 4);

  // Bone lengths 5 and 8, in the channel, the length field, the child's
  // pivot offset and the end vector.
  struct Bone {
    Element* bone;
    Element* child;
    double length;
  };
  // From p1 to p2 the step is (3, 0, 4), length 5; from p2 to p3 it is (0, 0, -8), length 8.
  for (const Bone& b : {Bone{e1, e2, 5.0}, Bone{e2, e3, 8.0}}) {
    EXPECT_NEAR(Scalar(b.bone, 2010), b.length, 1e-12) << NameOf(b.bone);
    EXPECT_NEAR(b.bone->kindData.storedLength, b.length, 1e-12);
    // A bone runs along its own -z axis, so the child's pivot sits at minus the length. The
    // channel, the stored length and this offset have to agree, or the child would leave the
    // bone's end.
    ExpectNear({b.child->link.poff[0], b.child->link.poff[1], b.child->link.poff[2]}, {0, 0, -b.length}, "pivot");
    ExpectNear(Vector(b.bone, 2070), {0, 0, -b.length}, "end vector channel");
    EXPECT_EQ(b.bone->kindData.boxSize[1], 1.0);
    EXPECT_EQ(b.bone->kindData.boxCorner[2], -0.5);
  }

  // The first bone turns by its channels, the second by its rest matrix;
  // either way each joint hangs where it was clicked and each bone points
  // at the next joint.
  EXPECT_TRUE(Atlas::MatrixIsIdentity(e1->link.restMatrix));
  // With the turn held in the rest matrix, the second joint's rotation channels can stay at 0.
  EXPECT_FALSE(Atlas::MatrixIsIdentity(e2->link.restMatrix));
  for (std::int32_t id : {1120, 1130, 1140}) EXPECT_EQ(Scalar(e2, id), 0.0);
  ExpectNear(WorldOrigin(e2), p2, "second joint");
  ExpectNear(WorldOrigin(e3), p3, "third joint");
  ExpectNear(WorldDownAxis(e1), Unit(p1, p2), "first bone");
  ExpectNear(WorldDownAxis(e2), Unit(p2, p3), "second bone");

  // Each placed joint got the next hue: 0 degrees, then 60.
  ASSERT_EQ(boneColors_.size(), 2u);
  // The tip has no colour yet, which is why three clicks give two entries. The hue moves on by 60
  // degrees per joint.
  for (int n = 0; n < 2; ++n) {
    Atlas::ColorARGB hue;
    Atlas::HueToColor(hue, 60.0 * n);
    EXPECT_EQ(boneColors_[n].first, n == 0 ? e1 : e2);
    const Atlas::ColorARGB& given = boneColors_[n].second;
    EXPECT_EQ((std::array{given.alpha, given.red, given.green, given.blue}),
              (std::array{hue.alpha, hue.red, hue.green, hue.blue}));
  }

  EXPECT_EQ(layoutRows_, (std::vector<Element*>{e1, e2, e3}));
  const auto id = [](Element* e) { return "creation " + std::to_string(Atlas::ObjectNodeID(e)); };
  // Each click is one closed undo step holding just the creation of its own joint, so joints can
  // be undone one at a time.
  EXPECT_EQ(UndoSteps(), (std::vector<std::string>{"begin", id(e1), "end", "begin", id(e2), "end", "begin", id(e3),
                                                   "end"}));

  const BoneChainState& state = BoneChain_State();
  EXPECT_EQ(state.count, 3);
  EXPECT_EQ(BoneChain_LastBone(), e3);
  ExpectNear(state.lastPoint, p3, "last point");
  // The stack gains one entry per click, the last point as it stood before that click. Its top is
  // therefore p2 while the last point is p3, and stepping back can take the point from there.
  ASSERT_EQ(state.pointStack.size(), 3u);
  ExpectNear(state.pointStack[2], p2, "stack top");
}

TEST_F(BoneChainToolTest, APerspectiveChainLiesInThePlaneThroughTheLastPointFacingTheView) {
  // Set before the first click, because the channels are chosen when the effector is made.
  effectors_.positionMode = 2;
  // A side view of kind 2 (y and z) sets the height 20 the perspective
  // clicks then keep.
  Element* e1 = Click(2, 0, -200);
  const Point p1{0, 0, 20};
  ExpectNear(WorldOrigin(e1), p1, "first joint");
  EXPECT_EQ(Scalar(e1, 1050), 20.0) << "position mode 2 keeps z in channel 1050";

  // At height 20 the factor is 100 - 20 = 80, so h 50 gives x 40. The next click adds v -100,
  // which gives y 80.
  Element* e2 = Click(7, 50, 0);
  Element* e3 = Click(7, 50, -100);
  const Point p2{40, 0, 20}, p3{40, 80, 20};
  // Two planes for three clicks: the first click was in an orthographic view, which is not
  // projected.
  ASSERT_EQ(views_.planePoints.size(), 2u);
  ExpectNear(views_.planePoints[0], p1, "the plane goes through the last point");
  ExpectNear(views_.planePoints[1], p2, "and moves with it");
  EXPECT_NEAR(Scalar(e1, 2010), 40.0, 1e-9);
  EXPECT_NEAR(Scalar(e2, 2010), 80.0, 1e-9);
  ExpectNear(WorldOrigin(e2), p2, "second joint");
  ExpectNear(WorldOrigin(e3), p3, "third joint");
  ExpectNear(WorldDownAxis(e2), Unit(p2, p3), "second bone");
}

TEST_F(BoneChainToolTest, OrthographicViewsTakeTheirViewingAxisFromTheLastPoint) {
  // After clicks in a view of kind 3 and one of kind 2 the last point is
  // (3, 7, 9); the next click at (10, -20) in each view keeps the coordinate
  // of that view's viewing axis and takes the other two from the click.
  struct Case {
    // The view kind of the third click, and the point the chain should then end at.
    std::int32_t kind;
    Point expected;
  };
  const Case cases[] = {
      {1, {1, 7, 2}}, {4, {1, 7, 2}}, {2, {3, 1, 2}}, {5, {3, 1, 2}}, {3, {1, 2, 9}}, {6, {1, 2, 9}},
      {0, {4, 9, 9}},  // another kind: the click is read with the last point as reference
  };
  for (const Case& c : cases) {
    // Each case rebuilds the chain, as the click under test moves the last point.
    ElementList_DeleteAll();
    BoneChainReset();
    // Gives (3, 7, 0). The next click, in the view of y and z, reads y 7 and z 9 and keeps x 3,
    // which makes (3, 7, 9).
    Click(3, 30, -70);
    Click(2, 70, -90);
    ExpectNear(BoneChain_State().lastPoint, {3, 7, 9}, "set-up");
    // The click reads as 1 across and 2 up. Kind 1 keeps y, giving (1, 7, 2); kind 0 adds the
    // click to the last point, giving (4, 9, 9).
    Element* joint = Click(c.kind, 10, -20);
    ASSERT_NE(joint, nullptr) << "kind " << c.kind;
    ExpectNear(BoneChain_State().lastPoint, c.expected, ("kind " + std::to_string(c.kind)).c_str());
    ExpectNear(WorldOrigin(joint), c.expected, "joint");
  }
}

TEST_F(BoneChainToolTest, SteppingBackMakesTheParentTheTipAgainAndTheNextClickContinuesFromIt) {
  // The joints stand at (0, 0, 0), (10, 0, 0) and (10, 5, 0).
  Element* e1 = Click(3, 0, 0);
  Element* e2 = Click(3, 100, 0);
  Element* e3 = Click(3, 100, -50);
  const Point p2{10, 0, 0};

  // Stepping back for anything but the tip changes nothing.
  BoneChainStepBack(e1);
  EXPECT_EQ(BoneChain_LastBone(), e3);

  // The joint leaves the list first and is deleted last, so BoneChainStepBack still gets a live
  // element to compare with the tip.
  ElementList_Remove(e3);
  BoneChainStepBack(e3);
  Element_Delete(e3);
  const BoneChainState& state = BoneChain_State();
  EXPECT_EQ(BoneChain_LastBone(), e2);
  EXPECT_EQ(state.count, 2);
  ExpectNear(state.lastPoint, p2, "the removed joint's parent's point");
  EXPECT_EQ(state.pointStack.size(), 2u);
  // The second joint has no bone any more: its turn is cleared and its length becomes 0, not the 1
  // it was made with.
  EXPECT_TRUE(Atlas::MatrixIsIdentity(e2->link.restMatrix));
  EXPECT_EQ(Scalar(e2, 2010), 0.0);
  EXPECT_EQ(e2->kindData.storedLength, 0.0);

  // The next bone grows from the second joint, which is renamed again.
  Constraints_EvaluateAll();
  // The click reads as (10, -3, 0), 3 units from the second joint. The count fell to 2 on stepping
  // back, so that joint is numbered 2 again.
  Element* e4 = Click(3, 100, 30);
  ASSERT_NE(e4, nullptr);
  EXPECT_EQ(Element_GetParent(e4), e2);
  EXPECT_EQ(NameOf(e2), "Joint 2");
  EXPECT_NEAR(Scalar(e2, 2010), 3.0, 1e-12);
  ExpectNear(WorldOrigin(e4), {10, -3, 0}, "new joint");
  EXPECT_EQ(BoneChain_State().count, 3);
}

TEST_F(BoneChainToolTest, RemovingTheTipFromTheSceneStepsTheChainBack) {
  Click(3, 0, 0);
  Element* e2 = Click(3, 100, 0);
  Element* e3 = Click(3, 100, -50);
  // No call to BoneChainStepBack is needed here: the removal itself steps the chain back.
  ASSERT_TRUE(Element_RemoveFromScene(e3, false));
  EXPECT_EQ(BoneChain_LastBone(), e2);
  EXPECT_EQ(BoneChain_State().count, 2);
  ExpectNear(BoneChain_State().lastPoint, {10, 0, 0}, "the second joint's point");
}

TEST_F(BoneChainToolTest, SteppingBackTheOnlyJointEndsTheChain) {
  Element* e1 = Click(3, 10, 0);
  ElementList_Remove(e1);
  BoneChainStepBack(e1);
  Element_Delete(e1);
  // With no parent to fall back on the chain becomes empty, and the next click makes a root rather
  // than a child.
  EXPECT_EQ(BoneChain_LastBone(), nullptr);
  EXPECT_EQ(BoneChain_State().count, 0);
  Element* e2 = Click(3, 20, 0);
  ASSERT_NE(e2, nullptr);
  EXPECT_EQ(Element_GetParent(e2), nullptr);
  EXPECT_EQ(NameOf(e2), "Bone End");
}

TEST_F(BoneChainToolTest, AResetOrADeletedSceneStartsANewChain) {
  Click(3, 0, 0);
  Element* e2 = Click(3, 50, 0);
  // Forgets the chain but touches no element, so the old tip keeps its name and subtype, and the
  // next joint gets no parent.
  BoneChainReset();
  const BoneChainState& state = BoneChain_State();
  EXPECT_EQ(state.count, 0);
  EXPECT_EQ(BoneChain_LastBone(), nullptr);
  EXPECT_TRUE(state.pointStack.empty());
  Element* fresh = Click(3, 0, -40);
  EXPECT_EQ(Element_GetParent(fresh), nullptr);
  ExpectNear(WorldOrigin(fresh), {0, 4, 0}, "a root joint at the click");
  EXPECT_EQ(NameOf(e2), "Bone End") << "the old chain is left alone";
  EXPECT_EQ(Element_GetSubtype(e2), 2);

  // The tip goes with the whole scene, without a step back.
  ElementList_DeleteAll();
  // The chain was not reset, so its recorded tip no longer exists. The click has to notice this
  // and begin a chain with count 1 instead of linking to a deleted joint.
  Element* next = Click(3, 10, 0);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Element_GetParent(next), nullptr);
  EXPECT_EQ(BoneChain_State().count, 1);
}

TEST_F(BoneChainToolTest, WithoutAViewNothingHappens) {
  // A null view is a quiet no-op, unlike the failures that raise the alert.
  EXPECT_CALL(shell_, ShowAlert(_, _)).Times(0);
  EXPECT_EQ(Element_CreateEffectorInView(nullptr, FWPoint(1, 1)), nullptr);
  EXPECT_EQ(Element_CountInScene(), 0);
}

TEST_F(BoneChainToolTest, AMissingServiceOrAClickOffThePlaneShowsTheAlertAndMakesNothing) {
  FWDynamicString text;
  // Reads the text from the resource file opened in SetUp, so a wrong list or item number would
  // show as an empty string.
  GetIndStringToFWString(text, kBoneToolAlertList, kBoneToolAlertItem);
  EXPECT_GT(text.Length(), 0) << "the alert has a text";

  // An existing tip gives the failing clicks something they could damage.
  Element* e1 = Click(3, 10, 0);
  struct Case {
    const char* what;
    // Takes one requirement away for a single click; restore puts it back before the checks, which
    // use the scene again.
    std::function<void()> remove;
    std::function<void()> restore;
  };
  const Case cases[] = {
      {"views", [] { Views::Install(nullptr); }, [&] { Views::Install(&views_); }},
      {"layout", [] { Layout::Install(nullptr); }, [&] { Layout::Install(&layout_); }},
      {"undo", [] { Undo::Install(nullptr); }, [&] { Undo::Install(&undo_); }},
      {"elements", [] { Elements::Install(nullptr); }, [&] { Elements::Install(&elements_); }},
      {"groups", [] { Groups::Install(nullptr); }, [&] { Groups::Install(&groups_); }},
      {"no plane", [&] { views_.missPlane = true; }, [&] { views_.missPlane = false; }},
      {"no effector kind", [] { Element_SetKindRoutines(kKindEffector, nullptr); },
       [&] { Element_SetKindRoutines(kKindEffector, &effectors_); }},
  };
  for (const Case& c : cases) {
    // The expectation is verified and cleared in every round, so one alert is required per case
    // rather than over the whole loop. Clearing expectations leaves the ON_CALL defaults in place.
    EXPECT_CALL(shell_, ShowAlert(kBoneToolAlertList, kBoneToolAlertItem)).Times(1);
    c.remove();
    // Kind 7 goes through the plane projection, so missPlane takes effect.
    EXPECT_EQ(Click(7, 20, 0), nullptr) << c.what;
    c.restore();
    ::testing::Mock::VerifyAndClearExpectations(&shell_);
    EXPECT_EQ(Element_CountInScene(), 1) << c.what;
    EXPECT_EQ(BoneChain_LastBone(), e1) << c.what;
    EXPECT_EQ(NameOf(e1), "Bone End") << c.what;
  }
}

// The cases fail at different points of the second click, and the same checks follow each. What
// the click had already done must be taken back, and the click must then work when repeated.
TEST_F(BoneChainToolTest, AClickThatFailsPartWayLeavesTheSceneAndTheChainAsTheyWere) {
  struct Case {
    const char* what;
    // Gets the current tip, so that a case can let the solve fail for the tip or for the new
    // joint.
    std::function<void(Element* tip)> fail;
    // Whether the creation was already in the undo record at the failure. That holds for the bone
    // colour case alone, and the step must then be marked unavailable, since it names a deleted
    // joint.
    bool recordsCreation;
  };
  const std::runtime_error failure("service failed");
  const Case cases[] = {
      {"tip constraints",
       [&](Element* tip) {
         // The tip is captured by value because the action runs after fail has returned; failure
         // is captured by reference and outlives the loop.
         ON_CALL(host_, PlugIn_EnterSolve(_)).WillByDefault([&, tip](const DependencyList& list) {
           if (!list.empty() && list.front().node == tip) throw failure;
         });
       },
       false},
      {"new joint constraints",
       [&](Element* tip) {
         ON_CALL(host_, PlugIn_EnterSolve(_)).WillByDefault([&, tip](const DependencyList& list) {
           // Throws when the list starts with anything but the tip, so the tip's own solve passes
           // and the new joint's does not.
           if (!list.empty() && list.front().node != tip) throw failure;
         });
       },
       false},
      {"layout", [&](Element*) { ON_CALL(layout_, Layout_AddElement(_)).WillByDefault(::testing::Throw(failure)); },
       false},
      {"undo record", [&](Element*) { undo_.failCreation = true; }, false},
      {"bone colour",
       [&](Element*) { ON_CALL(elements_, Effector_SetBoneColor(_, _)).WillByDefault(::testing::Throw(failure)); },
       true},
  };
  for (const Case& c : cases) {
    ElementList_DeleteAll();
    BoneChainReset();
    // Places the tip at (2, 1, 0).
    Element* e1 = Click(3, 20, -10);
    ASSERT_NE(e1, nullptr);
    // Queue, undo calls and rows are emptied, so the checks below see only what the failing click
    // leaves.
    DrainChanges();
    undo_.calls.clear();
    layoutRows_.clear();
    const auto flagsBefore = Element_GetHierarchyFlags(e1);

    c.fail(e1);
    int forgotten = 0;
    // Counts the rows taken out. In the layout case the throwing action adds no row, so none may
    // be forgotten; in the undo and colour cases the recorder does note the added row.
    ON_CALL(layout_, LayoutWindow_ForgetElement(_)).WillByDefault([&](Element*) { ++forgotten; });
    EXPECT_CALL(shell_, ShowAlert(kBoneToolAlertList, kBoneToolAlertItem)).Times(1);
    // The click is at (6, 4, 0), 5 units from the tip. A length left behind would therefore read 5
    // in channel 2010, not 1.
    EXPECT_EQ(Click(3, 60, -40), nullptr) << c.what;
    ::testing::Mock::VerifyAndClearExpectations(&shell_);

    // Only the first joint is left, as it was.
    EXPECT_EQ(Element_CountInScene(), 1) << c.what;
    EXPECT_EQ(Element_ListHead(), e1) << c.what;
    EXPECT_EQ(Atlas::ObjectNodeFirstChild(e1), nullptr) << c.what;
    EXPECT_EQ(NameOf(e1), "Bone End") << c.what;
    EXPECT_EQ(Element_GetSubtype(e1), 2) << c.what;
    EXPECT_EQ(Element_GetHierarchyFlags(e1), flagsBefore) << c.what;
    EXPECT_EQ(Scalar(e1, 2010), 1.0) << c.what;
    EXPECT_EQ(e1->kindData.storedLength, -1.0) << c.what;
    EXPECT_EQ(e1->kindData.boxSize[0], 100.0) << c.what;
    ExpectNear(Vector(e1, 2070), {0, 0, 0}, c.what);
    for (std::int32_t id : {1120, 1130, 1140}) EXPECT_EQ(Scalar(e1, id), 0.0) << c.what;
    EXPECT_TRUE(Atlas::MatrixIsIdentity(e1->link.restMatrix)) << c.what;
    // A message still naming the discarded joint would later be read through a dangling pointer.
    for (const ChangeMessage& m : DrainChanges()) EXPECT_TRUE(!m.object || m.object == e1) << c.what << " change " << m.code;
    EXPECT_EQ(forgotten, int(layoutRows_.size())) << c.what << ": rows added are taken out again";

    // No undo step is left open, and one that holds the creation of what is
    // gone cannot be undone.
    EXPECT_FALSE(undo_.recording) << c.what;
    const auto steps = UndoSteps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "unavailable"), c.recordsCreation ? 1 : 0) << c.what;

    const BoneChainState& state = BoneChain_State();
    // The chain state must match the scene: a count or point from the failed click would misnumber
    // or misplace the next joint.
    EXPECT_EQ(state.count, 1) << c.what;
    EXPECT_EQ(BoneChain_LastBone(), e1) << c.what;
    ExpectNear(state.lastPoint, {2, 1, 0}, c.what);
    EXPECT_EQ(state.pointStack.size(), 1u) << c.what;

    // Once the service works again the chain goes on from the first joint.
    undo_.failCreation = false;
    ::testing::Mock::VerifyAndClear(&host_);
    ::testing::Mock::VerifyAndClear(&layout_);
    ::testing::Mock::VerifyAndClear(&elements_);
    // VerifyAndClear also drops the ON_CALL actions, so the row recorder is set again for this
    // click and the next round.
    ON_CALL(layout_, Layout_AddElement(_)).WillByDefault([this](Element* e) { layoutRows_.push_back(e); });
    // The same click as the one that failed, now giving the joint at (6, 4, 0).
    Element* e2 = Click(3, 60, -40);
    ASSERT_NE(e2, nullptr) << c.what;
    EXPECT_EQ(Element_GetParent(e2), e1) << c.what;
    EXPECT_EQ(NameOf(e1), "Joint 1") << c.what;
    ExpectNear(WorldOrigin(e2), {6, 4, 0}, c.what);
  }
}

TEST_F(BoneChainToolTest, ChannelTimingFollowsTheTimeModeForEveryChannel) {
  Element* e1 = Click(3, 10, 0);
  Channel* length = Channel_FindById(Element_GetChannels(e1), 2010);
  // No value is passed; the last check relies on this key holding the channel's 1.0.
  ASSERT_TRUE(Channel_InsertKey(length, 0.0, ValueTypeDouble, nullptr));
  const double two = 2.0;
  ASSERT_TRUE(Channel_InsertKey(length, 1.0, ValueTypeDouble, &two));
  gProjectTime.currentFrame = 31;  // one second at 30 frames a second
  gProjectTime.currentTime = 1.0;
  // Mode 3 is evaluated at the current time, one second, where the second key holds 2.
  Element_SetChannelTiming(e1, 3);
  EXPECT_EQ(Scalar(e1, 2010), 2.0);
  // Key numbers count from 1, so this is the key at time 0.
  gProjectTime.currentKeyNumber = 1;
  Element_SetChannelTiming(e1, 1);
  EXPECT_EQ(Scalar(e1, 2010), 1.0) << "mode 1 times every channel at the current key";
  // A null element must be accepted without effect; the test passes if the call returns.
  Element_SetChannelTiming(nullptr, 3);
}


// The joint-chain tool: clicks at x = 0, 10 and 20 in a front view (a tenth
// of a unit per pixel).
class JointChainToolTest : public BoneChainToolTest {
 protected:
  // The v coordinate is fixed at 0, so the chain runs along x and h 100 means x 10.
  Element* JointClick(int h) {
    views_.kind = 3;
    return JointChainClick(View(), FWPoint(0, std::int16_t(h)));
  }
  // The vector to the joint's end in its own frame, which points down -z once a next joint exists.
  static Point Reach(const Element* e) {
    const double* v = e->kindData.directionVector;
    return {v[0], v[1], v[2]};
  }
};

TEST_F(JointChainToolTest, EachClickTurnsTheCrossBeforeIntoAJointReachingTheNewOne) {
  Element* e1 = JointClick(0);
  ASSERT_NE(e1, nullptr);
  // Unlike a bone tip, the newest element here already has its joint number. Subtype 2 is the
  // cross and subtype 3 a joint that reaches the next one.
  EXPECT_EQ(NameOf(e1), "Joint 1");
  EXPECT_EQ(e1->kindData.subtype, 2);
  EXPECT_EQ(e1->kindData.boxSize[0], 1.0);
  Element* e2 = JointClick(100);
  ASSERT_NE(e2, nullptr);
  EXPECT_EQ(NameOf(e2), "Joint 2");
  EXPECT_EQ(e1->kindData.subtype, 3);
  ExpectNear(Reach(e1), {0, 0, -10}, "first joint's vector");
  EXPECT_EQ(Element_GetParent(e2), e1);
  EXPECT_EQ(e2->kindData.subtype, 2);
  HierarchyLink link;
  Element_GetBaseFrame(e2, &link);
  EXPECT_DOUBLE_EQ(link.poff[2], -10.0) << "the cross hangs at the joint's end";
  Element* e3 = JointClick(200);
  ASSERT_NE(e3, nullptr);
  EXPECT_EQ(e2->kindData.subtype, 3);
  EXPECT_EQ(Element_GetParent(e3), e2);
  // The two tools keep separate states, so a joint chain must not advance the bone chain.
  EXPECT_EQ(JointChain_State().count, 3);
  EXPECT_EQ(BoneChain_State().count, 0) << "the bone chain is another";
  EXPECT_TRUE(boneColors_.empty()) << "joints take no bone colours";
  const std::vector<std::string> oneStepEach = {"begin", "creation " + std::to_string(Atlas::ObjectNodeID(e1)), "end",
                                                "begin", "creation " + std::to_string(Atlas::ObjectNodeID(e2)), "end",
                                                "begin", "creation " + std::to_string(Atlas::ObjectNodeID(e3)), "end"};
  EXPECT_EQ(UndoSteps(), oneStepEach);

  // Removing the last makes the second the last joint with a zero vector;
  // the next click continues from the second point.
  ASSERT_TRUE(Element_RemoveFromScene(e3, false));
  EXPECT_EQ(JointChain_State().lastJointId, Atlas::ObjectNodeID(e2));
  ExpectNear(Reach(e2), {0, 0, 0}, "stepped back");
  Element* e4 = JointClick(300);
  ASSERT_NE(e4, nullptr);
  EXPECT_EQ(Element_GetParent(e4), e2);
  // The second joint stands at x 10 and the new one at x 30, hence a reach of 20.
  ExpectNear(Reach(e2), {0, 0, -20}, "from the second point to the new one");
}

TEST_F(JointChainToolTest, TheOnlyElementOfAChainGoesQuietlyAndAResetRestartsTheNames) {
  Element* only = JointClick(0);
  ASSERT_NE(only, nullptr);
  ASSERT_TRUE(Element_RemoveFromScene(only, false));
  // Id 0 stands for no last joint.
  EXPECT_EQ(JointChain_State().lastJointId, 0);
  EXPECT_EQ(JointChain_State().count, 0);
  JointClick(0);
  Element* second = JointClick(100);
  EXPECT_EQ(NameOf(second), "Joint 2");
  JointChainReset();  // as a change of tool does
  Element* first = JointClick(50);
  ASSERT_NE(first, nullptr);
  // Without the reset this would be the third joint of the running chain.
  EXPECT_EQ(NameOf(first), "Joint 1");
  EXPECT_EQ(Element_GetParent(first), nullptr) << "a new chain";
}

TEST_F(JointChainToolTest, AFailedSecondClickLeavesTheSceneAndTheChainAsAfterTheFirst) {
  Element* first = JointClick(0);
  ASSERT_NE(first, nullptr);
  // A copy, so the failed click cannot change what it is compared with.
  const JointChainState before = JointChain_State();
  // Fails late in the click, at the undo record, when the first cross has to be turned back from a
  // joint.
  undo_.failCreation = true;
  const Point reach = Reach(first);
  // With no count given, exactly one alert is expected.
  EXPECT_CALL(shell_, ShowAlert(kBoneToolAlertList, kBoneToolAlertItem));
  EXPECT_EQ(JointClick(100), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindEffector), 1);
  EXPECT_EQ(first->kindData.subtype, 2) << "the cross is put back";
  ExpectNear(Reach(first), reach, "its vector as made");
  EXPECT_EQ(JointChain_State().lastJointId, before.lastJointId);
  EXPECT_EQ(JointChain_State().count, 1);
  undo_.failCreation = false;
  Element* next = JointClick(100);
  ASSERT_NE(next, nullptr);
  // The failed click used up no number.
  EXPECT_EQ(NameOf(next), "Joint 2");
}

}  // namespace
