#pragma once
// A project whose light carries a sampled channel (one frame key per frame,
// as motion from a simulation comes), opened by a second program with the
// layout window showing Frame Values and every element's rows open: the
// start of the value sheets' roads on the test display.
#include <memory>
#include <string>

#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"

namespace program_test {

struct SampledSheet {
  // The program that made the project; its scratch folder is the home of
  // both.
  std::unique_ptr<ProgramProcess> maker;
  // The program on the sheet, ended before the maker.
  std::unique_ptr<ProgramProcess> program;
  fs::path project;
  int channel = 0;
  saved_project::ChannelCounts sampled;
  std::string frame, layout;
};

// In the layout window's coordinates: sheet A's second frame column, its
// columns' width, and the rows (17 pixels apart) of the light's folders
// once opened: Transform (the tenth row, which stands for the sampled
// channel), Colour, Light and Glow.
constexpr int kSheetColumn = 273, kSheetColumnWidth = 62;
constexpr int kTransformRow = 68 + 9 * 17, kGlowRow = 68 + 12 * 17;

// Makes the project with a first program, then starts a second on it;
// fatal failures on the way.
void OpenSampledSheet(const std::string& name, SampledSheet* out);

// Presses at the first point and moves to the last in steps at a hand's
// pace, and releases once the end cell is drawn selected, as a user holds
// the button until the sheet shows the drag: the sheet follows the pointer
// only while the button is down.
void DragOnSheet(const std::string& layout, int h1, int v1, int h2, int v2);

// Saves with ctrl+s and reads the channel back.
saved_project::ChannelCounts SavedCounts(ProgramProcess& program, const SampledSheet& sheet);

}  // namespace program_test
