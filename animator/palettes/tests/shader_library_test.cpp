#include "animator/palettes/tests/shader_library_test.h"

#include <cstdlib>
#include <filesystem>

#include "animator/palettes/library_browser.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"

using Atlas::MakeFourCC;

void ShaderLibraryTest::SetUp() {
  ShellTest::SetUp();
  new FWApp;
  Atlas::FS_RegisterFileType(MakeFourCC("TWPS"), "shd", 0);
  Atlas::FS_RegisterFileType(MakeFourCC("RSRC"), "rsc", 0);
  Atlas::FS_RegisterFileType(MakeFourCC("VARI"), "var", 0);
  // Variance files of a read-only library go to the per-user folder: the test's own.
  ::setenv("XDG_DATA_HOME", library_.Path("data").c_str(), 1);
  ::setenv("SHADER_TEST_MARKER", library_.Path("marker-ran").c_str(), 1);
  std::filesystem::create_directories(library_.Path("root"));
  Atlas::FS_CreateFolderRegistry();  // each test's own library
  Atlas::FS_RegisterFolder(kShaderLibraryFolder, library_.Locator("root"));
}

void ShaderLibraryTest::TearDown() {
  Atlas::FS_ClearFolderRegistry();
  ::unsetenv("SHADER_TEST_MARKER");
  ::unsetenv("XDG_DATA_HOME");
  ShellTest::TearDown();
}

void ShaderLibraryTest::CopyShaders(const std::vector<std::string>& names) {
  const std::string built = PALETTES_SHADER_DIR;
  for (const std::string& name : names) std::filesystem::copy_file(built + "/" + name, library_.Path("root/" + name));
}
