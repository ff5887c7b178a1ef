// A four-wheeled rig driven on flat ground in a simulation world: it stays
// level, its wheels turn by the distance over their radius, the brake stops
// it, and the steering keys the run writes are in its undo step.
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/simulation/simulation_world.h"
#include "animator/dynamics/tests/vehicle_test_support.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/dynamics/vehicles/vehicle_drive.h"
#include "animator/dynamics/vehicles/vehicle_world.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"

namespace {

constexpr float kRadius = 0.4f;

class VehicleDriveTest : public vehicle_test::VehicleSceneTest {
 protected:
  void SetUp() override {
    VehicleSceneTest::SetUp();
    world_ = std::make_unique<SimulationWorld>(btVector3(0, -9.81f, 0));
    auto* ground = new btBoxShape(btVector3(500, 1, 500));
    world_->OwnShape(ground);
    world_->World().addRigidBody(new btRigidBody(
        0, new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0))), ground));
    properties_.kind = kRigidBodyDynamic;
    properties_.density = 100;
    vehicle_ = GroupAt(0, 1, 0);
    chassis_ = GroupAt(0, 1, 0);
    static_cast<GroupElement*>(chassis_)->rigidBody = &properties_;
    for (double x : {-1.5, 1.5})
      for (double z : {-1.0, 1.0}) wheels_.push_back(GroupAt(x, 0.4, z));
    Controls();
  }
  void TearDown() override {
    record_.reset();
    world_.reset();
    static_cast<GroupElement*>(chassis_)->rigidBody = nullptr;
    VehicleSceneTest::TearDown();
  }
  void Controls() {
    VehicleSceneTest::Controls(vehicle_, {"Force", "Brake", "Speed Max", "Steering"});
    Set(3050, 100);  // speed limit
  }
  void Set(std::int32_t id, double v) { WithValue(Channel_FindById(Element_GetChannels(vehicle_), id), v); }
  // The rig as the plug-in would report it, bound, built, prepared and in the world.
  // The rig as the plug-in would report it with this body box, bound.
  void Bind(const float (&box)[6]) {
    record_ = std::make_unique<SimVehicle>();
    SimVehicle& r = *record_;
    VehicleRecordInit(r, vehicle_);
    ASSERT_TRUE(VehicleFindChannels(r));
    r.parameters = {1, 0, 3, 0, 20, 2.3f, 4.4f, 1000};
    r.body.chassisIndex = 0;
    std::copy(box, box + 6, r.body.box);
    r.rigWheels.assign(4, VehicleRigWheel{kRadius, 0.3f, 1, {}});
    std::vector<Element*> children = {chassis_};
    children.insert(children.end(), wheels_.begin(), wheels_.end());
    ASSERT_TRUE(VehicleMatchWheels(r, children, nullptr));
  }
  void Build() {
    Bind({-1.8f, -0.2f, -0.9f, 1.8f, 0.2f, 0.9f});
    SimVehicle& r = *record_;
    ASSERT_TRUE(VehicleBuildChassis(r));
    // Prepared before it enters the world: the vehicle takes its tuning and axes then.
    VehiclePrepare(r);
    BulletSessionRecord session;
    ASSERT_TRUE(VehicleAddToWorld(*world_, session, links_, r));
  }
  void Drive(int from, int frames) {
    for (int f = from; f < from + frames; ++f) {
      VehicleApplyControls(*record_, f);
      world_->World().stepSimulation(1.0f / 30, 10, 1.0f / 300);
    }
  }
  btVector3 ChassisAt() const { return record_->chassis->body->getWorldTransform().getOrigin(); }

  std::unique_ptr<SimulationWorld> world_;
  std::unique_ptr<SimVehicle> record_;
  BodyLinks links_;
  RigidBodyProperties properties_;
  Element* vehicle_ = nullptr;
  Element* chassis_ = nullptr;
  std::vector<Element*> wheels_;
};

TEST_F(VehicleDriveTest, TheVehicleDrivesLevelItsWheelsTurnWithTheDistanceAndTheBrakeStopsIt) {
  Build();
  SimVehicle& r = *record_;
  EXPECT_EQ(r.forwardIndex, 0);
  EXPECT_FALSE(r.reverse);
  Drive(1, 60);  // settle on the suspension
  const btVector3 up = r.chassis->body->getWorldTransform().getBasis().getColumn(1);
  EXPECT_GT(up.dot(btVector3(0, 1, 0)), std::cos(1.0f * SIMD_PI / 180)) << "sits level within a degree";
  const btVector3 start = ChassisAt();
  float turned[4];
  for (int i = 0; i < 4; ++i) turned[i] = r.vehicle->getWheelInfo(i).m_rotation;
  Set(3030, 0.5);
  Drive(61, 60);
  const btVector3 end = ChassisAt();
  const float distance = (end - start).length();
  ASSERT_GT(distance, 1.0f);
  EXPECT_GT(end.x(), start.x()) << "forward is +x for layout 1";
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(std::fabs(r.vehicle->getWheelInfo(i).m_rotation - turned[i]), distance / kRadius,
                0.02 * distance / kRadius)
        << "wheel " << i;
  Set(3030, 0);
  Set(3040, 50);
  Drive(121, 90);
  // Stopped along the ground; the suspension still bobs on the large ground box.
  btVector3 v = r.chassis->body->getLinearVelocity();
  v.setY(0);
  EXPECT_LT(v.length(), 0.05f);
  EXPECT_LT((ChassisAt() - end).length(), 1.0f) << "within a short way";
}

// A box turned inside out would weigh less than nothing, and Bullet's
// chassis would fly off: the chassis is not built, and the run stops.
TEST_F(VehicleDriveTest, AnInsideOutBodyBoxBuildsNoChassis) {
  Bind({1.8f, 0.2f, 0.9f, -1.8f, -0.2f, -0.9f});
  EXPECT_FALSE(VehicleBuildChassis(*record_));
  Bind({-1.8f, 0.2f, -0.9f, 1.8f, -0.2f, 0.9f});
  EXPECT_FALSE(VehicleBuildChassis(*record_));
}

// The run writes steering keys: undoing its step takes them away too.
TEST_F(VehicleDriveTest, UndoAfterARunRemovesTheSteeringKeys) {
  Build();
  Channel* steering = record_->controls.at(kVehicleSteering);
  const std::int32_t before = Channel_MainKeyCount(steering);
  UndoServices* undo = Undo::Get();
  ASSERT_NE(undo, nullptr);
  undo->Undo_BeginStep();
  VehicleRecordSteeringUndo(*record_);
  undo->Undo_EndStep();
  const double angle = 12;
  for (int f = 1; f <= 3; ++f) Channel_SetKeyAtFrame(steering, f, ValueTypeDouble, &angle);
  ASSERT_GT(Channel_MainKeyCount(steering), before);
  Undo_PerformStep();
  EXPECT_EQ(Channel_MainKeyCount(steering), before);
}

}  // namespace
