// Whole runs of the current session: read, built, played through the frame
// hook at 30 fps with 10 sub-steps, keyed, and undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animator/dynamics/tests/simulation_run_fixture.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

using dynamics_test::SimulationRunTest;

// A unit box at y = 10 over a static floor whose top is at y = 0.
class FallingBoxTest : public SimulationRunTest {
 protected:
  void SetUp() override {
    SimulationRunTest::SetUp();
    floor_ = Box(kRigidBodyStatic, 0, -0.5, 0, 20, 1, 20);
    box_ = Box(kRigidBodyDynamic, 0, 10, 0);
  }
  GroupElement* floor_ = nullptr;
  GroupElement* box_ = nullptr;
};

TEST_F(FallingBoxTest, TheBoxFallsFreelyThenRestsOnTheFloorAndOneUndoTakesTheKeysBack) {
  ContactAddedCallback before = gContactAddedCallback;
  int lastState = 0;
  onFrame_ = [&](std::int32_t f) {
    if (f == 89) lastState = RigidBodyOf(box_)->getActivationState();  // the last frame before the end's step
  };
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_EQ(lastState, ISLAND_SLEEPING) << "at rest for over the session's second of deactivation time";
  EXPECT_FALSE(BulletSessionRunning());
  EXPECT_EQ(gContactAddedCallback, before) << "a later world must not call into the finished run";
  EXPECT_EQ(stepped_, 89);  // frames 2 to 90; frame 1 is the start pose
  EXPECT_NEAR(ValueAt(box_, 1010, 1, 1), 10, 1e-6) << "the first frame is the start pose";
  for (std::int32_t f = 6; f <= 31; f += 5) {  // before contact at about 1.35 s
    const double t = (f - 1) / 30.0;
    const double expected = 10 - 0.5 * 9.81 * t * t;
    EXPECT_NEAR(ValueAt(box_, 1010, f, 1), expected, 0.01 * expected) << f;
  }
  EXPECT_NEAR(ValueAt(box_, 1010, 90, 1), 0.5, 0.05);
  EXPECT_LT(std::abs(ValueAt(box_, 1120, 90)), 1.0);
  EXPECT_LT(std::abs(ValueAt(box_, 1140, 90)), 1.0);
  EXPECT_FALSE(KeyedAt(floor_, 50)) << "static bodies are not keyed";
  // The range plays with the session's frames and is given back afterwards.
  EXPECT_EQ(gProjectTime.rangeMode, savedTime_.rangeMode);

  Undo_PerformStep();
  for (std::int32_t f : {2, 30, 90}) EXPECT_FALSE(KeyedAt(box_, f)) << f;
  EXPECT_FALSE(KeyedAt(box_, 50, 1130));
}

// The rows of what a layout window shows, as a run refreshes them.
class RecordingLayout : public LayoutServices {
 public:
  void Layout_UpdateElement(Channel* channel, bool withElementRows) override {
    (withElementRows ? elementRows : channelRows).push_back(channel->id);
  }
  void Layout_AddElement(Element*) override {}
  void LayoutWindow_ForgetElement(Element*) override { ++forgotten; }
  std::vector<std::int32_t> channelRows, elementRows;
  int forgotten = 0;
};

// At the end the keyed channels are shown afresh: their layout rows, the
// path window's curves and each keyed element's own rows, which stay.
TEST_F(FallingBoxTest, TheEndOfARunRefreshesTheKeyedChannelsInTheWindows) {
  RecordingLayout layout;
  scene_test::RecordingChannelWindows windows;
  Layout::Install(&layout);
  ChannelWindows::Install(&windows);
  // The frames played as the fixture does; what the windows were told
  // before the end frame's step (the flushed keys of each frame) is let go.
  BulletSetPlayback([&](TWWindowView*, bool) {
    for (std::int32_t f = gProjectTime.rangeFirst; f <= gProjectTime.rangeLast; ++f) {
      gProjectTime.currentFrame = f;
      gProjectTime.currentTime = Time_FrameToTime(f);
      BulletEvaluateSceneAt(f);
      if (f == gProjectTime.rangeLast) layout = RecordingLayout{}, windows.pathSelected.clear();
      if (BulletSession::Get()->BulletStepFrame(f) && f < gProjectTime.rangeLast) DirtyChannels_Flush();
    }
  });
  const bool ran = BulletRunCommand(nullptr);
  Layout::Install(nullptr);
  ChannelWindows::Install(nullptr);
  ASSERT_TRUE(ran);
  const std::vector<std::int32_t> keyed = {1010, 1120, 1130, 1140};
  EXPECT_EQ(windows.pathSelected, keyed) << "the box's channels only, once each";
  EXPECT_EQ(layout.channelRows, keyed);
  EXPECT_EQ(layout.elementRows.size(), 1u);
  EXPECT_EQ(layout.forgotten, 0);
}

TEST_F(FallingBoxTest, AStepOutsideARunDoesNothingAndTheForcesClockIsTheSceneTime) {
  EXPECT_FALSE(BulletStepFrame(12));
  EXPECT_FALSE(KeyedAt(box_, 12));
  EXPECT_EQ(BulletSimulationTime(), 0.0f);
  EXPECT_EQ(BulletSimulationScale(), 1.0f);
  session_->worldScale = 2;
  float atFrame31 = -1, scale = -1;
  onFrame_ = [&](std::int32_t f) {
    if (f != 31) return;
    atFrame31 = BulletSimulationTime();
    scale = BulletSimulationScale();
  };
  ASSERT_TRUE(BulletRunCommand(nullptr));
  // 30 frames after the start at 30 fps, whatever the sub-steps.
  EXPECT_NEAR(atFrame31, 1.0f, 1e-5f);
  EXPECT_EQ(scale, 2.0f);
}

TEST_F(FallingBoxTest, AnOwnRangePlaysFromItsStartAndAStopHoldsTheLastPose) {
  session_->startFrame = 10;
  session_->endFrame = 20;
  stopAfter_ = 15;
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_FALSE(BulletSessionRunning());
  EXPECT_EQ(stepped_, 4);  // 12 to 15
  const double at15 = ValueAt(box_, 1010, 15, 1);
  EXPECT_LT(at15, ValueAt(box_, 1010, 12, 1));
  for (std::int32_t f = 12; f <= 21; ++f) EXPECT_TRUE(KeyedAt(box_, f)) << f;
  for (std::int32_t f = 16; f <= 21; ++f) EXPECT_DOUBLE_EQ(ValueAt(box_, 1010, f, 1), at15) << f;
  EXPECT_FALSE(KeyedAt(box_, 22));
}

TEST_F(FallingBoxTest, TheEndFramesStepTearsTheRunDown) {
  session_->startFrame = 10;
  session_->endFrame = 20;
  bool runningAt21 = true, runningAt20 = false;
  onFrame_ = [&](std::int32_t f) {
    if (f == 20) runningAt20 = BulletSessionRunning();
    if (f == 21) runningAt21 = BulletSessionRunning();
  };
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_TRUE(runningAt20);
  EXPECT_FALSE(runningAt21);
  EXPECT_EQ(stepped_, 10);
  EXPECT_TRUE(KeyedAt(box_, 21));
}

void WholeRangeAt(double framesPerSecond) {
  BulletCurrentSession()->wholeRange = 1;
  gProjectTime.framesPerSecond = framesPerSecond;
}

TEST_F(FallingBoxTest, RefusedRangesAndSetsShowTheirMessageAndKeyNothing) {
  struct Case {
    const char* what;
    std::function<void(SimulationRunTest&)> setUp;
    const char* message;
  } cases[] = {
      {"one frame, whole range",
       [](SimulationRunTest&) {
         BulletCurrentSession()->wholeRange = 1;
         gProjectTime.frameCount = 1;
       },
       "single frame"},
      {"no set", [](SimulationRunTest&) { BulletCurrentSession()->selectionSet = nullptr; }, "no set of elements"},
      {"own range reversed",
       [](SimulationRunTest&) {
         BulletCurrentSession()->startFrame = 20;
         BulletCurrentSession()->endFrame = 10;
       },
       "must end after"},
      // The whole range takes the stored frame count, whatever the rate.
      {"frame rate 0", [](SimulationRunTest&) { WholeRangeAt(0); }, "frame rate"},
      {"frame rate no number", [](SimulationRunTest&) { WholeRangeAt(std::nan("")); }, "frame rate"},
      {"frame rate negative", [](SimulationRunTest&) { WholeRangeAt(-25); }, "frame rate"},
      // Finite as typed, infinite in Bullet's single precision.
      {"gravity huge", [](SimulationRunTest&) { BulletCurrentSession()->gravity = -1e300; }, "too large"},
      {"gravity by scale", [](SimulationRunTest&) {
         BulletCurrentSession()->gravity = -1e20;
         BulletCurrentSession()->worldScale = 1e20;
       }, "too large"},
      {"mass scale huge", [](SimulationRunTest&) { BulletCurrentSession()->massScale = 1e300; }, "too large"},
  };
  for (const Case& c : cases) {
    const ProjectTime time = gProjectTime;
    const BulletSessionRecord session = *session_;
    feedback_.alerts.clear();
    c.setUp(*this);
    EXPECT_FALSE(BulletRunCommand(nullptr)) << c.what;
    EXPECT_FALSE(BulletSessionRunning()) << c.what;
    EXPECT_EQ(stepped_, 0) << c.what;
    ASSERT_EQ(feedback_.alerts.size(), 1u) << c.what;
    EXPECT_NE(feedback_.alerts[0].second.find(c.message), std::string::npos) << feedback_.alerts[0].second;
    EXPECT_FALSE(KeyedAt(box_, 5)) << c.what;
    gProjectTime = time;
    *session_ = session;
  }
}

TEST_F(FallingBoxTest, WithoutACurrentSessionNothingRuns) {
  BulletSessionsClear();
  EXPECT_FALSE(BulletRunCommand(nullptr));
  EXPECT_EQ(stepped_, 0);
  EXPECT_TRUE(answers_.empty());
}

// The shapes are made anew for every run; so are the keys, alike.
TEST_F(FallingBoxTest, RunsInARowGiveTheSameKeys) {
  ASSERT_TRUE(BulletRunCommand(nullptr));
  std::vector<double> first;
  for (std::int32_t f = 2; f <= 90; ++f) first.push_back(ValueAt(box_, 1010, f, 1));
  for (int run = 1; run < 6; ++run) {
    Place(box_, 0, 10, 0);
    Undo_PerformStep();
    ASSERT_TRUE(BulletRunCommand(nullptr));
    for (std::int32_t f = 2; f <= 90; ++f)
      ASSERT_DOUBLE_EQ(ValueAt(box_, 1010, f, 1), first[std::size_t(f - 2)]) << "run " << run << " frame " << f;
  }
}

// The members' checks: what the dialog lists, and whether the run goes on.
class MemberChecksTest : public SimulationRunTest {};

TEST_F(MemberChecksTest, AnUnlockedStaticMemberStopsTheRunUntilItIsLocked) {
  GroupElement* floor = Box(kRigidBodyStatic, 0, -0.5, 0, 20, 1, 20);
  Element_SetName(floor, FWDynamicString("floor"));
  Element_SetFlagBit2(floor, false);
  GroupElement* box = Box(kRigidBodyDynamic, 0, 10, 0);
  EXPECT_FALSE(BulletRunCommand(nullptr));
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].kind, kBadUnlockedStatic);
  EXPECT_EQ(answers_[0].names, std::vector<std::string>{"floor"});
  EXPECT_FALSE(KeyedAt(box, 5));
  Element_SetFlagBit2(floor, true);
  EXPECT_TRUE(BulletRunCommand(nullptr));
  EXPECT_TRUE(KeyedAt(box, 5));
}

TEST_F(MemberChecksTest, ALockedRotationChannelIsUnlockedOnOKWithUndoAndCancelStops) {
  Box(kRigidBodyStatic, 0, -0.5, 0, 20, 1, 20);
  GroupElement* box = Box(kRigidBodyDynamic, 0, 10, 0);
  Element_SetName(box, FWDynamicString("crate"));
  Channel* rotation = Channel_FindById(Element_GetChannels(box), 1130);
  rotation->flags |= ChannelLockedBit;

  answerOK_ = false;
  EXPECT_FALSE(BulletRunCommand(nullptr));
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].kind, kBadLockedDynamic);
  EXPECT_EQ(answers_[0].names, std::vector<std::string>{"crate"});
  EXPECT_TRUE(rotation->flags & ChannelLockedBit);
  EXPECT_FALSE(KeyedAt(box, 5));

  answerOK_ = true;
  EXPECT_TRUE(BulletRunCommand(nullptr));
  EXPECT_FALSE(rotation->flags & ChannelLockedBit);
  EXPECT_TRUE(KeyedAt(box, 5));
  Undo_PerformStep();  // the run's keys
  EXPECT_FALSE(KeyedAt(box, 5));
  Undo_PerformStep();  // the unlock
  EXPECT_TRUE(rotation->flags & ChannelLockedBit);
}

// Placed or weighed by no number, a body would spread NaN through the
// world: it is named among the unusable members and the others fall.
TEST_F(MemberChecksTest, BodiesPlacedOrWeighedByNoNumberAreNamedAndTheOthersStillFall) {
  Box(kRigidBodyStatic, 0, -0.5, 0, 20, 1, 20);
  GroupElement* box = Box(kRigidBodyDynamic, 0, 10, 0);
  GroupElement* lost = Box(kRigidBodyDynamic, std::nan(""), 3, 0);
  Element_SetName(lost, FWDynamicString("lost"));
  GroupElement* heavy = Box(kRigidBodyDynamic, 0, 3, 0);
  Element_SetName(heavy, FWDynamicString("heavy"));
  RigidBodyPropertiesOf(heavy)->density = std::nanf("");
  // Friction, damping and restitution reach Bullet as floats.
  struct Material {
    const char* name;
    double friction, damping;
    float restitution;
  } materials[] = {{"rough", std::nan(""), 0, 0}, {"damped", 0.5, 1e300, 0}, {"bouncy", 0.5, 0, INFINITY}};
  for (const Material& m : materials) {
    GroupElement* g = Box(kRigidBodyDynamic, 0, 3 + 2 * double(&m - materials), 4);
    Element_SetName(g, FWDynamicString(m.name));
    RigidBodyProperties* p = RigidBodyPropertiesOf(g);
    p->friction = m.friction;
    p->damping = m.damping;
    p->restitution = m.restitution;
  }
  ASSERT_TRUE(BulletRunCommand(nullptr));
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].kind, kBadMember);
  std::vector<std::string> names = answers_[0].names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bouncy", "damped", "heavy", "lost", "rough"}));
  const double y = ValueAt(box, 1010, 20, 1);
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_LT(y, 9.0);
}

TEST_F(MemberChecksTest, AGroupWithoutAModelIsNamedAndTheOthersStillFall) {
  Box(kRigidBodyStatic, 0, -0.5, 0, 20, 1, 20);
  GroupElement* box = Box(kRigidBodyDynamic, 0, 10, 0);
  EmptyGroup("nothing");
  ASSERT_TRUE(BulletRunCommand(nullptr));
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].kind, kBadMember);
  EXPECT_EQ(answers_[0].names, std::vector<std::string>{"nothing"});
  EXPECT_LT(ValueAt(box, 1010, 20, 1), 9.0);
}

TEST_F(MemberChecksTest, HiddenMembersMakeNoBody) {
  GroupElement* shown = Box(kRigidBodyDynamic, 0, 10, 0);
  GroupElement* hidden = Box(kRigidBodyDynamic, 5, 10, 0);
  Element_SetVisible(hidden, false);
  bool shownInSession = false, hiddenInSession = true;
  int objects = -1;
  onFrame_ = [&](std::int32_t f) {
    if (f != 2) return;
    shownInSession = BulletSessionHasElement(shown);
    hiddenInSession = BulletSessionHasElement(hidden);
    objects = BulletSimulationWorld()->getNumCollisionObjects();
  };
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_TRUE(shownInSession);
  EXPECT_FALSE(hiddenInSession);
  EXPECT_EQ(objects, 1);
  EXPECT_TRUE(KeyedAt(shown, 5));
  EXPECT_FALSE(KeyedAt(hidden, 5));
  EXPECT_FALSE(BulletSessionHasElement(shown)) << "the session's elements are forgotten after the run";
}

// What the bodies are made of.
class RunBodiesTest : public SimulationRunTest {
 protected:
  // Counts taken at the first simulated frame.
  void Inspect(std::function<void()> look) {
    onFrame_ = [look](std::int32_t f) {
      if (f == 2) look();
    };
  }
};

// Boxes of one model share its parts instead: these differ in length.
TEST_F(RunBodiesTest, TenStaticBoxesWithEqualSettingsBecomeOneBody) {
  for (int i = 0; i < 10; ++i) Box(kRigidBodyStatic, 3.0 * i, 0, 0, 1 + 0.1 * i);
  GroupElement* box = Box(kRigidBodyDynamic, 0, 10, 0);
  int objects = 0;
  Inspect([&] { objects = BulletSimulationWorld()->getNumCollisionObjects(); });
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_EQ(objects, 2);
  // The merged floor still holds the box up.
  EXPECT_NEAR(ValueAt(box, 1010, 90, 1), 1.0, 0.05);
}

TEST_F(RunBodiesTest, StaticBoxesWithOtherFrictionStayApart) {
  for (int i = 0; i < 3; ++i) Box(kRigidBodyStatic, 3.0 * i, 0, 0, 1 + 0.1 * i);
  properties_[1]->friction = 0.9;
  int objects = 0;
  Inspect([&] { objects = BulletSimulationWorld()->getNumCollisionObjects(); });
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_EQ(objects, 2);
}

TEST_F(RunBodiesTest, SameModelsShareAShapeOnlyAtTheSameMargin) {
  GroupElement* a = Box(kRigidBodyDynamic, 0, 10, 0);
  GroupElement* b = Box(kRigidBodyDynamic, 3, 10, 0);
  GroupElement* c = Box(kRigidBodyDynamic, 6, 10, 0);
  properties_[2]->margin = 0.05;
  const btCollisionShape *sa = nullptr, *sb = nullptr, *sc = nullptr;
  Inspect([&] {
    sa = RigidBodyOf(a)->getCollisionShape();
    sb = RigidBodyOf(b)->getCollisionShape();
    sc = RigidBodyOf(c)->getCollisionShape();
  });
  ASSERT_TRUE(BulletRunCommand(nullptr));
  ASSERT_NE(sa, nullptr);
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
}

TEST_F(RunBodiesTest, TheSessionsMassScaleAndKinematicBodies) {
  GroupElement* heavy = Box(kRigidBodyDynamic, 0, 10, 0);
  properties_[0]->density = 2;
  GroupElement* moved = Box(kRigidBodyKinematic, 5, 0, 0);
  session_->massScale = 0.5;
  float mass = 0, kinematicInverse = -1;
  int kinematicState = 0;
  bool kinematicFlag = false;
  Inspect([&] {
    mass = 1 / RigidBodyOf(heavy)->getInvMass();
    btRigidBody* k = RigidBodyOf(moved);
    kinematicInverse = k->getInvMass();
    kinematicState = k->getActivationState();
    kinematicFlag = k->isKinematicObject();
  });
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_NEAR(mass, 1.0f, 0.02f);  // 2 x the unit box's volume x 0.5
  EXPECT_EQ(kinematicInverse, 0.0f);
  EXPECT_EQ(kinematicState, DISABLE_DEACTIVATION);
  EXPECT_TRUE(kinematicFlag);
  EXPECT_FALSE(KeyedAt(moved, 5)) << "the animation moves a kinematic body";
}

// Each hull's margin lies outside its points: with the default 0.02 the
// boxes would stand 0.04 apart.
TEST_F(RunBodiesTest, AStackOfFiveComesToRestInPlaceAsleepAndAlikeInEveryRun) {
  Box(kRigidBodyStatic, 0, -0.5, 0, 20, 1, 20);
  std::vector<GroupElement*> stack;
  for (int i = 0; i < 5; ++i) stack.push_back(Box(kRigidBodyDynamic, 0, 0.5 + i, 0));
  for (auto& p : properties_) p->margin = 0.001;
  std::vector<int> states;
  onFrame_ = [&](std::int32_t f) {
    if (f != 89) return;
    for (GroupElement* g : stack) states.push_back(RigidBodyOf(g)->getActivationState());
  };
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_EQ(states, std::vector<int>(5, ISLAND_SLEEPING));
  std::vector<double> first;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(ValueAt(stack[std::size_t(i)], 1010, 90, 1), 0.5 + i, 0.05) << i;
    EXPECT_LT(std::hypot(ValueAt(stack[std::size_t(i)], 1010, 90, 0), ValueAt(stack[std::size_t(i)], 1010, 90, 2)),
              0.05)
        << i;
    for (std::int32_t f = 2; f <= 90; ++f)
      for (int c = 0; c < 3; ++c) first.push_back(ValueAt(stack[std::size_t(i)], 1010, f, c));
  }
  Undo_PerformStep();
  for (int i = 0; i < 5; ++i) Place(stack[std::size_t(i)], 0, 0.5 + i, 0);
  onFrame_ = nullptr;
  ASSERT_TRUE(BulletRunCommand(nullptr));
  std::size_t n = 0;
  for (int i = 0; i < 5; ++i)
    for (std::int32_t f = 2; f <= 90; ++f)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(ValueAt(stack[std::size_t(i)], 1010, f, c), first[n++]) << i << " " << f;
}

// A static slab turned about x so that, by the scene's own matrix, its top
// faces partly towards +z: a box dropped on it slides down towards +z.  A
// mirror that went wrong between the scene and Bullet sends it to -z.
TEST_F(RunBodiesTest, ABoxSlidesDownARampTowardsTheSideItsTopFaces) {
  GroupElement* ramp = Box(kRigidBodyStatic, 0, 0, 0, 20, 1, 20);
  const double tilt = 30;
  Element_SetOptionBlock(ramp, 1 | 3 << 4);  // the rotation in its three angle channels
  Element_SetRotationMode(ramp, Atlas::kRotateZXY);
  Channel* turn = Channel_FindById(Element_GetChannels(ramp), 1120);
  Channel_SetKeyAtFrame(turn, 1, 4, &tilt);
  Channel_StoreCurrent(turn, 4, &tilt);
  Pose(ramp);
  Atlas::Matrix4 m;
  Element_GetWorldMatrix(ramp, &m);
  const double up[3] = {m.m[1][0], m.m[1][1], m.m[1][2]};  // the slab's own +y in the scene
  ASSERT_GT(up[1], 0.8);
  const double side = up[2] > 0 ? 1 : -1;
  ASSERT_GT(std::abs(up[2]), 0.3);
  GroupElement* box = Box(kRigidBodyDynamic, 0, 3, 0);
  for (auto& p : properties_) p->friction = 0.1;
  ASSERT_TRUE(BulletRunCommand(nullptr));
  const double along = side * ValueAt(box, 1010, 90, 2);
  EXPECT_GT(along, 1.0) << "down the slope the top faces";
  EXPECT_LT(std::abs(ValueAt(box, 1010, 90, 0)), 0.1 * along) << "hardly across it";
}

}  // namespace

namespace {

TEST_F(FallingBoxTest, TheCancelKeyWhileReadingOrSavingEndsTheRunWithoutKeysOrAStep) {
  // Polls 1 and 2 while the floor and the box are read, 3 while the box's
  // keys are saved for undo.
  for (int poll : {1, 2, 3}) {
    scene_test::CancelAfter cancel(poll);
    BusyCursor::Install(&cancel);
    const std::int32_t depth = Undo_Depth();
    EXPECT_FALSE(BulletRunCommand(nullptr)) << poll;
    BusyCursor::Install(nullptr);
    EXPECT_FALSE(BulletSessionRunning()) << poll;
    EXPECT_EQ(stepped_, 0) << poll;
    EXPECT_FALSE(KeyedAt(box_, 5)) << poll;
    EXPECT_EQ(Undo_Depth(), depth) << poll;
    EXPECT_EQ(feedback_.statusDepth, 0) << poll;
    EXPECT_EQ(feedback_.phaseDepth, 0) << poll;
  }
  EXPECT_TRUE(BulletRunCommand(nullptr));
  EXPECT_TRUE(KeyedAt(box_, 5));
}

}  // namespace
