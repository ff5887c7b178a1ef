// Animation > Export Motion as the user runs it: the format's options, the
// save dialog, the written file; nothing offered without a project or a
// selection, and a failed write that keeps the old file and says why.
#include "animator/shell/motion_export_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/interchange/motion_export_settings.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/linking.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "base/tests/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// Answers OK with the defaults, or Cancel; keeps each format asked for.
class OptionsDouble : public MotionExportDialogServices {
 public:
  // The format is logged before anything else, so a run that is then cancelled still leaves an
  // entry. A selectionMode of 0 leaves the mode the caller passed in; another value overwrites it,
  // even when the answer is Cancel.
  bool AskForMotionExportOptions(MotionExportSettings& settings) override {
    formats.push_back(settings.format);
    if (selectionMode) settings.selectionMode = selectionMode;
    return ok;
  }
  bool ok = true;
  std::int16_t selectionMode = 0;
  std::vector<std::int16_t> formats;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Declared ahead of its body because the first test that uses it stands above the definition.
std::size_t Count(const std::string& text, const std::string& word);

class MotionExportMenu : public shell_test::ProjectTest {
 protected:
  // Marks a project open without reading one from disk and makes two lights that belong to the
  // scene but are not selected. Each test therefore picks its own selection, and with none the
  // export items stay dimmed.
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    MotionExportMenu_Install();
    MotionExportDialogs::Install(&options);
    Project_State().open = true;
    // The save dialog's suggested name is built from this leaf: "Walk Cycle.prj" becomes "Walk
    // Cycle.bva" when the first format is exported.
    Project_State().locator = Atlas::FS_Locator((folder_ / "Walk Cycle.prj").c_str());
    Selection_Reset();
    for (int i = 0; i < 2; ++i) {
      Element* e = Element_Create(kKindLight);
      Element_AddToScene(e);
      elements.push_back(e);
    }
  }
  // The options double is a member of this fixture, so the installed pointer has to be cleared
  // before the fixture is destroyed, or it would point at a dead object.
  void TearDown() override {
    Selection_Reset();
    MotionExportDialogs::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  static bool Enabled(std::int16_t item) { return App_FindEnabledCommand(kMenuMotionExport, item) != nullptr; }
  // Looks the item up as enabled first, so a dimmed item gives false and runs nothing. True says
  // that the command was started, not that a file was written: a cancelled export gives true as
  // well.
  static bool Run(std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuMotionExport, item);
    if (!op) return false;
    App_RunMenuCommand(op);
    return true;
  }

  shell_test::MenuStateDouble state;
  OptionsDouble options;
  std::vector<Element*> elements;
};

TEST_F(MotionExportMenu, EachFormatIsOfferedWithAProjectAndASelection) {
  struct Case {
    bool project, selection, expected;
  };
  for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    Project_State().open = c.project;
    // Emptied for each case, since the element added for the first one would otherwise still be
    // selected in the second, which needs no selection.
    Selection_Reset();
    if (c.selection) Selection_Add(elements[0]);
    for (std::int16_t item = 1; item <= 4; ++item)
      EXPECT_EQ(Enabled(item), c.expected) << c.project << c.selection << " item " << item;
  }
  // Without the options dialog the command cannot run.
  MotionExportDialogs::Install(nullptr);
  EXPECT_FALSE(Enabled(1));
}

TEST_F(MotionExportMenu, TheOptionsThenTheSaveDialogThenTheFile) {
  Selection_Add(elements[0]);
  Selection_Add(elements[1]);
  const fs::path target = folder_ / "walk.bva";
  dialog_.answer = target.string();
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(options.formats, (std::vector<std::int16_t>{kExportBVA}));
  // Asserted rather than expected because the next lines index entry 0, which an empty list does
  // not have.
  ASSERT_EQ(dialog_.titles.size(), 1u);
  EXPECT_EQ(dialog_.titles[0], "Export the motion as:");
  EXPECT_EQ(dialog_.defaultNames[0], "Walk Cycle.bva");
  const std::string written = ReadFile(target);
  // One segment per selected element.
  EXPECT_EQ(Count(written, "Segment:"), 2u) << written;
  EXPECT_TRUE(alerts.alerts.empty());
}

// The double's titles add up over both runs. None after the first shows that cancelling the
// options stops the command before the save dialog; exactly one after the second shows that the
// dialog was reached there and its empty answer taken as a cancel.
TEST_F(MotionExportMenu, ACancelAtEitherDialogWritesNothing) {
  Selection_Add(elements[0]);
  const fs::path target = folder_ / "walk.bvh";
  dialog_.answer = target.string();
  options.ok = false;
  ASSERT_TRUE(Run(2));
  EXPECT_TRUE(dialog_.titles.empty());
  options.ok = true;
  dialog_.answer.clear();
  ASSERT_TRUE(Run(2));
  EXPECT_EQ(dialog_.titles.size(), 1u);
  EXPECT_FALSE(fs::exists(target));
}

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so a word that overlaps itself would be
  // counted at every overlap. "Segment:" cannot overlap itself, so here the result is the plain
  // number of occurrences.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The whole list is the top-most selected element with everything below it,
// selected or not; "selected elements" is the selection alone.
TEST_F(MotionExportMenu, TheSelectionModeChoosesTheElementsWritten) {
  Element* child = Element_Create(kKindLight);
  Element_AddToScene(child);
  // The child hangs below elements[1] and stays out of the selection. That makes the two modes
  // differ: the whole list gives parent and child, two segments, and the selection alone gives
  // one.
  Element_LinkTo(child, elements[1], false);
  Element_RenumberHierarchy();  // as the change queue does after a link
  Selection_Add(elements[1]);
  const fs::path target = folder_ / "walk.bva";
  dialog_.answer = target.string();
  options.selectionMode = kExportWholeList;
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(Count(ReadFile(target), "Segment:"), 2u);
  options.selectionMode = kExportSelected;
  // Exports to the same path again. A count of 1 afterwards also shows that the second export
  // replaced the first file; text added to it would have given 3.
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(Count(ReadFile(target), "Segment:"), 1u);
}

// The Maya ASCII export writes a camera: with none chosen the user is told
// before any file is asked for.
TEST_F(MotionExportMenu, NoCameraToExportIsSaidBeforeTheSaveDialog) {
  Selection_Add(elements[0]);
  // A usable answer is prepared although the dialog must not appear. If the command did ask, it
  // would get a path and the title would be logged, so the empty list below means that it was not
  // asked.
  dialog_.answer = (folder_ / "cam.ma").string();
  // The item is still enabled without a camera; the refusal comes from the command itself, so Run
  // returns true.
  ASSERT_TRUE(Run(4));
  EXPECT_TRUE(dialog_.titles.empty());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].second, AlertText(25300, 8));
}

TEST_F(MotionExportMenu, AFullDiskKeepsTheOldFileAndSaysWhy) {
  Selection_Add(elements[0]);
  Selection_Add(elements[1]);
  const fs::path target = folder_ / "walk.bva";
  const std::string old = "the user's old motion\n";
  // The temporary stream is closed at the end of this statement, so the old text is on disk before
  // the export starts.
  std::ofstream(target, std::ios::binary) << old;
  dialog_.answer = target.string();
  // Counts whatever lies in the folder, so a leftover from the failed write is noticed under any
  // name.
  const auto entries = [&] { return std::distance(fs::directory_iterator(folder_), fs::directory_iterator()); };
  const auto before = entries();
  {
    // The limit lives for this block alone; it is gone before the file is read back and the folder
    // counted again.
    FileSizeLimit limit(16);
    ASSERT_TRUE(Run(1));
  }
  EXPECT_EQ(ReadFile(target), old);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].second.find("walk.bva"), std::string::npos) << alerts.alerts[0].second;
  EXPECT_EQ(entries(), before) << "a partly written file was left behind";
}

}  // namespace
