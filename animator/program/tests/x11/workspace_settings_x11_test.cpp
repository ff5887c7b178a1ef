// A project carries the look of its workspace: the grid and the view colours
// the user worked with and the widths of the layout window's panes come back
// when it is opened by a program whose own preferences are the defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The 'grid' block's body: its version byte, two switches, five vectors and
// two reals, then the line count (16 bits) and three colours.
constexpr std::size_t kGridBlockSize = 153;
constexpr std::size_t kGridLinesAt = 1 + 2 + 5 * 24 + 8 + 8;
constexpr int kChangedLines = 17;
// The 'colr' block's body: its version byte, then colours as alpha, red,
// green, blue; the first is a view colour the project carries.
constexpr std::size_t kFirstColourRedAt = 1 + 1;
constexpr char kChangedRed = 0x5A;

const TopChunk* BlockOf(const std::vector<TopChunk>& blocks, const std::string& id) {
  for (const TopChunk& b : blocks)
    if (b.id == id) return &b;
  return nullptr;
}

// A preferences block's body, empty when the file has none.
std::string BlockBody(const std::string& preferences, const std::string& id) {
  const std::vector<TopChunk> blocks = TopChunks(preferences, 32);
  const TopChunk* b = BlockOf(blocks, id);
  return b ? preferences.substr(b->position + 8, b->size) : std::string();
}

// The whole FORM of that type, anywhere in the file; empty when none.
std::string FormOf(const std::string& bytes, const std::string& type) {
  for (std::size_t at = bytes.find(type); at != std::string::npos; at = bytes.find(type, at + 1))
    if (at >= 8 && bytes.compare(at - 8, 4, "FORM") == 0) return bytes.substr(at - 8, 8 + Big32(bytes, at - 4));
  return {};
}

struct Pane {
  int top = 0, left = 0, bottom = 0, right = 0;
};
int Signed16(const std::string& bytes, std::size_t at) {
  return std::int16_t(std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]));
}
// The panes of the layout window's record, in their order: each 'pnld'
// holds the pane's id, a flag and its rectangle (top, left, bottom, right).
std::vector<Pane> SavedPanes(const std::string& bytes) {
  const std::string state = FormOf(bytes, "pjww");
  std::vector<Pane> panes;
  const std::string mark("pnld\0\0\0\x0b", 8);
  for (std::size_t at = state.find(mark); at != std::string::npos && at + 8 + 11 <= state.size();
       at = state.find(mark, at + 1)) {
    const std::size_t r = at + 8 + 3;
    panes.push_back({Signed16(state, r), Signed16(state, r + 2), Signed16(state, r + 4), Signed16(state, r + 6)});
  }
  return panes;
}

// Saves with the key until the file is written again, whole; its bytes.
std::string Saved(ProgramProcess& program, const std::string& frame, const fs::path& file) {
  const FileStamp before = Stamp(file);
  if (!SendKeysUntil(frame, "ctrl+s", [&] { return Rewritten(file, before) && HoldsWholeChunks(file); })) {
    ADD_FAILURE() << "the save wrote nothing: " << program.State();
    return {};
  }
  return FileBytes(file);
}

// Drags the divider right of the name pane (the second) by `by` pixels in
// the panes' header strip, as a user widens the name column; the divider's
// place is taken from the panes the project saved.  The project saved after
// the drag, or empty.
constexpr std::size_t kNamePane = 1;
// The layout window's contents start inside its border and below its title
// strip, drawn in the same window on the display.
constexpr int kContentLeft = 3, kContentTop = 24;
std::string WidenNamePane(ProgramProcess& program, const std::string& frame, const std::string& layout,
                          const fs::path& file, int by) {
  const std::vector<Pane> before = SavedPanes(Saved(program, frame, file));
  if (before.size() <= kNamePane + 1) {
    ADD_FAILURE() << "the layout window's record holds " << before.size() << " panes";
    return {};
  }
  const Pane& left = before[kNamePane];
  const int v = kContentTop + left.top - 4, h = kContentLeft + left.right;
  // The program draws the divider's line where the drag has it, reading the
  // button as it is: held until the line shows at the end.
  const auto end = [&] { return PixelsOfRow(layout, h + by - 2, v, 5); };
  const std::vector<std::string> lineless = end();
  if (DragUntil(layout, {{h, v}, {h + by / 2, v}, {h + by, v}}, 0.2, [&] { return end() != lineless; })) {
    const std::string bytes = Saved(program, frame, file);
    const std::vector<Pane> after = SavedPanes(bytes);
    if (after.size() == before.size() && after[kNamePane].right != left.right) return bytes;
  }
  std::string panes;
  for (const Pane& p : before)
    panes += " (" + std::to_string(p.top) + " " + std::to_string(p.left) + " " + std::to_string(p.bottom) + " " +
             std::to_string(p.right) + ")";
  ADD_FAILURE() << "the divider did not move; panes" << panes;
  return {};
}

// A new project of that name made with `files` in place, its name pane
// widened by `by` pixels, saved and quit: its bytes, or empty.
std::string ProjectWithWiderNamePane(const std::string& leaf, const std::vector<std::pair<std::string, std::string>>& files,
                                     int by) {
  ProgramProcess program({}, files);
  std::string frame;
  StartNewProject(program, leaf, frame);
  if (::testing::Test::HasFatalFailure()) return {};
  const std::string layout = OpenLayoutWindow(frame, "^" + leaf + "$");
  if (layout.empty()) {
    ADD_FAILURE() << "no layout window: " << program.State();
    return {};
  }
  const std::string saved = WidenNamePane(program, frame, layout, program.Home() / leaf, by);
  SendKeys(frame, "ctrl+q");
  EXPECT_NE(program.WaitForEnd(), -1);
  return saved;
}

// The project opened from the command line with its top view and layout
// window shown: the main frame, or empty.
std::string OpenedWithLayoutWindow(ProgramProcess& program, const std::string& leaf) {
  const std::string frame = program.Started() ? program.MainFrame() : std::string();
  if (frame.empty() || program.Window("^Top \\(" + leaf + "\\)$").empty() ||
      !Eventually([&] { return !ShownWindowNamed("^" + leaf + "$").empty(); })) {
    ADD_FAILURE() << "the project's windows did not show: " << program.State();
    return {};
  }
  return frame;
}

TEST(WorkspaceOnDisplay, TheGridAViewColourAndThePaneWidthsComeBackWithTheProject) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  // The user's own grid line count and first view colour.
  std::string preferences = FirstStartPreferences();
  ASSERT_FALSE(preferences.empty());
  {
    const std::vector<TopChunk> blocks = TopChunks(preferences, 32);
    const TopChunk* grid = BlockOf(blocks, "grid");
    const TopChunk* colours = BlockOf(blocks, "colr");
    ASSERT_TRUE(grid && colours);
    ASSERT_EQ(grid->size, kGridBlockSize);
    ASSERT_NE(preferences[colours->position + 8 + kFirstColourRedAt], kChangedRed);
    preferences[grid->position + 8 + kGridLinesAt] = char(kChangedLines >> 8);
    preferences[grid->position + 8 + kGridLinesAt + 1] = char(kChangedLines);
    preferences[colours->position + 8 + kFirstColourRedAt] = kChangedRed;
  }
  const std::string changedGrid = BlockBody(preferences, "grid"), changedColours = BlockBody(preferences, "colr");

  const std::string saved = ProjectWithWiderNamePane("look.prj", {{kPreferencesFile, preferences}}, 60);
  ASSERT_FALSE(saved.empty());
  const int widenedRight = SavedPanes(saved)[kNamePane].right;

  // A program with the default preferences opens the project.
  ProgramProcess reopened({"look.prj"}, {{"look.prj", saved}});
  const std::string frame = OpenedWithLayoutWindow(reopened, "look.prj");
  ASSERT_FALSE(frame.empty());
  const fs::path preferencesFile = reopened.Home() / kPreferencesFile;
  ASSERT_TRUE(Eventually([&] { return fs::exists(preferencesFile); }));
  EXPECT_NE(BlockBody(FileBytes(preferencesFile), "grid"), changedGrid) << "the defaults hold the changed grid";

  // The preferences the program now holds are the project's: OK writes them.
  const std::string dialog = OpenPreferences(frame);
  ASSERT_FALSE(dialog.empty()) << reopened.State();
  const FileStamp before = Stamp(preferencesFile);
  ASSERT_TRUE(SendKeys(dialog, "Return"));
  ASSERT_TRUE(Eventually([&] { return Rewritten(preferencesFile, before); }));
  ASSERT_TRUE(Eventually([&] { return !BlockBody(FileBytes(preferencesFile), "srch").empty(); }));
  const std::string written = FileBytes(preferencesFile);
  EXPECT_EQ(BlockBody(written, "grid"), changedGrid);
  EXPECT_EQ(BlockBody(written, "colr").substr(0, 5), changedColours.substr(0, 5));

  // Saved again, the workspace and the layout window's state are as read.
  const std::string again = Saved(reopened, frame, reopened.Home() / "look.prj");
  ASSERT_FALSE(again.empty());
  ASSERT_GT(SavedPanes(again).size(), kNamePane);
  EXPECT_EQ(SavedPanes(again)[kNamePane].right, widenedRight);
  EXPECT_EQ(FormOf(again, "pjww"), FormOf(saved, "pjww"));
  EXPECT_EQ(FormOf(again, "prfs"), FormOf(saved, "prfs"));
  ASSERT_TRUE(SendKeys(frame, "ctrl+q"));
  EXPECT_NE(reopened.WaitForEnd(), -1) << reopened.State();
}

// The layout grid's own record ('prol') rebuilds the rows; without it the
// layout window still opens with the panes its window record holds.
TEST(WorkspaceOnDisplay, AProjectWithoutItsLayoutGridOpensTheLayoutWindowAsWithIt) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string saved = ProjectWithWiderNamePane("grid.prj", {}, 40);
  ASSERT_FALSE(saved.empty());
  std::string withoutGrid = saved;
  for (const TopChunk& top : TopChunks(saved))
    if (top.id == "prol") withoutGrid.erase(top.position, 8 + top.size);
  ASSERT_LT(withoutGrid.size(), saved.size()) << "the project holds no layout grid";

  ProgramProcess reopened({"grid.prj"}, {{"grid.prj", withoutGrid}});
  const std::string frame = OpenedWithLayoutWindow(reopened, "grid.prj");
  ASSERT_FALSE(frame.empty());
  const std::string again = Saved(reopened, frame, reopened.Home() / "grid.prj");
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(FormOf(again, "pjww"), FormOf(saved, "pjww"));
  ASSERT_TRUE(SendKeys(frame, "ctrl+q"));
  EXPECT_NE(reopened.WaitForEnd(), -1) << reopened.State();
}

}  // namespace
