// Animation > Import Scene Motion... with what the program installs: the
// menu's command, the open dialog, the unmatched-track, object and option
// dialogs on the headless screen, and the motion passes; the user's answers
// reach the keys.
#include "animator/dialogs/motion_export_dialogs.h"
#include "animator/dialogs/motion_import_dialogs.h"
#include "animator/dialogs/small_dialogs_install.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/files/project_state.h"
#include "animator/interchange/motion/motion_import_install.h"
#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/palettes/scene_commands_install.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/motion_export_menu.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/preferences_commands.h"
#include "animator/scene/undo_ring.h"
#include "base/math/rotation_order.h"
#include <regex>
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/static_text.h"
#include "framework/controls/radio_button_set.h"
#include "framework/tests/file_dialog_double.h"

using namespace motion_test;

namespace {

// Drives Animation-menu commands on the headless screen, with ScriptedDialogs standing in for the
// open and save dialogs. The menu call returns only once its dialogs have been answered, so a test
// queues the first look and answer before it calls the command, and each answer queues the look at
// the dialog after it. The checks then read what the command left in the scene, in the alerts or
// on disk.
class MotionMenuRoad : public DialogScreenTest<MotionSceneTest> {
 protected:
  void SetUp() override {
    DialogScreenTest<MotionSceneTest>::SetUp();
    clicker_ = std::make_unique<DialogClicker>();
    SceneCommands_Install();
    MotionImports_Install();
    FileDialogs::Install(&file_);
    // The flag lives outside the fixture, so TearDown has to clear it again for the tests that
    // follow.
    Project_State().open = true;
  }
  void TearDown() override {
    Project_State().open = false;
    // file_ is a member, so its address must be taken out before the fixture is destroyed.
    FileDialogs::Install(nullptr);
    MotionImports_Uninstall();
    SceneCommands_Uninstall();
    clicker_.reset();
    DialogScreenTest<MotionSceneTest>::TearDown();
  }
  // Looks at the next dialog in front, then presses Return in it.
  void ThenOk(std::function<void(FWWindow*)> look, std::function<void()> after = {}) {
    // This only queues the look and the answer and returns before a dialog is open, hence the copy
    // of after. Return goes first, then after, which can queue the next dialog.
    clicker_->LookNext(std::move(look), [this, after] {
      Key(FWKey::kReturn);
      if (after) after();
    });
  }

  ScriptedDialogs file_;
  std::unique_ptr<DialogClicker> clicker_;
};

TEST_F(MotionMenuRoad, TheUsersAnswersInTheDialogsReachTheKeysOfTheNewSkeleton) {
  file_.answer = Fixture("walk.bvh");
  std::vector<std::string> listed, titles;
  // Three dialogs come in this order: the unmatched tracks, the object choice, the options. They
  // are nested because the look at each one is queued only when the one before has had its Return.
  ThenOk(
      [&](FWWindow* unmatched) {
        auto* list = FWFindControl<ListBox>(unmatched, kUnmatchedMotionList);
        // A failed ASSERT leaves only this lambda, not the test. The list then stays empty and the
        // comparison after the command fails too.
        ASSERT_NE(list, nullptr);
        for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
          listed.push_back(n->item->GetText().CString());
      },
      [&] {
        // Choice 1 is the one that shows up below as subtype 4 on the neck.
        ThenOk([&](FWWindow* object) { FWSetRadioButtonSetValue(object, kMotionObjectChoice, 1, nullptr); },
               [&] {
                 clicker_->LookNext(
                     [&](FWWindow* options) {
                       // The text is copied out here because it is compared only after the command
                       // has returned.
                       titles.push_back(FWGetStaticText(options, kMotionImportTitle).CString());
                     },
                     [&] {
                       // Typed into the first field, which has the focus.
                       Type("@*2");
                       Key(FWKey::kReturn);
                     });
               });
      });
  AnimationMenu_Command(kMenuAnimation, 4);
  EXPECT_EQ(file_.titles.size(), 1u);
  EXPECT_EQ(listed, (std::vector<std::string>{"Hips", "Chest", "Neck"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"BVH motion import"}));
  // The message is evaluated only when the expectation fails, and then there is a first alert to
  // show.
  EXPECT_TRUE(feedback_.alerts.empty()) << feedback_.alerts[0];
  Element* hips = Named("Hips");
  Element* neck = Named("Neck");
  ASSERT_TRUE(hips && neck);
  // The file holds 1.5 here, as the undo test below reads it with no expression, and 1.5 * 2 is
  // 3.0. Component 3 keeps its 2.5, so the expression stayed with its own field.
  EXPECT_EQ(Sample(hips, 1010, 2, 1), 3.0) << "the X position expression doubled the value read";
  EXPECT_EQ(Sample(hips, 1010, 3, 1), 2.5) << "and nothing else";
  EXPECT_EQ(neck->kindData.subtype, 4) << "coloured bones, as chosen";
}

TEST_F(MotionMenuRoad, ACancelInAnyDialogMakesNothing) {
  file_.answer = Fixture("walk.bvh");
  for (int dialog = 0; dialog < 3; ++dialog) {
    SCOPED_TRACE(dialog);
    // Return in the dialogs before, Escape in this one.
    std::function<void()> answer = [this] {
      clicker_->LookNext([](FWWindow*) {}, [this] { Key(FWKey::kEscape); });
    };
    // Each turn wraps the chain in one more Return: for dialog 2 the answers become Return,
    // Return, Escape, and for dialog 0 the Escape stands alone. The inner answer is captured by
    // copy, since a reference would make the new function call itself.
    for (int before = 0; before < dialog; ++before)
      answer = [this, answer] { ThenOk([](FWWindow*) {}, answer); };
    // Queues the first look only; the dialogs open in the command below.
    answer();
    AnimationMenu_Command(kMenuAnimation, 4);
    EXPECT_TRUE(SceneElements().empty());
    EXPECT_TRUE(feedback_.alerts.empty());
  }
}

// Matched joints that turn in another order than the file's take its
// orders when the user says so; Edit > Undo then gives back the orders and
// the keys together.
TEST_F(MotionMenuRoad, OneEditUndoTakesBackAnImportThatGaveTheJointsTheFilesRotationOrders) {
  // The first import only makes the skeleton, so that the second finds every track matched by
  // name.
  MotionImportState first;
  ASSERT_TRUE(ImportOntoNewScene(first, Fixture("walk.bvh")));
  MotionImport_Release(first);
  Element* hips = Named("Hips");
  Element* chest = Named("Chest");
  ASSERT_TRUE(hips && chest);
  // Any order but the file's YXZ would do, so that taking the file's order is a visible change.
  for (Element* joint : {hips, chest}) Element_SetRotationMode(joint, Atlas::kRotateXYZ);
  // A marker in place of the file's 1.5: reading 1.5 after the import and 99 after the undo shows
  // that the keys went both ways.
  Curve_FrameTablePut(Channel_GetCurve(Channel_FindById(Element_GetChannels(hips), 1010), 2), 1, 99.0);

  // Made after the edits above, so the single undo below concerns the import. It is destroyed at
  // the end of the test body, before TearDown removes the folder with its slot files.
  UndoRing undo(scratch_);
  file_.answer = Fixture("walk.bvh");
  bool offered = false;
  clicker_->LookNext([&](FWWindow* options) { offered = FWGetStaticText(options, kMotionImportTitle).Length() > 0; },
                     [this] { clicker_->ClickNext(kMotionImportOrders, [this] { Key(FWKey::kReturn); }); });
  AnimationMenu_Command(kMenuAnimation, 4);
  ASSERT_TRUE(offered) << "every track matched: only the options are asked";
  EXPECT_TRUE(feedback_.alerts.empty()) << feedback_.alerts[0];
  EXPECT_EQ(Element_GetRotationMode(hips), Atlas::kRotateYXZ);
  EXPECT_EQ(Element_GetRotationMode(chest), Atlas::kRotateYXZ);
  EXPECT_EQ(Sample(hips, 1010, 2, 1), 1.5);

  ASSERT_TRUE(Undo_IsAvailable());
  EXPECT_TRUE(EditCommands_Run(kEditItemUndo));
  EXPECT_EQ(Element_GetRotationMode(hips), Atlas::kRotateXYZ);
  EXPECT_EQ(Element_GetRotationMode(chest), Atlas::kRotateXYZ);
  EXPECT_EQ(Sample(hips, 1010, 2, 1), 99.0);
}

// Animation > Export Motion with the program's option dialogs: each
// format's dialog opens before the save dialog, the decimals typed in it
// reach the values written, and the file is recognised as its format.
TEST_F(MotionMenuRoad, EachExportFormatWritesTheDecimalsTypedInItsOptionsDialog) {
  // Five decimals in every value, so that a writer that ignored the typed 2 would show more than
  // two.
  const std::string motion = Scratch("fine.bvh",
                                     "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition "
                                     "Zposition Zrotation Xrotation Yrotation\n}\nMOTION\nFrames: 1\nFrame Time: "
                                     "0.033333\n1.23456 2.34567 3.45678 10.12345 20.12345 30.12345\n")
                                   .string();
  MotionImportState imported;
  ASSERT_TRUE(ImportOntoNewScene(imported, motion));
  MotionImport_Release(imported);
  Element* hips = Named("Hips");
  ASSERT_NE(hips, nullptr);
  Selection_Add(hips);
  // Use EXPECT rather than ASSERT from here to the uninstall, as a failed ASSERT would return with
  // the dialogs still installed.
  SmallDialogs_Install();
  const struct {
    std::int16_t item;
    const char* name;
    std::int16_t kind;
  } cases[] = {{1, "walk.bva", kMotionBVA}, {2, "walk.bvh", kMotionBVH}, {3, "walk.twa", kMotionTWA}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ScratchPath(c.name).string();
    file_.answer = path;
    file_.titles.clear();
    // A start value that cannot pass the check for 0, so a dialog that never opens fails the test.
    std::size_t savesBefore = 99;
    clicker_->LookNext(
        [&](FWWindow* options) {
          savesBefore = file_.titles.size();
          FWSetEditTextString(options, kExportDecimals, FWDynamicString("2"), nullptr);
        },
        [this] { Key(FWKey::kReturn); });
    MotionExportMenu_Command(0, c.item);
    EXPECT_EQ(savesBefore, 0u) << "the options come before the save dialog";
    EXPECT_EQ(file_.titles.size(), 1u);
    EXPECT_TRUE(feedback_.alerts.empty()) << feedback_.alerts[0];
    EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(path.c_str())), c.kind);
    std::istringstream lines(ReadText(path));
    // A number must start the line or follow white space, which passes over digits inside names.
    // Group 2 holds the decimals: "10.12" gives "12", of length 2, and a whole number does not
    // match.
    const std::regex number(R"((^|[\s\t])-?\d+\.(\d+))");
    int withTwo = 0, withMore = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Time") != std::string::npos) continue;  // the frame time keeps its own precision
      for (auto m = std::sregex_iterator(line.begin(), line.end(), number); m != std::sregex_iterator(); ++m) {
        const std::size_t digits = (*m)[2].length();
        withTwo += digits == 2;
        withMore += digits > 2;
      }
    }
    // Without this, a file with no decimal numbers at all would pass.
    EXPECT_GT(withTwo, 0);
    EXPECT_EQ(withMore, 0);
  }
  SmallDialogs_Uninstall();
}

}  // namespace
