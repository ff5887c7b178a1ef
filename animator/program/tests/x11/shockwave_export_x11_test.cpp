// Render > Shockwave 3D Export… as a user reaches it on the test display:
// the dialog from the menu bar, its Animation box unticked, Export, the
// save dialog answered with a name, and the U3D file written holds no
// motion.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
  return v;
}

// The top-level block types of a U3D file, in order; empty when a block
// runs past the end.
std::vector<std::uint32_t> BlockTypes(const std::string& bytes) {
  std::vector<std::uint32_t> types;
  std::size_t at = 0;
  while (at + 12 <= bytes.size()) {
    const std::uint64_t data = Little32(bytes, at + 4), meta = Little32(bytes, at + 8);
    const std::uint64_t next = at + 12 + ((data + 3) & ~3ull) + ((meta + 3) & ~3ull);
    if (next > bytes.size()) return {};
    types.push_back(Little32(bytes, at));
    at = std::size_t(next);
  }
  return at == bytes.size() ? types : std::vector<std::uint32_t>{};
}

// A picture of the display when the variable names a file.
void Shot(const char* variable) {
  if (const char* shot = std::getenv(variable))
    std::system(("DISPLAY=" + std::string(TestDisplay()) + " import -window root " + shot).c_str());
}

TEST(ShockwaveExportOnDisplay, TheDialogsExportWithoutAnimationWritesAFileWithoutMotions) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "shock.prj", frame);
  if (HasFatalFailure()) return;
  // The Render menu's last item, below its three last separators.
  constexpr int kRenderMenu[] = {629, 10}, kShockwaveItem[] = {660, 301};
  // The dialog's window may be there unshown before it is first opened.
  std::string dialog;
  const auto shown = [&] {
    dialog = FirstWindowNamed(TestDisplay(), "^Shockwave 3D Export$");
    return !dialog.empty() && PlacedWindow(dialog).viewable;
  };
  ASSERT_TRUE(Eventually([&] {
    if (!program.Running() || shown()) return true;
    ChooseFromMenuBar(program, frame, kRenderMenu, kShockwaveItem);
    return shown();
  })) << program.State();
  ASSERT_TRUE(shown()) << program.State();
  // Box 21 ("Animation") and then the Export button, by their frames in
  // the dialog's layout below its title bar.
  constexpr int kTitle = 24;
  ASSERT_TRUE(ClickAt(dialog, 242, 155 + kTitle));
  ::usleep(300000);
  Shot("SHOCK_DIALOG_SHOT");
  const std::string prompt = "^Export the Shockwave 3D scene as:$";
  std::string save;
  ASSERT_TRUE(Eventually([&] {
    if (!program.Running()) return true;
    if (!(save = FirstWindowNamed(TestDisplay(), prompt)).empty()) return true;
    ClickAt(dialog, 399, 480 + kTitle);
    ::usleep(300000);
    return !(save = FirstWindowNamed(TestDisplay(), prompt)).empty();
  })) << program.State();
  ASSERT_FALSE(save.empty()) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(save, "scene.w3d", 64, [&] {
    return program.Running() && !FirstWindowNamed(TestDisplay(), prompt).empty();
  })) << program.State();

  const fs::path file = program.Home() / "scene.w3d";
  std::vector<std::uint32_t> types;
  ASSERT_TRUE(Eventually([&] {
    if (!program.Running()) return true;
    types = BlockTypes(FileBytes(file));
    return !types.empty();
  })) << program.State() << "; " << FilesNamed(program.Home(), "scene");
  ASSERT_FALSE(types.empty()) << FilesNamed(program.Home(), "scene");
  EXPECT_EQ(types.front(), 0x00443355u) << "the file header first";
  int nodes = 0;
  for (std::uint32_t t : types) {
    EXPECT_NE(t, 0xFFFFFF56u) << "a motion resource in a static export";
    if (t == 0xFFFFFF14u) ++nodes;
  }
  EXPECT_GT(nodes, 1) << "the scene root and the new project's elements";
  EXPECT_TRUE(Eventually([&] { return fs::exists(program.Home() / "scene.txt"); }))
      << "the name list beside it: " << FilesNamed(program.Home(), "scene");
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
