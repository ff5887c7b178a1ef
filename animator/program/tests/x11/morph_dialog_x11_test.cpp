// The morph dialog as a user reaches it on the test display: Animation >
// Morphs... on an imported cube opens it with the cube drawn in its preview;
// a new set takes two target files through the file dialog, a drag on the
// first row's slider changes the preview's picture, the saved project read
// back by the program's reader holds the set, its records and the weight,
// and the program started on it shows them again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"
#include "animator/program/tests/x11/saved_project.h"
#include "animator/scene/element_kind.h"

namespace {

using namespace program_test;

// The dialog's content starts 3 across and 25 down in its framed window;
// the preview's area is 340 to 610 across, 30 to 290 down in the content.
constexpr int kContentH = 3, kContentV = 25;
constexpr int kPreview[4] = {340 + 4, 30 + 4, 610 - 4, 290 - 4};

std::string Xdotool(const std::string& arguments) {
  return "DISPLAY=" + std::string(TestDisplay()) + " xdotool " + arguments + " 2>/dev/null";
}

// The colours of the preview's area, "R,G,B" each, row after row; empty
// when the window could not be read.
std::vector<std::string> PreviewPicture(const std::string& dialog) {
  const int width = kPreview[2] - kPreview[0], height = kPreview[3] - kPreview[1];
  const std::string command = "DISPLAY=" + std::string(TestDisplay()) + " import -window " + dialog + " -crop " +
                              std::to_string(width) + "x" + std::to_string(height) + "+" +
                              std::to_string(kContentH + kPreview[0]) + "+" + std::to_string(kContentV + kPreview[1]) +
                              " -depth 8 txt:- 2>/dev/null";
  std::vector<std::string> pixels;
  std::istringstream lines(CommandOutput(command, 64 << 20));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto open = line.find('('), close = line.find(')');
    if (open != std::string::npos && close != std::string::npos) pixels.push_back(line.substr(open + 1, close - open - 1));
  }
  return std::size_t(width * height) == pixels.size() ? pixels : std::vector<std::string>();
}

// The preview's picture once two looks in a row find it the same and `good`
// holds for it: the preview draws in time slices.
template <class Good>
bool Settled(const std::string& dialog, std::vector<std::string>& picture, Good good) {
  std::vector<std::string> last;
  return Eventually([&] {
    picture = PreviewPicture(dialog);
    const bool same = !picture.empty() && picture == last;
    last = picture;
    return same && good(picture);
  });
}

// Pixels of the picture unlike its most common colour, the background.
int DrawnPixels(const std::vector<std::string>& picture) {
  std::map<std::string, int> counts;
  for (const std::string& p : picture) ++counts[p];
  int most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  return int(picture.size()) - most;
}

// The width over the height of the box round the pixels unlike the
// background: the drawn shape's proportions, whatever the framing.
double DrawnProportions(const std::vector<std::string>& picture) {
  const int width = kPreview[2] - kPreview[0];
  std::map<std::string, int> counts;
  for (const std::string& p : picture) ++counts[p];
  std::string background;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, background = colour;
  int left = width, right = -1, top = -1, bottom = -1;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    if (picture[i] == background) continue;
    const int x = int(i) % width, y = int(i) / width;
    left = std::min(left, x), right = std::max(right, x);
    if (top < 0) top = y;
    bottom = y;
  }
  return right < left ? 0 : double(right - left + 1) / (bottom - top + 1);
}

int Differing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The bytes of a box's object file, for a program started on it.
std::string BoxBytes(const float (&size)[3]) {
  const fs::path file = fs::temp_directory_path() / ("box" + std::to_string(::getpid()) + ".fac");
  group_file::WriteBoxObjectFile(file, size);
  std::string bytes = FileBytes(file);
  fs::remove(file);
  return bytes;
}

// Untitled windows of the program besides those it showed before.
std::vector<unsigned long> AddedSince(const std::vector<unsigned long>& before, const std::string& frame) {
  std::vector<unsigned long> out;
  for (unsigned long w : UntitledWindows(frame))
    if (std::find(before.begin(), before.end(), w) == before.end()) out.push_back(w);
  return out;
}

// A click on a button of the dialog (content coordinates) until `done`.
template <class Done>
bool ClickUntil(ProgramProcess& program, const std::string& dialog, int h, int v, Done done) {
  int round = 0;
  return Eventually([&] {
    if (!program.Running()) return true;
    if (round++ % 60 == 0) ClickAt(dialog, kContentH + h, kContentV + v);
    return done();
  });
}

// Every element selected in the top view, then Animation > Morphs... (item
// 28; items 14 pixels apart, separators 5) until the dialog shows; its
// window.
std::string OpenFromMenu(ProgramProcess& program, const std::string& frame) {
  std::string top;
  EXPECT_TRUE(Eventually([&] { return PlacedWindow(top = program.Window("^Top \\(morph.prj\\)$")).viewable; }));
  EXPECT_TRUE(ClickAt(top, 200, 150));
  EXPECT_TRUE(SendKeys(top, "ctrl+a"));
  constexpr int kAnimationMenu[] = {440, 10}, kMorphs[] = {470, 347};
  std::string dialog;
  int round = 0;
  EXPECT_TRUE(Eventually([&] {
    if (round++ % 60 == 0) ChooseFromMenuBar(program, frame, kAnimationMenu, kMorphs);
    return !program.Running() || !(dialog = ShownWindowNamed("^Morph: ")).empty();
  })) << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
  return dialog;
}

TEST(MorphDialogOnDisplay, TheMenuOpensItOnTheCubeAndASetsSliderMovesThePreviewAndIsSaved) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  auto first = std::make_unique<ProgramProcess>(std::vector<std::string>{"cube.fac"},
                                                std::vector<std::pair<std::string, std::string>>{
                                                    {"cube.fac", BoxBytes({100, 100, 100})}});
  ProgramProcess& program = *first;
  ASSERT_TRUE(program.Started());
  group_file::WriteBoxObjectFile(program.Home() / "wide.fac", {300, 100, 100});
  group_file::WriteBoxObjectFile(program.Home() / "tall.fac", {100, 300, 100});
  const std::string frame = program.MainFrame();
  ASSERT_FALSE(frame.empty()) << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "morph.prj");
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path project = program.Home() / "morph.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); })) << program.State();
  const std::string dialog = OpenFromMenu(program, frame);
  ASSERT_FALSE(dialog.empty());
  // The first selected of the model file and its group: the group, whose
  // name the object file leaves empty, is named as new groups are.
  const std::string title = CommandOutput(Xdotool("getwindowname " + dialog));
  const bool group = title == "Morph: Group\n";
  EXPECT_TRUE(group || title == "Morph: cube.fac\n") << title;
  std::vector<std::string> opened;
  EXPECT_TRUE(Settled(dialog, opened, [](const auto& p) { return DrawnPixels(p) > 2000; }))
      << "the cube in the preview: " << DrawnPixels(opened) << " pixels apart from the background";

  // New... asks for the set's name: Return takes the one offered.
  std::vector<unsigned long> before = UntitledWindows(frame);
  std::vector<unsigned long> asked;
  ASSERT_TRUE(ClickUntil(program, dialog, 45, 44, [&] { return !(asked = AddedSince(before, frame)).empty(); }))
      << program.State();
  const std::string question = std::to_string(asked.front());
  ASSERT_TRUE(SendKeysUntil(question, "Return", [&] { return !program.Running() || !PlacedWindow(question).viewable; }))
      << program.State();

  // Add Targets... twice, a file's name typed into the file dialog each time.
  for (const char* leaf : {"wide.fac", "tall.fac"}) {
    std::string chooser;
    ASSERT_TRUE(ClickUntil(program, dialog, 60, 308,
                           [&] { return !(chooser = ShownWindowNamed("^Open a model file:$")).empty(); }))
        << program.State();
    TypeAndReturnWhile(chooser, leaf, 64, [&] { return program.Running() && PlacedWindow(chooser).viewable; });
    ASSERT_TRUE(program.Running()) << program.State();
  }

  // The first row's slider (144 to 262 across, 63 to 81 down) dragged from
  // its middle, weight 0, towards its right end.
  std::vector<std::string> rest;
  ASSERT_TRUE(Settled(dialog, rest, [](const auto&) { return true; }));
  // Its weight field (266 to 324 across, 64 to 82 down), the middle row.
  const auto field = [&](const std::string& window) {
    return PixelsOfRow(window, kContentH + 268, kContentV + 73, 54);
  };
  const std::vector<std::string> zero = field(dialog);
  // The slider follows the button as it is and draws its thumb as it goes;
  // the field and the preview follow on the release.  Held until the thumb
  // shows at the end, where the one move took it.
  const auto thumbAtEnd = [&] {
    std::vector<std::string> block;
    for (int v = kContentV + 63; v <= kContentV + 81; ++v) {
      const std::vector<std::string> row = PixelsOfRow(dialog, kContentH + 239, v, 12);
      block.insert(block.end(), row.begin(), row.end());
    }
    return block;
  };
  const std::vector<std::string> noThumb = thumbAtEnd();
  EXPECT_TRUE(DragUntil(dialog, {{kContentH + 203, kContentV + 72}, {kContentH + 245, kContentV + 72}}, 0.2,
                        [&] { return thumbAtEnd() != noThumb; }))
      << "the thumb drawn where the drag ends";
  std::vector<std::string> dragged;
  EXPECT_TRUE(Settled(dialog, dragged, [&](const auto& p) { return Differing(rest, p) > 500; }))
      << "the wider cube in the preview: " << Differing(rest, dragged) << " pixels changed";
  EXPECT_TRUE(Eventually([&] { return field(dialog) != zero; })) << "the field shows the dragged weight";

  // Saved, and read back by the program's reader: the set with both records,
  // the first weighed by the drag, the second at 0, each with its target.
  const FileStamp stamp = Stamp(project);
  EXPECT_TRUE(SendKeysUntil(frame, "ctrl+s", [&] { return !program.Running() || Rewritten(project, stamp); }))
      << program.State();
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(project); }));
  std::vector<saved_project::SavedMorphSet> sets;
  std::string why;
  ASSERT_TRUE(saved_project::MorphSetsOf(project, group ? kKindGroup : kKindModelFile, &sets, &why)) << why;
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].records.size(), 2u);
  EXPECT_EQ(sets[0].records[0].file, "wide.fac");
  EXPECT_EQ(sets[0].records[1].file, "tall.fac");
  EXPECT_GT(sets[0].records[0].weight, 0.3);
  EXPECT_NEAR(sets[0].records[0].amount, sets[0].records[0].weight, 1e-6) << "the amount channel took the weight";
  EXPECT_EQ(sets[0].records[1].weight, 0);
  for (const auto& record : sets[0].records) EXPECT_EQ(record.targets, 1) << record.file;
  EXPECT_TRUE(program.Running()) << program.State();

  // The first run ends before the next starts in its home: a run started
  // while another holds the home's instance lock hands it the project
  // and quits.
  first->EndNow();
  // Reopened by the program: the set's rows are back, and the preview,
  // framed afresh, draws the cube made wider by the saved weight: 100 + 200 w
  // across for 100 up, where the cube opened square.
  ProgramProcess again({"morph.prj"});
  first.reset();
  ASSERT_TRUE(again.Started());
  const std::string frameAgain = again.MainFrame();
  ASSERT_FALSE(frameAgain.empty()) << again.State();
  const std::string reopened = OpenFromMenu(again, frameAgain);
  ASSERT_FALSE(reopened.empty());
  EXPECT_NEAR(DrawnProportions(opened), 1, 0.1);
  const double wide = 1 + 2 * sets[0].records[0].weight;
  std::vector<std::string> back;
  EXPECT_TRUE(Settled(reopened, back, [&](const auto& p) { return std::abs(DrawnProportions(p) - wide) < 0.15; }))
      << DrawnProportions(back) << " across for 1 up, not " << wide;
  EXPECT_NE(field(reopened), zero) << "the first row's field shows the saved weight";
  EXPECT_TRUE(again.Running()) << again.State();
}

}  // namespace
