// The timing palette as a user meets it on the test display: Window >
// Timing Palette shows it across the main frame; dragging the current-time
// flag moves the time line along the ruler; the saved project keeps it
// shown at its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The content starts 3 pixels in and below the 25-pixel title strip; the
// ruler's span lies 10 pixels in from each side of it.
constexpr int kContentLeft = 3, kContentTop = 25, kContentHeight = 48, kMargin = 10;
constexpr int kTimingPaletteItem = 3;
// A new project's span, 0 to 299 frames at 30 per second.
constexpr double kEndTime = 299.0 / 30.0;

// The columns of a row whose pixel is black: the time lines.
std::vector<int> BlackColumns(const std::string& window, int v, int width) {
  std::vector<int> columns;
  const std::vector<std::string> row = PixelsOfRow(window, 0, v, width);
  for (std::size_t h = 0; h < row.size(); ++h)
    if (row[h] == "0,0,0") columns.push_back(int(h));
  return columns;
}

bool HasColumnNear(const std::vector<int>& columns, int h) {
  for (int c : columns)
    if (std::abs(c - h) <= 2) return true;
  return false;
}

TEST(TimingPaletteOnDisplay, TheWindowMenuShowsItAndDraggingTheFlagMovesTheCurrentTime) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "timing.prj", frame);
  if (HasFatalFailure()) return;
  const std::string palette = ShowPaletteFromWindowMenu(program, frame, "^Timing$", kTimingPaletteItem);
  if (HasFatalFailure()) return;
  const int width = PlacedWindow(palette).width;
  const int contentWidth = width - 2 * kContentLeft;
  ASSERT_GT(contentWidth, 400) << "across the main frame";
  const double scale = (contentWidth - 2 * kMargin) / kEndTime;
  const auto x = [&](double t) { return kContentLeft + kMargin + int(t * scale); };
  // Above the flags: only the time lines cross this row.
  const int lineRow = kContentTop + 3;
  ASSERT_TRUE(Eventually([&] { return HasColumnNear(BlackColumns(palette, lineRow, width), x(0)); }));
  EXPECT_FALSE(HasColumnNear(BlackColumns(palette, lineRow, width), x(5)));

  // The flag sits just above the content's middle.
  const int flagRow = kContentTop + kContentHeight / 2 - 6;
  std::vector<DragPoint> path;
  for (double t : {0.0, 1.0, 2.5, 4.0, 5.0}) path.push_back({x(t), flagRow});
  // The palette follows the button as it is: held until the line shows at the end.
  EXPECT_TRUE(DragUntil(palette, path, 0.2, [&] { return HasColumnNear(BlackColumns(palette, lineRow, width), x(5)); }))
      << "the current time's line at 5 s";

  const fs::path file = program.Home() / "timing.prj";
  const FileStamp before = Stamp(file);
  ASSERT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(file, before); })) << program.State();
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(file); }));
  const std::string record = PaletteWindowRecord(FileBytes(file), "tpal");
  // Shown, layout 0, at its place (0, 32), its size stored.
  ASSERT_EQ(record.size(), 14u);
  EXPECT_EQ(record.substr(0, 9), std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x20", 9));
  EXPECT_EQ(record[9], '\x01');
}

// A context click on the current time's flag opens its menu over the
// palette: the window under the pointer is the menu, not the palette.
TEST(TimingPaletteOnDisplay, AContextClickOpensItsMenuOverThePalette) {
  ProgramProcess program;
  ASSERT_TRUE(program.Started());
  std::string frame;
  StartNewProject(program, "timing_menu.prj", frame);
  if (HasFatalFailure()) return;
  const std::string palette = ShowPaletteFromWindowMenu(program, frame, "^Timing$", kTimingPaletteItem);
  if (HasFatalFailure()) return;
  const std::string display = "DISPLAY=" + std::string(TestDisplay()) + " xdotool";
  const auto underPointer = [&] {
    const std::string shell = CommandOutput(display + " getmouselocation --shell 2>/dev/null");
    const auto at = shell.find("WINDOW=");
    return at == std::string::npos ? 0ul : std::stoul(shell.substr(at + 7));
  };
  const unsigned long paletteId = std::stoul(palette, nullptr, 0);
  bool over = false;
  for (int attempt = 0; attempt < 5 && !over; ++attempt) {
    // The flag at time 0, just above the content's middle.
    const std::string click = display + " mousemove --window " + palette + " " + std::to_string(kContentLeft + kMargin) +
                              " " + std::to_string(kContentTop + kContentHeight / 2 - 6) + " sleep 0.2 click 3 2>/dev/null";
    ASSERT_EQ(std::system(click.c_str()), 0);
    over = Eventually([&] {
      const unsigned long w = underPointer();
      return w != 0 && w != paletteId && w != std::stoul(frame, nullptr, 0);
    });
  }
  EXPECT_TRUE(over) << "the window under the pointer after the context click: " << underPointer() << " "
                    << program.State();
  std::system((display + " key Escape 2>/dev/null").c_str());
}

}  // namespace
