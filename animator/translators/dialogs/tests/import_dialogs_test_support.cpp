/*
 * Builds the environment the import dialog tests run in and drives the dialogs without a user. The
 * module start-up and the resource file are shared by a whole suite, while each test gets a new
 * window system, application, import settings and empty preset folder. Tests queue keys before the
 * call that opens a dialog, because that call blocks until the dialog is answered. Name questions
 * go to a scripted double that the fixture installs and removes.
 */
#include "animator/translators/dialogs/tests/import_dialogs_test_support.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "animator/translators/dialogs/import_presets.h"
#include "animator/translators/model_road.h"
#include "base/files/atlas_modules.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"
#include "framework/window_system.h"

bool ScriptedNames::AskForName(std::string& name, std::int32_t maximum) {
  proposals.push_back(name);
  // The proposal is already recorded here, so a test can check it even when the question counts as
  // cancelled; name then stays as it was.
  if (answers.empty()) return false;
  name = answers.front().substr(0, static_cast<std::size_t>(maximum));
  answers.erase(answers.begin());
  return true;
}

std::uint32_t NullImporter::GetFormatCode() const { return Atlas::MakeFourCC("OBJ0"); }

void ImportDialogsTest::SetUpTestSuite() {
  AtlasStartup();
  resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
}

void ImportDialogsTest::TearDownTestSuite() {
  CloseResourceFile(resources_);
  AtlasShutdown();
}

void ImportDialogsTest::SetUp() {
  ASSERT_NE(resources_, 0);
  auto system = std::make_unique<FWHeadlessWindowSystem>();
  // Taken before the move below gives up ownership; ws is valid only until TearDown replaces the
  // window system.
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  new FWApp;
  AskForNameDialogs::Install(&names);
  BabelLib::ImportSettingsGet() = {};
  BabelLib::ImportSettingsGet().importSourceName = "chair.obj";
  BabelLib::ImportSettingsGet().importFormatName = "obj";
  // This really deletes the folder under the user's settings, so the tests need a scratch
  // configuration directory.
  std::filesystem::remove_all(PresetFolder());
  std::filesystem::create_directories(PresetFolder());
}

void ImportDialogsTest::TearDown() {
  // names is a member of the fixture and dies with it, so the global pointer to it must go first.
  AskForNameDialogs::Install(nullptr);
  FWFlushDeferredDeletes();
  FWDeleteApp();
  FWGetEventManager()->ResetQuit();
  FWGetModalStack() = {};
  FWSetWindowSystem(nullptr);
}

void ImportDialogsTest::Press(std::uint16_t key) {
  ws->InjectKeyDown(key);
  ws->InjectKeyUp(key);
}

std::filesystem::path ImportDialogsTest::PresetFolder() {
  Atlas::FS_Locator folder;
  GetImportPresetFolder("obj", folder);
  return folder.PathString();
}

std::string ImportDialogsTest::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ImportDialogsTest::Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

bool ImportDialogsTest::KeyTaken() {
  FWNativeMessage m;
  const auto key = [](const FWNativeMessage& x) { return x.kind == FWNativeKind::kKeyDown; };
  // Looks without removing, before the loop below empties the queue; a key-down still waiting
  // means no dialog consumed it.
  const bool left = ws->PeekMessage(m, false, key);
  while (ws->PeekMessage(m, true, [](const FWNativeMessage&) { return true; })) {
  }
  return !left;
}

void ImportDialogsTest::ExpectWithReadOnlyFolder(const std::filesystem::path& folder,
                                                 const std::function<bool()>& check) {
  namespace fs = std::filesystem;
  // Permission bits don't stop root from writing, so only an ordinary user can run the check in
  // this process. The folder is opened again before the expectation, so that later clean-up can
  // delete from it.
  if (geteuid() != 0) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const bool held = check();
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(held);
    return;
  }
  constexpr gid_t kNobody = 65534;
  EXPECT_EXIT(
      {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        _exit(check() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
