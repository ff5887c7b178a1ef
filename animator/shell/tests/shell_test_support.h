/*
 * Three recording doubles take the place of the splash, user-feedback and file-kind services, and
 * a fixture installs them around each test. Code under test reaches them through the service
 * registries; a test sets their answers beforehand and reads their vectors and counters
 * afterwards. The resource file is opened once per suite, while the window system and the doubles
 * are new for each test. Much of the state touched here is global to the program, so TearDown has
 * to put it back for the next test.
 */
#pragma once
// A headless program for the shell tests: the window system on its virtual
// clock, the tests' resource file, the folder and file-type registries, and
// doubles of the splash screen, the alerts and the hand-off's file kinds.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/render_file_kind_services.h"
#include "animator/shell/splash_services.h"
#include "base/files/atlas_modules.h"
#include "base/files/fs_file_types.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"
#include "framework/platform.h"

namespace shell_test {

class RecordingSplash : public SplashServices {
 public:
  struct Step {
    std::int32_t step;
    std::string text;
  };
  void App_ResetSplashFlags() override { calls.push_back("reset"); }
  void App_ShowSplash() override { calls.push_back("show"); }
  void App_HideSplash() override { calls.push_back("hide"); }
  void App_DestroySplash() override { calls.push_back("destroy"); }
  void Splash_BeginProgress(std::int32_t steps) override { begins.push_back(steps); }
  void Splash_SetStep(std::int32_t step, const FWString& text) override { steps.push_back({step, text.CString()}); }
  void Splash_SetText(const FWString&) override {}
  void Splash_RunAboutBox() override { calls.push_back("about"); }
  std::vector<std::string> calls;
  std::vector<std::int32_t> begins;
  std::vector<Step> steps;
};

class RecordingAlerts : public UserFeedbackServices {
 public:
  // The fixed 1 lets a test tell an alert that got here from a kind that was turned away earlier
  // with 0.
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    alerts.push_back({kind, text.CString()});
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString& text) override {
    questions.push_back(text.CString());
    return answer;
  }
  bool AskYesNo(const FWString& text) override {
    yesNoQuestions.push_back(text.CString());
    return yes;
  }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
  std::vector<std::pair<std::int16_t, std::string>> alerts;
  std::vector<std::string> questions;
  std::vector<std::string> yesNoQuestions;
  // As the answer to the question about a changed project this means closing without saving, so a
  // test that sets nothing else writes no project.
  ThreeWayAnswer answer = kAnswerSecond;
  bool yes = true;  // the answer of every yes-or-no question
};

class FileKinds : public RenderFileKindServices {
 public:
  void RegisterRenderFileKinds() override {
    // Counted before the throw, so a failed registration shows up in the counter too.
    ++registered;
    if (!failure.empty()) throw std::runtime_error(failure);
  }
  void ReleaseRenderFileKinds() override { ++released; }
  int registered = 0;
  int released = 0;
  std::string failure;  // thrown by the registration when set
};

class ShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AtlasStartup();
    // Opened after the Atlas start-up and closed before its shutdown; the string lists the tests
    // read come from this file.
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  }
  static void TearDownTestSuite() {
    CloseResourceFile(resources_);
    AtlasShutdown();
  }
  static inline int resources_ = 0;

  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>();
    // Ownership moves to the framework two lines below, so the plain pointer is taken first. It is
    // borrowed and must not be used after TearDown.
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    Atlas::FS_CreateFileTypeRegistry();
    Splash::Install(&splash);
    UserFeedback::Install(&alerts);
    RenderFileKinds::Install(&fileKinds);
    FWGetPlatform().startFailed = false;
  }
  void TearDown() override {
    Feedback_Reset();
    FWFlushDeferredDeletes();
    // Deleting a started application releases the file kinds through the service, so this has to
    // come before the doubles are uninstalled. Tests that never made an application, or deleted it
    // themselves, skip it.
    if (FWHasApp()) FWDeleteApp();
    // The quit request and the modal stack outlive the application and would otherwise leak into
    // the next test.
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    Splash::Install(nullptr);
    UserFeedback::Install(nullptr);
    RenderFileKinds::Install(nullptr);
    FWGetPlatform().startFailed = false;
    ElementList_DeleteAll();
    Element_ResetRegistry();
    FWSetWindowSystem(nullptr);
  }

  FWHeadlessWindowSystem* ws = nullptr;
  RecordingSplash splash;
  RecordingAlerts alerts;
  FileKinds fileKinds;
};

}  // namespace shell_test
