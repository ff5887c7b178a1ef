/*
 * Builds and takes down the small host program around each test, and gives tests short ways to
 * reach its files and events. SetUp installs the window system before it makes the application,
 * then opens the resources, fills the registries and points the plug-in home at a new scratch
 * folder. The file helpers go through the plug-in API itself, so they need that home and those
 * registries in place. TearDown undoes it all, with the window system outliving the application.
 */
#include "animator/plugin_host/api/tests/host_api_fixture.h"

#include <unistd.h>

#include "animator/plugin_host/api/plugin_home.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/modal_stack.h"
#include "framework/window_system.h"

namespace host_api_test {

void HostApiTest::SetUp() {
  auto system = NewWindowSystem();
  // The plain pointer is taken before ownership moves to the framework; it is valid until TearDown
  // installs null.
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  app = new FWApp;
  programResources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(programResources_, 0);
  Atlas::FS_CreateFileTypeRegistry();
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterStandardFolders();
  // The process id and test name keep runs side by side out of each other's folders.
  dir_ = fs::temp_directory_path() / ("host-api-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  fs::copy_file(ModuleDir() / "probe.rsc", dir_ / "probe.rsc");
  PluginHostSetHomeDirectory(Atlas::FS_Locator(dir_.c_str()));
}

void HostApiTest::TearDown() {
  PluginHostSetHomeDirectory(Atlas::FS_Locator());
  // Deletes put off during the test run now, while the application and window system still exist.
  FWFlushDeferredDeletes();
  CloseResourceFile(programResources_);
  FWDeleteApp();
  FWGetEventManager()->ResetQuit();
  FWGetModalStack() = {};
  FWSetWindowSystem(nullptr);
  Atlas::FS_ClearFileTypes();
  Atlas::FS_ClearFolderRegistry();
  fs::remove_all(dir_);
}

TW_ResourceFileRef HostApiTest::OpenProbeResources() {
  TW_DirectoryRef home = TW_GetHomeDirectory();
  TW_FileRef file = TW_MakeFileRef(home, "probe", Atlas::MakeFourCC("rsrc"), "rsc");
  TW_ResourceFileRef resources = TW_OpenResourceFile(file);
  // The open resource file does not need the references it was opened from, so both are freed
  // here.
  TW_DestroyFileRef(file);
  TW_DestroyDirectoryRef(home);
  return resources;
}

TW_DirectoryRef HostApiTest::DirectoryFor(const fs::path& folder) {
  TW_DirectoryRef directory = TW_MakeDirectoryRef();
  // The root is added by hand because relative_path() leaves it out.
  TW_AppendDirectoryName(directory, "/");
  for (const fs::path& part : folder.relative_path()) TW_AppendDirectoryName(directory, part.c_str());
  return directory;
}

TW_FileRef HostApiTest::ScratchFile(const std::string& name, std::uint32_t type, const char* extension) {
  TW_DirectoryRef directory = DirectoryFor(dir_);
  TW_FileRef file = TW_MakeFileRef(directory, name.c_str(), type, extension);
  TW_DestroyDirectoryRef(directory);
  return file;
}

void HostApiTest::Pump() {
  FWNativeMessage m;
  FWWindowSystem& system = *ws;
  // Messages are removed as they are read, and those queued by a dispatch are taken in the same
  // loop.
  while (system.PeekMessage(m, true)) {
    FWEvent event;
    bool keep = true;
    TranslateNativeMessage(m, &event, keep);
    if (event.kind != kNoEvent) FWGetEventDispatcher()->Dispatch(&event);
  }
}

}  // namespace host_api_test
