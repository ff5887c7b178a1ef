// Members a run cannot simulate as they are: a position a constraint
// drives, and damaged or vanished members among good ones.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "animator/dynamics/tests/simulation_run_fixture.h"
#include "animator/scene/constraint_drive_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"

namespace {

using dynamics_test::SimulationRunTest;
using ::testing::Return;

// A constraint engine that drives the position channel only.
class PositionDrives : public ConstraintDriveServices {
 public:
  bool DrivesChannel(ConstraintEngine*, std::int32_t id) override { return id == 1010; }
  bool ConstraintChannelsMatch(std::int32_t, ConstraintEngine*, std::span<const std::int32_t>) override { return true; }
  std::uint8_t IKHandleFollowOption(Element*) override { return 0; }
  int ForceSetTransform(Element*, const double*, const double*, const double*) override { return 0; }
  int IKHandleSnapToTarget(Element*, const double*, const double*, const double*) override { return 0; }
  void IKHandleGoalPosition(Element*, double out[3]) override { out[0] = out[1] = out[2] = 0; }
  void ElementReadPositionChannels(Element*, double out[3]) override { out[0] = out[1] = out[2] = 0; }
};

class RunInputsTest : public SimulationRunTest {
 protected:
  void SetUp() override {
    SimulationRunTest::SetUp();
    Box(kRigidBodyStatic, 0, -0.5, 0, 20, 1, 20);
    box_ = Box(kRigidBodyDynamic, 0, 10, 0);
  }
  void TearDown() override {
    ConstraintDrives::Install(nullptr);
    for (GroupElement* g : groups_) Element_SetLinkedObject(g, nullptr);
    SimulationRunTest::TearDown();
  }
  // The box has fallen as far as free fall takes it in two thirds of a
  // second: 10 - g/2 (20/30)^2.
  void ExpectBoxFell() {
    const double t = 20.0 / 30;
    EXPECT_NEAR(ValueAt(box_, 1010, 21, 1), 10 - 0.5 * 9.81 * t * t, 0.02);
  }
  GroupElement* box_ = nullptr;
};

// A constraint drives the position and locks its channel: the run would
// fight it, so it stops and names the element; unlocking is no fix.
TEST_F(RunInputsTest, APositionDrivenByAConstraintStopsTheRunWithItsName) {
  Element_SetName(box_, FWDynamicString("driven"));
  Atlas::ObjectNode constraint;
  Element_SetLinkedObject(box_, &constraint);
  ON_CALL(rigging_, GetConstraintEngineOf(&constraint))
      .WillByDefault(Return(reinterpret_cast<ConstraintEngine*>(&constraint)));
  PositionDrives drives;
  ConstraintDrives::Install(&drives);
  Channel* position = Channel_FindById(Element_GetChannels(box_), 1010);
  position->flags |= ChannelLockedBit;

  const std::int32_t depth = Undo_Depth();
  EXPECT_FALSE(BulletRunCommand(nullptr));
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].kind, kBadControlledDynamic);
  EXPECT_EQ(answers_[0].names, std::vector<std::string>{"driven"});
  EXPECT_EQ(stepped_, 0);
  EXPECT_TRUE(position->flags & ChannelLockedBit) << "nothing unlocked";
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_FALSE(KeyedAt(box_, 5));
}

// Each damaged member is named once in the bad-element list and left out;
// the good box still falls freely.
TEST_F(RunInputsTest, DamagedMembersAreNamedAndTheOthersStillFall) {
  struct Case {
    const char* what;
    std::function<GroupElement*()> make;
    bool named;
  } cases[] = {
      // All its points at one place: no hull can be made of it.
      {"a mesh of zero area", [this] { return Box(kRigidBodyDynamic, 4, 3, 0, 0, 0, 0); }, true},
      // A body's mass is never below the least mass: it falls like the others.
      {"a density of 0",
       [this] {
         GroupElement* g = Box(kRigidBodyDynamic, 4, 10, 0);
         RigidBodyPropertiesOf(g)->density = 0;
         return g;
       },
       false},
      // The session's factor turns every dynamic mass into 0, which Bullet
      // would take for a static body that never moves.
      {"a mass scale of 0",
       [this] {
         session_->massScale = 0;
         return box_;
       },
       true},
      {"a negative mass scale",
       [this] {
         session_->massScale = -2;
         return box_;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answers_.clear();
    const BulletSessionRecord session = *session_;
    Place(box_, 0, 10, 0);  // a run starts from the current pose
    GroupElement* odd = c.make();
    Element_SetName(odd, FWDynamicString("odd"));
    const std::int32_t depth = Undo_Depth();
    ASSERT_TRUE(BulletRunCommand(nullptr));
    if (c.named) {
      ASSERT_EQ(answers_.size(), 1u);
      EXPECT_EQ(answers_[0].kind, kBadMember);
      EXPECT_EQ(answers_[0].names, std::vector<std::string>{"odd"});
      EXPECT_FALSE(KeyedAt(odd, 5));
    } else {
      EXPECT_TRUE(answers_.empty());
      EXPECT_NEAR(ValueAt(odd, 1010, 21, 1), ValueAt(box_, 1010, 21, 1), 1e-3);
    }
    if (odd != box_) ExpectBoxFell();
    // Back to the scene before the case.
    while (Undo_Depth() > depth) Undo_PerformStep();
    *session_ = session;
    Element_SetName(box_, FWDynamicString(""));
    if (odd != box_) SelectionSet_RemoveEntryAt(set(), SelectionSet_IndexOf(set(), odd));
  }
}

// The set loses a member that is removed from the scene: the run names no
// one and simulates what is left.
TEST_F(RunInputsTest, AMemberRemovedFromTheSceneLeavesTheOthersToRun) {
  GroupElement* gone = Box(kRigidBodyDynamic, 4, 10, 0);
  groups_.erase(std::find(groups_.begin(), groups_.end(), gone));
  gone->mesh = nullptr;
  gone->rigidBody = nullptr;
  ASSERT_TRUE(Element_RemoveFromScene(gone, true));
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_TRUE(answers_.empty());
  ExpectBoxFell();
}

}  // namespace
