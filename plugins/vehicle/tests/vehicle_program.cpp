#include <gtest/gtest.h>
#include <unistd.h>

#include "animator/plugin_host/api/plugin_home.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"
#include "plugins/vehicle/tests/vehicle_host.h"

namespace vehicle_test {

namespace {

// The program's pieces the plug-in reaches through the host API: a
// headless window system for its dialogs and a home folder of the test's own.
class HostProgram : public ::testing::Environment {
 public:
  void SetUp() override {
    resources_ = OpenResourceFileByName(fs::read_symlink("/proc/self/exe").string() + ".rsrc");
    ASSERT_NE(resources_, 0);
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
    new FWApp;
    Atlas::FS_CreateFileTypeRegistry();
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterStandardFolders();
    Home();
  }
  void TearDown() override {
    PluginHostSetHomeDirectory(Atlas::FS_Locator());
    FWDeleteApp();
    FWSetWindowSystem(nullptr);
    Atlas::FS_ClearFileTypes();
    Atlas::FS_ClearFolderRegistry();
    CloseResourceFile(resources_);
    std::error_code ignored;
    fs::remove_all(Home().parent_path(), ignored);
  }

 private:
  int resources_ = 0;
};
[[maybe_unused]] ::testing::Environment* const gProgram = ::testing::AddGlobalTestEnvironment(new HostProgram);

}  // namespace

const fs::path& Home() {
  static const fs::path home = [] {
    const fs::path p = fs::temp_directory_path() / ("vehicle-home-" + std::to_string(::getpid())) / "plugins";
    fs::create_directories(p);
    fs::copy_file(VEHICLE_RESOURCES, p / "Vehicle.rsc", fs::copy_options::overwrite_existing);
    PluginHostSetHomeDirectory(Atlas::FS_Locator(p.c_str()));
    return p;
  }();
  return home;
}

}  // namespace vehicle_test
