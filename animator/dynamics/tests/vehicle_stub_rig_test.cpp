// The rig asked of a real vehicle plug-in (the kit's stub, loaded through
// the plug-in host): 'INFO', then 'GENM' with the request in the second
// block, its reply read into the rig and bound to the vehicle's children;
// damaged replies refuse the rig.
#include <btBulletDynamicsCommon.h>
#include <dlfcn.h>

#include "animator/dynamics/tests/vehicle_test_support.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/scene/group_element.h"
#include "base/files/fs_locator.h"

namespace {

// The stub's replies (its VehicleStub_SetReply).
enum StubReply : std::int32_t { kGoodRig = 0, kShortWheel = 1, kUnknownTag = 2, kBodyPastEnd = 3 };

class VehicleStubRigTest : public vehicle_test::VehicleSceneTest {
 protected:
  void TearDown() override {
    for (Element* e : vehicles_) Element_SetPlugInInstance(e, nullptr);
    PlugInFreeAll();
    PlugInUnloadAll();
    VehicleSceneTest::TearDown();
  }
  // A group at the origin with the control channels and a stub instance.
  Element* Vehicle() {
    Element* e = GroupAt(0, 0, 0);
    Controls(e, {"Force", "Brake", "Speed Max", "Steering"});
    const Atlas::FS_Locator location(VEHICLE_STUB_PLUGIN);
    const std::int32_t library = PlugInLibraryFor(kPlugInKindModel, location);
    EXPECT_NE(library, 0);
    PlugInInstance* instance = PlugInInstanceNew(kPlugInKindModel, location, library, PlugInHostCallbackModel, e,
                                                 kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance);
    Element_SetPlugInInstance(e, instance);
    vehicles_.push_back(e);
    return e;
  }
  // Which reply the stub gives next; the library is the host's own load.
  static void StubReplies(std::int32_t reply) {
    void* library = dlopen(VEHICLE_STUB_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "the host loads the stub first";
    auto set = reinterpret_cast<void (*)(std::int32_t)>(dlsym(library, "VehicleStub_SetReply"));
    ASSERT_NE(set, nullptr);
    set(reply);
    dlclose(library);
  }

  std::vector<Element*> vehicles_;
};

TEST_F(VehicleStubRigTest, TheStubsRigIsReadAndBindsChildZeroAsChassisAndTheNextFourAsWheels) {
  Element* vehicle = Vehicle();
  StubReplies(kGoodRig);
  SimVehicle record;
  VehicleRecordInit(record, vehicle);
  ASSERT_EQ(VehicleQueryRig(record), kVehicleRigOk);
  EXPECT_TRUE(record.parametersRead);
  EXPECT_EQ(record.parameters.layout, 1);
  EXPECT_EQ(record.parameters.driveMode, 1);
  EXPECT_EQ(record.parameters.drivenCount, 2);
  EXPECT_FLOAT_EQ(record.parameters.stiffness, 20);
  EXPECT_FLOAT_EQ(record.parameters.frictionSlip, 1000);
  EXPECT_EQ(record.body.chassisIndex, 0);
  EXPECT_FLOAT_EQ(record.body.box[0], -1);
  EXPECT_FLOAT_EQ(record.body.box[5], 2);
  ASSERT_EQ(record.rigWheels.size(), 4u);
  for (const VehicleRigWheel& w : record.rigWheels) {
    EXPECT_FLOAT_EQ(w.radius, 0.4f);
    EXPECT_FLOAT_EQ(w.second, 0.3f);
    EXPECT_EQ(w.axle, 0);
  }

  const std::vector<Element*> children = {GroupAt(0, 0, 0), GroupAt(-2, 0, 1), GroupAt(-2, 0, -1), GroupAt(2, 0, 1),
                                          GroupAt(2, 0, -1)};
  ASSERT_TRUE(VehicleMatchWheels(record, children, nullptr));
  EXPECT_EQ(record.chassisElement, children[0]);
  ASSERT_EQ(record.wheels.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(record.wheels[i].element, children[i + 1]) << i;
}

// Each block is checked against its own size and the reply's end before it
// is read: a damaged reply is the exchange's failure, and no wheel of it
// is kept.
TEST_F(VehicleStubRigTest, ADamagedReplyFailsTheExchange) {
  Element* vehicle = Vehicle();
  const struct {
    std::int32_t reply;
    const char* what;
  } cases[] = {{kShortWheel, "a wheel four bytes short"},
               {kUnknownTag, "an unknown tag"},
               {kBodyPastEnd, "a body whose size runs past the reply"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StubReplies(c.reply);
    SimVehicle record;
    VehicleRecordInit(record, vehicle);
    EXPECT_EQ(VehicleQueryRig(record), kVehicleExchangeFailed);
  }
  // The same instance answers well again once the stub does.
  StubReplies(kGoodRig);
  SimVehicle record;
  VehicleRecordInit(record, vehicle);
  EXPECT_EQ(VehicleQueryRig(record), kVehicleRigOk);
  EXPECT_EQ(record.rigWheels.size(), 4u);
}

}  // namespace
