/*
 * Takes a project through two programs with a rewrite in between: the first saves it and quits,
 * the test's own process puts sampled keys on a light's channel in the file, and a second program
 * opens the result. SampledSheet carries paths, windows and counts from step to step, so the
 * opening must succeed before a drag or a save. SavedCounts has the program save, then counts from
 * the file, for comparison with the counts taken at the opening.
 */
#include "animator/program/tests/x11/sampled_sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "animator/scene/element_kind.h"

namespace program_test {

void OpenSampledSheet(const std::string& name, SampledSheet* out) {
  out->maker = std::make_unique<ProgramProcess>();
  ProgramProcess& first = *out->maker;
  std::string window;
  StartNewProject(first, name, window);
  // A fatal failure in a called function returns from that function alone, so it has to be looked
  // for here before going on.
  if (::testing::Test::HasFatalFailure()) return;
  out->project = first.Home() / name;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(out->project); })) << first.State();
  ASSERT_TRUE(SendKeys(window, "ctrl+q"));
  // The file is rewritten next, so the program that made it must have ended first.
  ASSERT_NE(first.WaitForEnd(), -1) << first.State();
  std::string why;
  out->channel = saved_project::SampleFirstScalarChannel(out->project, kKindLight, &why);
  ASSERT_NE(out->channel, 0) << why;
  ASSERT_TRUE(saved_project::CountsOf(out->project, kKindLight, out->channel, &out->sampled, &why)) << why;
  ASSERT_GT(out->sampled.frameKeys, 20);
  ASSERT_TRUE(out->sampled.editable) << "channel " << out->channel;

  // The same scratch folder: the first program's home.
  out->program = std::make_unique<ProgramProcess>(std::vector<std::string>{name});
  ProgramProcess* program = out->program.get();
  ASSERT_TRUE(program->Started());
  out->frame = program->MainFrame();
  ASSERT_FALSE(out->frame.empty()) << program->State();
  ASSERT_FALSE(program->Window("^Top \\(" + name + "\\)$").empty()) << program->State();
  out->layout = OpenLayoutWindow(out->frame, "^" + name + "$");
  ASSERT_FALSE(out->layout.empty()) << program->State();
  // The name pane's header pops up the third column's choices with the one
  // shown under the pointer, the next 14 pixels below; the strip's rows
  // button (5) pops up its menu below the pointer.
  constexpr int kThirdColumnChoice[] = {111, 50}, kFrameValues[] = {150, 70};
  constexpr int kRowsButton[] = {76, 32}, kOpenAllRows[] = {121, 51};
  ASSERT_TRUE(ChooseFromMenu(*program, out->frame, out->layout, kRowsButton, kOpenAllRows)) << program->State();
  ASSERT_TRUE(ChooseFromMenu(*program, out->frame, out->layout, kThirdColumnChoice, kFrameValues))
      << program->State();
}

void DragOnSheet(const std::string& layout, int h1, int v1, int h2, int v2) {
  std::vector<DragPoint> path{{h1, v1}};
  // The longer distance sets the steps, about 17 pixels each: (273, 221) to (397, 272) gives 7 and
  // 3, so 7 steps, the first to (290, 228). The minimum of 1 keeps the end point in the path of a
  // shorter drag.
  const int steps = std::max({1, std::abs(h2 - h1) / 17, std::abs(v2 - v1) / 17});
  for (int i = 1; i <= steps; ++i) path.push_back({h1 + (h2 - h1) * i / steps, v1 + (v2 - v1) * i / steps});
  // The end cell's middle, unselected before the drag.
  const auto end = [&] { return PixelsOfRow(layout, h2 - 20, v2, 40); };
  const std::vector<std::string> unselected = end();
  ASSERT_TRUE(DragUntil(layout, path, 0.1, [&] { return end() != unselected; })) << "the end cell is drawn selected";
}

saved_project::ChannelCounts SavedCounts(ProgramProcess& program, const SampledSheet& sheet) {
  // Stamped before the keys are sent, so that the wait is for this save and not an earlier one.
  const FileStamp stamp = Stamp(sheet.project);
  EXPECT_TRUE(SendKeysUntil(sheet.frame, "ctrl+s", [&] { return !program.Running() || Rewritten(sheet.project, stamp); }))
      << program.State();
  saved_project::ChannelCounts counts;
  std::string why;
  EXPECT_TRUE(saved_project::CountsOf(sheet.project, kKindLight, sheet.channel, &counts, &why)) << why;
  return counts;
}

}  // namespace program_test
