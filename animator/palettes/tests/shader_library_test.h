#pragma once
// A headless program with a shader library of its own: the test shaders
// (glow, tile, marker) built beside the test program are copied into
// "root", registered as the library's root.
#include <string>
#include <vector>

#include "animator/shell/tests/shell_test_support.h"
#include "base/tests/scratch_folder.h"

class ShaderLibraryTest : public shell_test::ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Copies the named files of the built test shaders into the root.
  void CopyShaders(const std::vector<std::string>& names);
  Atlas::FS_Locator Shader(const std::string& name) const { return library_.Locator("root/" + name); }

  ScratchFolder library_;
};
