/*
 * Starts the application on a headless window system for each test and gives the tests short ways
 * to load a fixture scene and read back the elements and channels made from it. SetUp puts the
 * window system in place before the application exists, and TearDown takes things apart roughly in
 * reverse. Load fills state_, after which a test runs an import step on it and looks up results by
 * name and channel id. A missing element passes through the readers as a value that fails a
 * comparison, not as a crash.
 */
#include "animator/interchange/fbx/import/tests/fbx_import_test.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/camera_services.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/light_services.h"
#include "animator/interchange/fbx/import/fbx_node_conversion.h"
#include "animator/interchange/fbx/import/fbx_scene_import.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/atlas_modules.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"
#include "framework/window_system.h"
#include "base/tests/resource_test_files.h"

void FbxImportTest::SetUpTestSuite() {
  AtlasStartup();
  resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
}

void FbxImportTest::TearDownTestSuite() {
  CloseResourceFile(resources_);
  AtlasShutdown();
}

void FbxImportTest::Press(std::uint16_t key) {
  ws_->InjectKeyDown(key);
  ws_->InjectKeyUp(key);
}

void FbxImportTest::SetUp() {
  SceneTest::SetUp();
  auto system = std::make_unique<FWHeadlessWindowSystem>();
  // The framework takes ownership in the next line, so this pointer is good until TearDown
  // replaces the window system.
  ws_ = system.get();
  FWSetWindowSystem(std::move(system));
  new FWApp;
  Effectors_Install();
  Cameras_Install();
  Lights_Install();
  Worlds_Install();
  ON_CALL(rigging_, NewDependencyGraph(::testing::_, ::testing::_)).WillByDefault([](auto, auto) {
    return std::make_unique<scene_test::HierarchyGraph>();
  });
  UserFeedback::Install(&feedback_);
  // The colour sequence and the project's timing outlive a test, so both start afresh here.
  FBXResetStrengthMapColor();
  Time_ResetDefaults();
}

void FbxImportTest::TearDown() {
  UserFeedback::Install(nullptr);
  FWFlushDeferredDeletes();
  FWDeleteApp();
  FWGetEventManager()->ResetQuit();
  FWGetModalStack() = {};
  FWSetWindowSystem(nullptr);
  SceneTest::TearDown();
  Worlds_Uninstall();
  Lights_Uninstall();
  Cameras_Uninstall();
  Effectors_Uninstall();
}

Atlas::KFbxScene& FbxImportTest::Load(const Atlas::FbxTest::SceneSpec& spec) {
  Atlas::KFbxScene& scene = file_.Load(spec);
  state_.scene = &scene;
  state_.options.ResetForDialog();
  FBXCountScene(state_);
  return scene;
}

// With duplicate names the first in list order is returned.
Element* FbxImportTest::Named(const char* name) {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_NameString(e) == name) return e;
  return nullptr;
}

int FbxImportTest::CountOfKind(int kind) {
  int n = 0;
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) ++n;
  return n;
}

Channel* FbxImportTest::ChannelOf(Element* e, std::int32_t id) {
  return e ? Channel_FindById(Element_GetChannels(e), id) : nullptr;
}

double FbxImportTest::KeyValue(Element* e, std::int32_t id, std::int32_t n, int component) {
  Channel* c = ChannelOf(e, id);
  // NaN equals nothing, so an expectation on a missing channel fails instead of passing on a zero.
  if (!c) return std::nan("");
  ChannelTiming t;
  ChannelTiming_Init(&t, 1, TimingNoStoreBit, n, 0, 0);
  double v[3] = {};
  // These three ids are read as vectors. With another id, one double is asked for and component
  // should stay 0.
  Channel_Evaluate(c, &t, id == 1010 || id == 1100 || id == 2070 ? ValueTypeThree : ValueTypeDouble, v);
  return v[component];
}

int FbxImportTest::KeyCount(Element* e, std::int32_t id) {
  Channel* c = ChannelOf(e, id);
  // -1 tells a missing channel from one without keys.
  return c ? Channel_MainKeyCount(c) : -1;
}

double FbxImportTest::KeyTime(Element* e, std::int32_t id, std::int32_t n) {
  Channel* c = ChannelOf(e, id);
  return c ? Channel_KeyTime(c, n) : std::nan("");
}
