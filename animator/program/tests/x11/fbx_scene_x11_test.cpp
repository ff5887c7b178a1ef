// File > Open and File > Merge Project of an FBX scene in the running
// program: the scene is recognised, the scene's dialog accepted, the
// meshes' object file named, and the project written with the cube skinned
// to its bones and their weight maps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "animator/program/tests/x11/program_process.h"
#include "base/fbx/tests/support/fbx_fixtures.h"

namespace {

using namespace program_test;

constexpr int kFileMenu[] = {20, 10};
constexpr int kMergeItem[] = {60, 69};

std::string SkinnedFbx() {
  const std::vector<std::uint8_t> fbx = Atlas::FbxTest::WriteFile(Atlas::FbxTest::SkinnedScene(),
                                                                   {7400, Atlas::FbxTest::Form::kBinaryCompressed});
  return std::string(fbx.begin(), fbx.end());
}

// The scene's dialog as it comes, with every kind and the weights on, then
// the meshes' object file named.
void AcceptTheSceneAndNameTheMeshes(ProgramProcess& program, const std::string& leaf) {
  const std::string scene = program.Window("^FBX Scene$");
  ASSERT_FALSE(scene.empty()) << program.State();
  ASSERT_TRUE(SendKeys(scene, "Return"));
  // "." for the quote, which the window search's shell would take.
  const std::string meshes = program.Window("^Save the FBX file.s meshes as:$");
  ASSERT_FALSE(meshes.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturn(meshes, leaf, 64));
}

// The cube's skin, the bones' bindings of it and their weight maps.
bool HoldsTheSkin(const fs::path& project) {
  const std::string bytes = FileBytes(project);
  return bytes.find("skin") != std::string::npos && bytes.find("skbn") != std::string::npos &&
         bytes.find("bvsg") != std::string::npos;
}

TEST(FbxSceneOnDisplay, FileOpenOfASkinnedSceneMakesAProjectWithTheSkinAndItsObjectFile) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({}, {{"walk.fbx", SkinnedFbx()}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << "main frame: " << program.State();
  ASSERT_TRUE(SendKeys(window, "ctrl+o"));
  const std::string open = program.Window("^Open a project or scene:$");
  ASSERT_FALSE(open.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturn(open, "walk.fbx", 64));
  const std::string save = program.Window(kSaveDialog);
  ASSERT_FALSE(save.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturn(save, "walk.prj", 64));
  AcceptTheSceneAndNameTheMeshes(program, "walk.fac");
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "walk.prj";
  EXPECT_TRUE(Eventually([&] { return fs::exists(program.Home() / "walk.fac") && HoldsTheSkin(project); }))
      << program.State();
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FbxSceneOnDisplay, FileMergeOfASkinnedSceneAddsTheSkinnedCubeToTheProject) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({}, {{"walk.fbx", SkinnedFbx()}});
  std::string window;
  StartNewProject(program, "stage.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "stage.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  ASSERT_TRUE(ChooseFromMenuBar(program, window, kFileMenu, kMergeItem)) << program.State();
  const std::string merge = program.Window("^Merge a project or scene:$");
  ASSERT_FALSE(merge.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturn(merge, "walk.fbx", 64));
  AcceptTheSceneAndNameTheMeshes(program, "walk.fac");
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_TRUE(Eventually([&] { return fs::exists(program.Home() / "walk.fac"); })) << program.State();
  ASSERT_TRUE(SendKeysUntil(window, "ctrl+s", [&] { return HoldsTheSkin(project); })) << program.State();
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  const int status = program.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
