#pragma once
// The program started in the test's own process the way its application
// object starts it, headless, with the user's plug-in folder in the test's
// home and doubles of the splash, the alerts and the file dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/palettes/import_questions.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/program/program_services.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/startup_sequence.h"
#include "animator/shell/tw_app.h"
#include "base/files/atlas_modules.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/string_lists.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/event_manager.h"
#include "framework/file_dialog_services.h"
#include "framework/headless/headless_window_system.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/platform.h"
#include "framework/window_system.h"

namespace started_program {

namespace fs = std::filesystem;

// The splash's step texts and the texts shown within a step; a scan report
// that throws when asked to.
class RecordingSplash : public SplashServices {
 public:
  void App_ResetSplashFlags() override {}
  void App_ShowSplash() override {}
  void App_HideSplash() override {}
  void App_DestroySplash() override {}
  void Splash_BeginProgress(std::int32_t) override {}
  void Splash_SetStep(std::int32_t step, const FWString&) override { this->step = step; }
  void Splash_SetText(const FWString& text) override {
    if (throwOnText) throw std::bad_alloc();
    texts.push_back({step, text.CString()});
  }
  void Splash_RunAboutBox() override {}
  struct Text {
    std::int32_t step;
    std::string text;
  };
  std::vector<Text> texts;
  std::int32_t step = 0;
  bool throwOnText = false;
};

// Both dialogs answer the path set last.
class SavingTo : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string&, const std::vector<FWFileFilter>&, const std::string&, std::int32_t&,
                     std::string& path) override {
    path = next;
    return true;
  }
  bool RunSaveDialog(const std::string&, const std::string&, const std::vector<FWFileFilter>&,
                     std::string& path) override {
    path = next;
    return true;
  }
  std::string next;
};

// For a timer that answers a modal dialog: the topmost modal dialog when it
// is a T, else null with the timer started again to look once more.
template <class T>
T* ModalOrRetry(FWIdleTimer* timer) {
  auto* dialog = dynamic_cast<T*>(FWGetModalStack().topmost);
  if (!dialog) FWIdleTimer::StartOnce(timer, 10);
  return dialog;
}

// Ends each plug-in settings dialog with OK once it is up (a new group opens
// its plug-in's as a double click does).
class PlugInDialogOK : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (dialog && !dialog->IsDone()) dialog->Stop(true);
  }
};

class StartedProgram : public ::testing::Test {
 protected:
  // Return for the modal dialog the next command opens.
  static void AnswerReturn() {
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.SetFocus(0);
    ws.InjectKeyDown(FWKey::kReturn);
    ws.InjectKeyUp(FWKey::kReturn);
  }
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }

  void SetUp() override {
    // The folder and file type registries, as the program's entry makes them.
    AtlasStartup();
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
    InstallProgramServices();
    // The model import New offers would wait for the user: no question.
    ImportQuestions::Install(nullptr);
    Splash::Install(&splash_);
    UserFeedback::Install(&feedback_);
    FileDialogs::Install(&files_);
    Atlas::FS_Locator user;
    Atlas::FS_RendererFolder(user);
    ASSERT_FALSE(user.IsEmpty());
    sockets_ = fs::path(user.PathString()) / kPlugInFolderName;
    fs::create_directories(sockets_);
    // The icon models the start loads, in the user's folder of them (the
    // program's own copies would be beside it).
    FWDynamicString models;
    GetIndStringToFWString(models, kFolderNameList, 6);
    iconModels_ = fs::path(user.PathString()) / models.CString();
    fs::create_directories(iconModels_);
    for (const auto& model : fs::directory_iterator(ICON_MODELS_DIR))
      fs::copy_file(model.path(), iconModels_ / model.path().filename(), fs::copy_options::overwrite_existing);
    scratch_ = sockets_.parent_path() / "projects";
    fs::create_directories(scratch_);
  }
  void TearDown() override {
    if (FWHasApp()) FWDeleteApp();
    // Each SetUp installs the program's start-up steps again, as a program
    // does once: the next test of the process starts with one set of them.
    App_ClearAddedWork();
    FWGetEventManager()->ResetQuit();
    FWGetPlatform().startFailed = false;
    FileDialogs::Install(nullptr);
    UserFeedback::Install(nullptr);
    Splash::Install(nullptr);
    FWSetWindowSystem(nullptr);
    fs::remove_all(sockets_);
    fs::remove_all(scratch_);
    fs::remove_all(iconModels_);
    AtlasShutdown();
  }

  void InstallKitPlugIns() {
    fs::copy_file(fs::path(PLUGIN_MODULE_DIR) / "flare.plf", sockets_ / "flare.plf");
    fs::copy_file(fs::path(PLUGIN_MODULE_DIR) / "cube.plm", sockets_ / "cube.plm");
  }
  // The application object runs the start-up; deleting it (FWDeleteApp)
  // runs the teardown.
  TWApp* Start() { return new TWApp; }
  // A File menu command by item (1 New, 2 Open, 5 Close).
  void Menu(std::int16_t item) { FileMenu_Command(128, item); }
  // Save, Close and Open of `project` by the File menu, `whileClosed` run
  // between Close and Open; every alert is a failure.  Whether the project
  // is open again.
  bool SaveCloseReopen(const std::string& project, const std::function<void()>& whileClosed = {}) {
    Menu(9);  // Save
    Menu(5);  // Close
    if (whileClosed) whileClosed();
    files_.next = project;
    Menu(2);  // Open
    for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
    return Project_State().open;
  }
  // File > New with the project named `leaf` in the scratch folder; its path.
  std::string NewProjectNamed(const std::string& leaf) {
    files_.next = (scratch_ / leaf).string();
    Menu(1);
    return files_.next;
  }

  static inline int resources_ = 0;
  RecordingSplash splash_;
  project_test::RecordingFeedback feedback_;
  SavingTo files_;
  fs::path sockets_, scratch_, iconModels_;
};

}  // namespace started_program
