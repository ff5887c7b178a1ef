// The session settings dialog and the session manager on the headless
// screen: what they show, and each edit one undo step.
#include "animator/dynamics/sessions/bullet_session_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/dialogs/tests/undo_scene_fixture.h"
#include "animator/dynamics/sessions/bullet_session_commands.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/scene/rigid_body_sessions.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"

namespace {

// Stands in for the name prompt: it records each suggested name and the last length limit, then
// gives the prepared answer. A null answer acts as Cancel and leaves the name untouched.
class Names : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t maximum) override {
    asked.push_back(name);
    lastMaximum = maximum;
    if (!answer) return false;
    name = answer;
    return true;
  }
  const char* answer = nullptr;
  std::vector<std::string> asked;
  std::int32_t lastMaximum = 0;
};

class BulletSessionDialogTest : public dynamics_test::DynamicsTest {
 protected:
  // The screen must run before the dialog is created on it, and the name prompt is replaced before
  // a command can ask for one.
  void SetUp() override {
    DynamicsTest::SetUp();
    screen_.Start();
    AskForNameDialogs::Install(&names);
    BulletSessionDialogCreate();
    ASSERT_NE(BulletSessionDialog(), nullptr);
  }
  // Takes things down in the reverse order: the dialog while the screen still runs, then the
  // pointer to this fixture's prompt, which would dangle after the test. The session list is
  // global and is emptied so that the next test starts without sessions.
  void TearDown() override {
    BulletSessionDialogDestroy();
    AskForNameDialogs::Install(nullptr);
    BulletSessionsClear();
    screen_.Stop();
    DynamicsTest::TearDown();
  }
  static DFWBulletSessionDialog* Dialog() { return BulletSessionDialog(); }
  static std::string FieldText(FWWindow* w, std::int32_t id) {
    FWDynamicString text;
    FWGetEditTextString(w, id, text);
    return text.Data();
  }
  static std::string Name(std::int32_t i) {
    FWStr<255> n;
    BulletSessionName(i, n);
    return n.Data();
  }
  static void Add(const char* name) { BulletSessionAppend(FWStr<255>(name)); }

  Names names;
  HeadlessDialogScreen screen_;
};

TEST_F(BulletSessionDialogTest, ANewSessionIsAskedForTrimmedShownAndCurrentInOneUndoStep) {
  Add("first");
  // Blanks are trimmed to nothing, and a new session with no name left is called "<unnamed>".
  names.answer = "   ";
  ASSERT_TRUE(RigidBodySessionCommands::Get() != nullptr);
  RigidBodySessionCommands::Get()->RigidBodySession_New();
  EXPECT_EQ(names.lastMaximum, 255);
  ASSERT_EQ(BulletSessionCount(), 2);
  EXPECT_EQ(Name(1), "<unnamed>");
  EXPECT_EQ(BulletCurrentSessionIndex(), 1);
  EXPECT_TRUE(BulletSessionDialogOpen());
  EXPECT_EQ(std::string(Dialog()->GetTitle().Data()), "Bullet Session <unnamed>");
  // One undo takes back the whole command.
  Undo_PerformStep();
  EXPECT_EQ(BulletSessionCount(), 1);

  names.answer = nullptr;  // cancelled
  EXPECT_FALSE(BulletSessionNew());
  EXPECT_EQ(BulletSessionCount(), 1);
}

TEST_F(BulletSessionDialogTest, TheWholeRangeShowsTheAnimationsFramesAndDimsTheOwnRange) {
  Add("s");
  const ProjectTime saved = gProjectTime;
  // With equal start and end the animation has a single frame, so the range is shown as 0 to 0.
  gProjectTime.endTime = gProjectTime.startTime;  // one frame
  BulletSessionDialogShow(true, 0);
  EXPECT_EQ(FieldText(Dialog(), 12), "0");
  EXPECT_EQ(FieldText(Dialog(), 13), "0");
  // The project time is global and is put back before the next click, after which the last frame
  // reads 299.
  gProjectTime = saved;
  ClickBox(Dialog(), 11, false);
  EXPECT_EQ(BulletSessionAt(0)->wholeRange, 0);
  EXPECT_EQ(FieldText(Dialog(), 13), "299");
  Undo_PerformStep();
  EXPECT_EQ(BulletSessionAt(0)->wholeRange, 1);
}

TEST_F(BulletSessionDialogTest, FieldsTakeTheirRulesAndEachEditIsOneUndoStep) {
  Add("s");
  BulletSessionDialogShow(true, 0);
  struct Case {
    std::int32_t field;
    const char* typed;
    const char* shown;
  } cases[] = {{8, "0", "1"}, {8, "-4", "1"}, {9, "0", "0"}};
  for (const Case& c : cases) {
    TypeInto(Dialog(), c.field, c.typed);
    EXPECT_EQ(FieldText(Dialog(), c.field), c.shown) << c.field << " " << c.typed;
  }
  EXPECT_EQ(BulletSessionAt(0)->stepsPerFrame, 1);
  EXPECT_EQ(BulletSessionAt(0)->subSteps, 0);
  TypeInto(Dialog(), 6, "-1.5");
  EXPECT_EQ(BulletSessionAt(0)->gravity, -1.5);
  Undo_PerformStep();
  EXPECT_EQ(BulletSessionAt(0)->gravity, -9.81);
  // The edit before gravity was the 0 typed for the sub-steps, so this second undo brings back
  // their default of 10.
  Undo_PerformStep();
  EXPECT_EQ(BulletSessionAt(0)->subSteps, 10);
}

TEST_F(BulletSessionDialogTest, ThePopupListsTheSetsAndOnlyAChangedChoiceIsRecorded) {
  Add("s");
  BulletSessionAt(0)->selectionSet = sets[1];
  BulletSessionDialogShow(true, 0);
  auto* popup = FWFindControl<Popup>(Dialog(), 3);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetItemCount(), 4);
  // A popup value n stands for sets[n - 1]: sets[1] shows as 2, and choosing 3 below gives
  // sets[2].
  EXPECT_EQ(FWGetPopupValue(Dialog(), 3), 2);
  // Choosing the set already in use must not leave an empty undo step, so the ring index has to
  // stay where it is.
  const std::int32_t before = Undo_RingIndex();
  Dialog()->DoControl(popup);  // the same set again
  EXPECT_EQ(Undo_RingIndex(), before);
  FWSetPopupValue(Dialog(), 3, 3, nullptr);
  Dialog()->DoControl(popup);
  EXPECT_EQ(BulletSessionAt(0)->selectionSet, sets[2]);
  Undo_PerformStep();
  EXPECT_EQ(BulletSessionAt(0)->selectionSet, sets[1]);
}

TEST_F(BulletSessionDialogTest, TheManagerDeletesTheSelectedRowsKeepingTheCurrentSessionInOneStep) {
  for (const char* n : {"a", "b", "c", "d"}) Add(n);
  // The current session is the last one, behind both deleted rows. Its index must drop from 3 to 1
  // so that "d" stays current.
  BulletSessionSelect(3);
  DFWBulletManageDialog manager;
  ASSERT_EQ(manager.List()->GetItem(3)->GetText(), "d");
  manager.List()->SelectItem(1);
  manager.List()->SelectItem(2);
  manager.DeleteSelected();
  ASSERT_EQ(BulletSessionCount(), 2);
  EXPECT_EQ(Name(1), "d");
  EXPECT_EQ(BulletCurrentSessionIndex(), 1);
  EXPECT_EQ(manager.List()->GetItem(1)->GetText(), "d");
  Undo_PerformStep();
  EXPECT_EQ(BulletSessionCount(), 4);
}

TEST_F(BulletSessionDialogTest, RenamingToNothingChangesNothingAndANameIsCleaned) {
  Add("old");
  DFWBulletManageDialog manager;
  manager.List()->SelectItem(0);
  // Unlike a new session, a rename that trims to nothing is dropped: the old name stays and no
  // undo step is made.
  names.answer = " \t ";
  const std::int32_t before = Undo_RingIndex();
  manager.Rename();
  EXPECT_EQ(Name(0), "old");
  EXPECT_EQ(Undo_RingIndex(), before);
  // The prompt must offer the present name as its suggestion.
  EXPECT_EQ(names.asked.back(), "old");
  EXPECT_EQ(names.lastMaximum, 128);
  // The tab inside becomes a space and the trailing blanks are cut.
  names.answer = "new\tname  ";
  manager.Rename();
  EXPECT_EQ(Name(0), "new name");
  EXPECT_EQ(manager.List()->GetItem(0)->GetText(), "new name");
}

// New, rename, a drag of the rows and delete in the manager: one undo step
// each, and Undo gives back the list before it.
TEST_F(BulletSessionDialogTest, EachEditOfTheManagerIsOneUndoStep) {
  for (const char* n : {"a", "b", "c"}) Add(n);
  BulletSessionSelect(0);
  DFWBulletManageDialog manager;
  auto order = [] {
    std::string all;
    for (std::int32_t i = 0; i < BulletSessionCount(); ++i) all += Name(i);
    return all;
  };
  struct Case {
    const char* what;
    std::function<void()> edit;
    const char* after;
  };
  names.answer = "n";
  // Each case starts from "abc", because the undo at the end of the loop takes back the one
  // before.
  const Case cases[] = {
      {"new", [] { BulletSessionNew(); }, "abcn"},
      {"rename", [&] {
         manager.List()->SelectItem(1);
         manager.Rename();
       }, "anc"},
      {"drag", [&] {
         // Row "a" dragged below "c".
         manager.List()->RemoveItem(0);
         manager.List()->InsertItem(2, 0, FWDynamicString("a"), nullptr);
         manager.ApplyRowOrder();
       }, "bca"},
      {"delete", [&] {
         // Clears what the rename case may have left selected, so that only row 0 is deleted.
         manager.List()->DeselectAll();
         manager.List()->SelectItem(0);
         manager.DeleteSelected();
       }, "bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The undo of the previous case changed the sessions behind the manager, so its rows are
    // filled again before they are used.
    manager.Refill();
    const std::int32_t depth = Undo_Depth();
    c.edit();
    EXPECT_EQ(order(), c.after);
    EXPECT_EQ(Undo_Depth(), depth + 1);
    Undo_PerformStep();
    EXPECT_EQ(order(), "abc");
  }
}

}  // namespace
