// The movie compression settings as a user reaches them on the test
// display: choosing a movie output in the render settings asks for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// Render > Render Settings..., Format: Movie asks for the movie's
// compression in the compression settings dialog; PNG chosen there and OK
// make the project's movie output PNG-compressed.
TEST(MovieCompressionOnDisplay, AMovieOutputAsksForItsCompression) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "movie.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "movie.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); }));
  const std::string png = "png ";
  ASSERT_EQ(FileBytes(project).find(png), std::string::npos);
  constexpr int kRenderMenu[] = {630, 10}, kSettings[] = {655, 27};
  std::string render;
  int round = 0;
  ASSERT_TRUE(Eventually([&] {
    if (round++ % 60 == 0) ChooseFromMenuBar(program, frame, kRenderMenu, kSettings);
    return !program.Running() || !(render = ShownWindowNamed("^Render Settings$")).empty();
  })) << program.State();
  ASSERT_FALSE(render.empty()) << program.State();

  // Pop-up menus open with the chosen entry over the pop-up, entries 14
  // pixels apart; the dialogs' content starts 3 across and 25 down.
  constexpr int kFormat[] = {3 + 210, 25 + 34}, kMovie[] = {3 + 150, 25 + 34 + 14};
  std::vector<unsigned long> settings;
  round = 0;
  ASSERT_TRUE(Eventually([&] {
    if (round++ % 60 == 0) ChooseFromMenu(program, frame, render, kFormat, kMovie);
    return !program.Running() || !(settings = UntitledWindowsOfWidth(frame, 420)).empty();
  })) << program.State();
  ASSERT_FALSE(settings.empty()) << "the compression settings dialog";
  const std::string compression = std::to_string(settings.front());
  constexpr int kCompressor[] = {3 + 136, 25 + 22}, kPng[] = {3 + 136, 25 + 22 + 3 * 14}, kOK[] = {3 + 370, 25 + 212};
  ASSERT_TRUE(ChooseFromMenu(program, frame, compression, kCompressor, kPng)) << program.State();
  round = 0;
  ASSERT_TRUE(Eventually([&] {
    if (round++ % 40 == 0) ClickAt(compression, kOK[0], kOK[1]);
    return !program.Running() || !PlacedWindow(compression).viewable;
  })) << program.State();

  const FileStamp stamp = Stamp(project);
  ASSERT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] {
    return !program.Running() || (Rewritten(project, stamp) && HoldsWholeChunks(project));
  })) << program.State();
  EXPECT_NE(FileBytes(project).find(png), std::string::npos) << "the movie's compressor saved as PNG";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
