// A car in the running program: a chassis box and four wheel boxes
// imported and linked under a group of the vehicle plug-in, its layout
// found and its pivots set by the settings dialog's Update at frame 0, then
// a simulation run from a view's Play button drives it forward under
// "Control/Force" and stops it under "Control/Brake".
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dynamics/sessions/bullet_session_commands.h"
#include "animator/dynamics/sessions/bullet_session_dialogs.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_simulation.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/groups/model_plugin_creation.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/linking.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/world_placement.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/views/tw_window_view.h"
#include "framework/controls/static_text.h"
#include "framework/dialogs.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/view_manager.h"
#include "simulation_road.h"
#include "started_program.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kLastFrame = 120;
constexpr std::int16_t kUpdateItem = 36;

// The plug-in's boxes while they are open: its settings dialog gets Update,
// then OK; any other box is read and answered OK.
class AnswerVehicleDialogs : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = dynamic_cast<FWModalDialog*>(FWGetModalStack().topmost);
    if (!dialog) return;
    FWViewMngr& views = dialog->ViewMngr();
    if (views.FindViewById(kUpdateItem) && views.FindViewById(27)) {
      if (!updated) {
        updated = true;
        dialog->DoControl(views.FindViewById(kUpdateItem));
        return;  // a box the update opens comes first
      }
      dialog->DoControl(views.FindViewById(1));
      return;
    }
    std::string text;
    for (std::int16_t id = 2; id <= 6; ++id)
      if (auto* t = dynamic_cast<StaticText*>(views.FindViewById(id))) text += t->GetLabelText().CString();
    boxes.push_back(text);
    if (FWView* ok = views.FindViewById(1)) dialog->DoControl(ok);
  }
  bool updated = false;
  std::vector<std::string> boxes;
};

class Naming : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t) override {
    name = "Drive";
    return true;
  }
};

class VehicleRoad : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    for (const char* file : {"Vehicle.plm", "Vehicle.rsc"})
      fs::copy_file(fs::path(VEHICLE_MODULE_DIR) / file, sockets_ / file);
    ASSERT_TRUE(Start()->Started());
    files_.next = (scratch_ / "car.prj").string();
    Menu(1);
    ASSERT_TRUE(Project_State().open);
    AskForNameDialogs::Install(&naming_);
    // The views' playback stands in: each frame of the range through the
    // program's own time update and so its frame hook.
    BulletSetPlayback([](TWWindowView*, bool) {
      for (std::int32_t f = gProjectTime.rangeFirst; f <= gProjectTime.rangeLast; ++f) {
        gProjectTime.currentFrame = f;
        gProjectTime.currentTime = Time_FrameToTime(f);
        App_UpdateSceneToCurrentTime();
      }
    });
  }
  void TearDown() override {
    FWIdleTimer::Stop(&answer_);
    BulletSetPlayback(nullptr);
    AskForNameDialogs::Install(nullptr);
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    StartedProgram::TearDown();
  }
  Element* Import(const std::string& name, float x, float y, float z) {
    Element* e = simulation_road::ImportBox(scratch_ / (name + ".fact"), {x, y, z});
    if (e) Element_SetName(e, FWDynamicString(name.c_str()));
    return e;
  }
  static void Place(Element* e, double x, double y, double z) { simulation_road::PlaceAt(e, x, y, z); }
  static void PositionAt(Element* e, std::int32_t frame, double out[3]) { simulation_road::PositionAt(e, frame, out); }
  static void Key(Channel* c, std::int32_t frame, double v) { Channel_SetKeyAtFrame(c, frame, ValueTypeDouble, &v); }

  // A static floor whose top is at 0, a 3.6 x 0.4 x 1.8 chassis and four
  // wheels of radius 0.4 on axles along z, all linked under the vehicle.
  void BuildCar() {
    floor_ = Import("floor", 60, 2, 60);
    ASSERT_NE(floor_, nullptr);
    Place(floor_, 0, -1, 0);
    RigidBodyPropertiesOf(floor_)->kind = kRigidBodyStatic;
    chassis_ = Import("Chassis", 3.6f, 0.4f, 1.8f);
    ASSERT_NE(chassis_, nullptr);
    EXPECT_TRUE(Element_FlagBit29(chassis_)) << "an imported group is active";
    Place(chassis_, 0, 1, 0);
    RigidBodyPropertiesOf(chassis_)->kind = kRigidBodyDynamic;
    int n = 0;
    for (double x : {-1.5, 1.5})
      for (double z : {-1.0, 1.0}) {
        Element* wheel = Import("Wheel " + std::to_string(++n), 0.8f, 0.8f, 0.3f);
        ASSERT_NE(wheel, nullptr);
        Place(wheel, x, 0.4, z);
        wheels_.push_back(wheel);
      }
    PlugInGallery* models = PlugInGetGallery(PlugInGalleryId::kModel);
    ASSERT_NE(models, nullptr);
    const std::int32_t index = models->IndexOfName(FWStr<255>("Vehicle.plm"));
    ASSERT_GT(index, 0);
    FWIdleTimer::Start(&answer_, 10);
    vehicle_ = CreateModelPlugInGroup(index);
    ASSERT_NE(vehicle_, nullptr);
    Element_AddToScene(vehicle_);
    // The first opening only explains, in a box.
    ASSERT_EQ(answer_.boxes.size(), 1u);
    EXPECT_NE(answer_.boxes[0].find("link child"), std::string::npos) << answer_.boxes[0];
    answer_.boxes.clear();
    std::vector<Element*> parts = {chassis_};
    parts.insert(parts.end(), wheels_.begin(), wheels_.end());
    ASSERT_TRUE(Element_LinkElementsTo(vehicle_, parts));
  }
  // The control channels the plug-in declared, by their paths.
  Channel* Control(const char* path) {
    SimVehicle record;
    VehicleRecordInit(record, vehicle_);
    if (!VehicleFindChannels(record)) return nullptr;
    return record.controls.at(path);
  }
  void StartSession() { ASSERT_NE(simulation_road::NewSessionOf({floor_, vehicle_}, kLastFrame), nullptr); }
  static void Run() { simulation_road::PressPlay(); }

  AnswerVehicleDialogs answer_;
  Naming naming_;
  Element* floor_ = nullptr;
  Element* chassis_ = nullptr;
  Element* vehicle_ = nullptr;
  std::vector<Element*> wheels_;
};

TEST_F(VehicleRoad, UpdateAtFrameZeroSetsThePivotsAndTheRunDrivesTheCar) {
  BuildCar();
  ASSERT_NE(vehicle_, nullptr);
  EditModelPlugInSettings(vehicle_);
  FWIdleTimer::Stop(&answer_);
  // The fresh record's layout is not the scene's, which the dialog says
  // before its Update.
  ASSERT_EQ(answer_.boxes.size(), 1u);
  EXPECT_NE(answer_.boxes[0].find("does not match"), std::string::npos) << answer_.boxes[0];
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(answer_.updated);
  // Each wheel's pivot is on its box centre, the vehicle's on the chassis
  // centre, both in world space where the parts stand.
  for (Element* wheel : wheels_) {
    double at[3];
    Element_ReferencePoint(wheel, &at[0], &at[1], &at[2], 3);
    double centre[3];
    Element_ReferencePoint(wheel, &centre[0], &centre[1], &centre[2], 1);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(at[a], centre[a], 1e-4) << a;
  }
  double pivot[3];
  Element_ReferencePoint(vehicle_, &pivot[0], &pivot[1], &pivot[2], 3);
  EXPECT_NEAR(pivot[0], 0, 1e-4);
  EXPECT_NEAR(pivot[1], 1, 1e-4);
  EXPECT_NEAR(pivot[2], 0, 1e-4);

  // Still for the first second, driven for the next, braked after.
  Channel* force = Control("Control/Force");
  Channel* brake = Control("Control/Brake");
  ASSERT_NE(force, nullptr);
  ASSERT_NE(brake, nullptr);
  // Its channels take keys once its animation is on, as the layout's lock
  // column gives it.
  Element_SetFlagBit2WithUndo(vehicle_, true);
  Key(force, 1, 0);
  Key(force, 29, 0);
  Key(force, 30, 6);
  Key(force, 60, 6);
  Key(force, 61, 0);
  Key(brake, 60, 0);
  Key(brake, 61, 1000);
  // A lamp on the chassis that does not take its position from it: the run
  // asks, and OK hangs it on again with the options cleared.
  Element* lamp = Import("Lamp", 0.2f, 0.2f, 0.2f);
  ASSERT_NE(lamp, nullptr);
  Place(lamp, 1.7, 1.3, 0);
  ASSERT_TRUE(Element_LinkElementsTo(chassis_, {lamp}));
  Element_SetHierarchyFlags(lamp, Element_GetHierarchyFlags(lamp) | 1u << 2);
  StartSession();
  answer_.boxes.clear();
  FWIdleTimer::Start(&answer_, 10);
  Run();
  FWIdleTimer::Stop(&answer_);
  // Then the imported parts are animation-locked: the run asks, and OK frees them.
  ASSERT_EQ(answer_.boxes.size(), 2u);
  EXPECT_NE(answer_.boxes[0].find("linked with options"), std::string::npos) << answer_.boxes[0];
  EXPECT_NE(answer_.boxes[1].find("vehicle parts are locked"), std::string::npos) << answer_.boxes[1];
  EXPECT_TRUE(ElementLinkFlagsClear(lamp));
  EXPECT_EQ(Element_GetParent(lamp), chassis_);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  EXPECT_FALSE(BulletSessionRunning());

  // At rest on its wheels until the force starts, then forward along +x.
  double start[3], settled[3], driven[3];
  PositionAt(vehicle_, 2, start);
  PositionAt(vehicle_, 29, settled);
  PositionAt(vehicle_, 61, driven);
  EXPECT_LT(std::hypot(settled[0] - start[0], settled[2] - start[2]), 0.05) << "no force, no motion";
  EXPECT_GT(driven[0] - settled[0], 1.0) << "the force drives it forward";
  EXPECT_LT(std::fabs(driven[2] - settled[2]), 0.1) << "straight ahead";
  EXPECT_GT(driven[1], 0.2) << "above the floor";
  // Braked from frame 61 it comes to a stop, standing on its wheels.
  double braked[3], stopped[3];
  PositionAt(vehicle_, 105, braked);
  PositionAt(vehicle_, kLastFrame, stopped);
  EXPECT_LT(std::hypot(stopped[0] - braked[0], stopped[2] - braked[2]), 0.05) << "the brake stops it";
  EXPECT_LT(braked[0] - driven[0], 0.5 * (driven[0] - settled[0])) << "in less than half the way it was driven";
  EXPECT_GT(stopped[1], 0.6) << "on its wheels, not its box";

  // The run's keys are the project's: saved, closed and opened again, the
  // vehicle (the same place among the groups) moves as it was keyed.
  int place = 0;
  for (Element* g = Element_FirstOfKind(kKindGroup); g != vehicle_; g = Element_NextOfKind(g)) ++place;
  std::vector<double> keyed;
  for (std::int32_t f = 1; f <= kLastFrame; ++f) {
    double at[3];
    PositionAt(vehicle_, f, at);
    keyed.insert(keyed.end(), at, at + 3);
  }
  Menu(9);  // Save
  Menu(5);  // Close
  files_.next = (scratch_ / "car.prj").string();
  Menu(2);  // Open
  ASSERT_TRUE(Project_State().open);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Element* read = Element_FirstOfKind(kKindGroup);
  for (int i = 0; i < place && read; ++i) read = Element_NextOfKind(read);
  ASSERT_NE(read, nullptr);
  for (std::int32_t f = 1; f <= kLastFrame; ++f) {
    double at[3];
    PositionAt(read, f, at);
    for (int a = 0; a < 3; ++a) ASSERT_NEAR(at[a], keyed[std::size_t(f - 1) * 3 + std::size_t(a)], 1e-5) << f << " " << a;
  }
}

}  // namespace
