// The text tool's command as a user runs it on the headless screen: the two
// dialogs, the save dialog and the message, the file it writes, and the
// settings it keeps between runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "animator/text3d/bevel_offset_ring.h"
#include "animator/text3d/mod_part.h"
#include "animator/text3d/tests/dialog_fixture.h"
#include "animator/text3d/text_tool.h"
#include "animator/text3d/ui_text_and_font.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/group.h"
#include "framework/controls/edit_text.h"
#include "framework/file_dialogs.h"
#include "framework/user_msg.h"
#include "framework/window_system.h"

namespace Glyphar {
namespace {

namespace fs = std::filesystem;
using testing::DialogUser;
using testing::TypeInto;

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each helper queues the answer to one dialog. Queue them in the order the dialogs will open and
// before TextToolCommand, which does not return until its dialogs are answered.
class TextToolTest : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The process id keeps test programs running at the same time out of each other's folders,
    // which matters because the cases count the files.
    folder = fs::temp_directory_path() / ("text-tool-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TextToolSetup();
  }
  void TearDown() override {
    TextToolTeardown();
    fs::remove_all(folder);
    DialogTest::TearDown();
  }
  // The user types the text, keeps the first font and confirms.
  void Entry(const std::string& text, std::uint16_t key = FWKey::kReturn) {
    // The text is captured by value because the step runs later, when the dialog opens.
    user->Then(DialogUser::Press(key, [text](FWWindow* d) { TypeInto(d, kTextItem, text); }));
  }
  void Settings(DialogUser::Step look = {}, std::uint16_t key = FWKey::kReturn) {
    user->Then(DialogUser::Press(key, std::move(look)));
  }
  void SaveAs(const fs::path& path) {
    user->Then(DialogUser::Press(FWKey::kReturn, [path](FWWindow* d) {
      TypeInto(d, FD_FileDialogWindow::kNameItem, path.string());
    }));
  }
  // The message shown, dismissed.
  void Message(std::string& text) {
    // The string is captured by reference and filled while the command runs, so it must outlive
    // that call.
    user->Then(DialogUser::Press(FWKey::kReturn, [&text](FWWindow* d) {
      auto* m = dynamic_cast<FWUserMsg*>(d);
      ASSERT_NE(m, nullptr);
      text = m->GetText();
    }));
  }
  std::vector<fs::path> Files() const {
    return {fs::directory_iterator(folder), fs::directory_iterator()};
  }
  fs::path folder;
};

TEST_F(TextToolTest, AnEmptyTextOrACancelEndsTheRunWithNothingWrittenOrShown) {
  // A copy, since the pointer leads to the live settings that a run may change.
  const TextToolSettings before = *TextToolSavedSettings();
  Atlas::FS_Locator file;
  Entry("");
  // Item 17 is the depth field. The settings dialog still appears after an empty text, and
  // confirming it with a depth of 12 must not save anything.
  Settings([](FWWindow* d) { TypeInto(d, 17, "12"); });
  EXPECT_FALSE(TextToolCommand(file));
  Entry("A", FWKey::kEscape);
  EXPECT_FALSE(TextToolCommand(file));
  Entry("A");
  Settings([](FWWindow* d) { TypeInto(d, 17, "12"); }, FWKey::kEscape);
  EXPECT_FALSE(TextToolCommand(file));
  Entry("A");
  Settings();
  user->Then(DialogUser::Press(FWKey::kEscape));  // the save dialog
  EXPECT_FALSE(TextToolCommand(file));
  EXPECT_EQ(user->titles.size(), 8u) << "two, one, two and three dialogs; no message";
  EXPECT_EQ(TextToolSavedSettings()->depth, before.depth);
  EXPECT_TRUE(TextToolSavedSettings()->text.empty());
  EXPECT_TRUE(Files().empty());
}

// Spaces and line breaks write a file without groups; the settings are
// saved, and the next run starts from them.
TEST_F(TextToolTest, ASuccessfulRunWritesTheFileAndSavesTheSettingsForTheNext) {
  Atlas::FS_Locator file;
  Entry(" \n ");
  Settings([](FWWindow* d) { TypeInto(d, 17, "12"); });
  SaveAs(folder / "spaces");
  ASSERT_TRUE(TextToolCommand(file));
  EXPECT_EQ(fs::path(file.PathString()).parent_path(), folder);
  const std::string bytes = Contents(file.PathString());
  EXPECT_GT(bytes.size(), 0u);
  // The text has no visible shapes, so the export is valid but holds no group tag.
  EXPECT_EQ(bytes.find("GRUP"), std::string::npos);
  EXPECT_EQ(Files().size(), 1u) << "no temporary file is left";
  EXPECT_EQ(TextToolSavedSettings()->depth, 12);

  // This run is cancelled after showing the saved depth. The saved text must still be the one from
  // the last successful run, not "AB".
  Entry("AB");
  Settings([](FWWindow* d) { EXPECT_EQ(FWGetEditTextFloat(d, 17), 12); }, FWKey::kEscape);
  EXPECT_FALSE(TextToolCommand(file));
  EXPECT_EQ(std::string(TextToolSavedSettings()->text.begin(), TextToolSavedSettings()->text.end()), " \n ");

  Entry("AB");
  Settings();
  SaveAs(folder / "ab");
  ASSERT_TRUE(TextToolCommand(file));
  const std::string ab = Contents(file.PathString());
  std::size_t groups = 0;
  for (std::size_t at = ab.find("GRUP"); at != std::string::npos; at = ab.find("GRUP", at + 1)) ++groups;
  // The default bevel size is 0, so each letter has only its extrusion, front face and back face:
  // 3 * 2 = 6.
  EXPECT_EQ(groups, 6u) << "extrusion and faces of A and B";
}

TEST_F(TextToolTest, AFontThatCannotBeReadShowsThatAnErrorOccurred) {
  const fs::path notAFont = folder / "broken.pfb";
  // The first line looks like a Type 1 font, but no font data follows it.
  std::ofstream(notAFont) << "%!PS-AdobeFont-1.0: broken";
  Atlas::FS_Locator file;
  // Choosing the last entry opens the file dialog from inside this step. The answer queued next is
  // therefore used before this step goes on to press OK, item 1.
  user->Then([&](FWWindow* d) {
    TypeInto(d, kTextItem, "A");
    testing::Choose(d, kFontListItem, std::int32_t(static_cast<TextAndFontDialog*>(d)->Fonts().size()) - 1);
    d->DoControl(d->ViewMngr().FindViewById(1));
  });
  user->Then(DialogUser::Press(FWKey::kReturn, [&](FWWindow* d) {
    TypeInto(d, FD_FileDialogWindow::kNameItem, notAFont.string());
  }));
  Settings();
  std::string message;
  Message(message);
  EXPECT_FALSE(TextToolCommand(file));
  EXPECT_EQ(message, "Sorry, the text could not be processed because an error occurred.");
  // The one file is the broken font itself, so the failed run added nothing.
  EXPECT_EQ(Files().size(), 1u);
  EXPECT_TRUE(TextToolSavedSettings()->font.faceName.empty() && !TextToolSavedSettings()->font.IsType1());
}

// The two general exception types get the general reason, as does an exception from outside the
// tool. A new exception type needs its own entry in the choice to get its own text.
TEST_F(TextToolTest, TheReasonIsChosenByTheExceptionsExactType) {
  struct Case {
    std::exception_ptr error;
    const char* reason;
  };
  const Case cases[] = {
      {std::make_exception_ptr(Mod_SelfIntersectingX()), "one or more characters generated self-intersecting curves"},
      {std::make_exception_ptr(Mod_InvalidCurvesX()), "one or more characters generated invalid curves"},
      {std::make_exception_ptr(Mod_CantTriangulateX()), "the resulting polygons could not be triangulated"},
      {std::make_exception_ptr(Bvl_DegenerateBevelX()), "the beveling process resulted in degenerate polygon"},
      {std::make_exception_ptr(Mod_ExceptionX()), "an error occurred"},
      {std::make_exception_ptr(Bvl_ExceptionX()), "an error occurred"},
      {std::make_exception_ptr(std::runtime_error("disk")), "an error occurred"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextToolErrorText(c.error), std::string("Sorry, the text could not be processed because ") + c.reason + ".");
}

// Two groups; asking for the second one's points fails.
class FailingSource : public BabelLib::Bab_CoordinateSource {
 public:
  FailingSource() {
    for (int i = 0; i < 2; ++i) {
      records_[i].id = i;
    }
  }
  int GetGroupCount() override { return 2; }
  void SetCurrentGroup(int id) override { current_ = id; }
  void GetGroupName(std::string& out) override { out = "Group " + std::to_string(current_); }
  // Restarts the walk at group 0 as well as returning it, so the groups can be walked more than
  // once.
  GroupSpace::Group* FirstGroup() override { return &records_[walk_ = 0]; }
  // Gives group 1 once after group 0, then null to end the walk.
  GroupSpace::Group* NextGroup() override { return walk_ == 0 ? &records_[++walk_] : nullptr; }
  int GetPointCount() override {
    // Group 0 answers normally, so the failure arrives only when the export reaches the second
    // group.
    if (current_ == 1) throw std::runtime_error("failed part-way");
    return 0;
  }
  bool HasPoints() override { return true; }

 private:
  GroupSpace::Group records_[2];
  int current_ = -1, walk_ = 0;
};

// The file is written beside the chosen one and renamed over it only when
// the export succeeded.
TEST_F(TextToolTest, AFailedWriteLeavesNoFileAndAnEarlierFileUntouched) {
  const fs::path chosen = folder / "model.fac";
  FailingSource source;
  // The save must pass the exception on to its caller after removing its temporary file, which the
  // empty folder then proves.
  EXPECT_THROW(TextToolSaveFact(source, Atlas::FS_Locator(chosen.string().c_str())), std::runtime_error);
  EXPECT_TRUE(Files().empty());

  // The unnamed stream closes at the end of the statement, so the content is on disk before the
  // save begins.
  std::ofstream(chosen) << "the earlier model";
  // A handler is needed here because the error text is made from the exception currently being
  // handled.
  try {
    TextToolSaveFact(source, Atlas::FS_Locator(chosen.string().c_str()));
    ADD_FAILURE() << "the export failed";
  } catch (...) {
    EXPECT_EQ(TextToolErrorText(std::current_exception()),
              "Sorry, the text could not be processed because an error occurred.");
  }
  EXPECT_EQ(Contents(chosen), "the earlier model");
  EXPECT_EQ(Files().size(), 1u);
}

// Comparing the pointers shows that a second setup creates no new settings, and the depth of 7
// shows that it does not reset them either.
TEST_F(TextToolTest, SetUpTwiceKeepsTheToolAndTeardownReleasesIt) {
  TextToolSettings* saved = TextToolSavedSettings();
  saved->depth = 7;
  TextToolSetup();
  EXPECT_EQ(TextToolSavedSettings(), saved);
  EXPECT_EQ(TextToolSavedSettings()->depth, 7);
  TextToolTeardown();
  EXPECT_FALSE(TextToolIsSetUp());
  EXPECT_EQ(TextToolSavedSettings(), nullptr);
  Atlas::FS_Locator file;
  // No answers are queued: without a tool the command has to return false before opening a dialog.
  EXPECT_FALSE(TextToolCommand(file));
  // Sets the tool up again, which also leaves the fixture's TearDown in its usual state.
  TextToolSetup();
  ASSERT_TRUE(TextToolIsSetUp());
  EXPECT_EQ(TextToolSavedSettings()->depth, 30) << "the defaults again";
}

}  // namespace
}  // namespace Glyphar
