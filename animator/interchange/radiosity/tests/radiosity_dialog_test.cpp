// The radiosity dialog on the headless screen: what it shows from the
// settings, its fields' limits, its list buttons, and each change one undo
// step that undo takes back.
#include "animator/interchange/radiosity/radiosity_dialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/dialogs/tests/undo_scene_fixture.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_texts.h"
#include "animator/interchange/radiosity/tests/solution_authoring.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "base/ticks.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"

namespace {

// Drives the radiosity dialog on the headless screen through its own control handler and typed
// fields, then checks the controls and the settings behind them. The settings are one shared
// object reached through GetRadiositySettings, so the fixture clears their lists before and after
// a test. Most tests change a field or the selection, click a control by its id, and compare
// settings, undo depth and control state. Where a test writes the settings itself, it calls
// RadiosityDialogApply to bring the controls up to date.
class RadiosityDialogTest : public UndoSceneTest {
 protected:
  // The screen has to run before a dialog is created on it, and the lists are emptied before the
  // dialog shows them. If no dialog comes up, the ASSERT makes the test framework skip the test
  // body, which would otherwise use a null pointer.
  void SetUp() override {
    UndoSceneTest::SetUp();
    screen_.Start();
    RadiosityClearLists(&GetRadiositySettings());
    RadiosityDialogCreate();
    ASSERT_NE(RadiosityDialog(), nullptr);
    RadiosityDialogUpdate();
  }
  void TearDown() override {
    RadiosityDialogClose();
    RadiosityClearLists(&GetRadiositySettings());
    screen_.Stop();
    UndoSceneTest::TearDown();
  }
  static DFWDialogRadiosity* Dialog() { return RadiosityDialog(); }
  static RadiositySettings& Settings() { return GetRadiositySettings(); }
  // Hands the view straight to the dialog's control handler, with no mouse event in between. The
  // view's own state is not touched, so a test must set a selection or check mark first.
  static void Click(std::int32_t id) { Dialog()->DoControl(Dialog()->ViewMngr().FindViewById(id)); }
  static std::string Field(std::int32_t id) {
    FWDynamicString text;
    FWGetEditTextString(Dialog(), id, text);
    return text.CString();
  }
  // The view is dereferenced unchecked, so the id must belong to a control of this dialog.
  static bool Active(std::int32_t id) { return !Dialog()->ViewMngr().FindViewById(id)->IsDisabled(); }
  static ListBox* List(std::int32_t id) { return FWFindControl<ListBox>(Dialog(), id); }
  static void Select(std::initializer_list<Element*> elements) {
    Selection_Clear();
    for (Element* e : elements) Selection_AddOrRemove(e);
  }

  HeadlessDialogScreen screen_;
};

TEST_F(RadiosityDialogTest, TheControlsShowTheSettings) {
  EXPECT_EQ(Field(15), "Rad00001.fac");
  EXPECT_EQ(Field(25), "7200");
  EXPECT_EQ(Field(26), "3");
  EXPECT_EQ(FWGetRadioButtonSetValue(Dialog(), 8), 1);
  EXPECT_FALSE(Active(7)) << "the interval waits for automatic read-back";
  EXPECT_FALSE(Active(50)) << "no newer solution";
  // Written behind the dialog's back: no undo step is made, and the controls learn of it from the
  // Apply call below.
  Settings().options.method = 1;
  Settings().reloadMode = kRadiosityReloadAutomatic;
  RadiosityDialogApply();
  EXPECT_EQ(FWGetPopupValue(Dialog(), 23), 1);
  EXPECT_TRUE(Active(7));
  EXPECT_EQ(Dialog()->StatusText(), RadiosityText(kRadiosityDialogList, 2).CString());
}

TEST_F(RadiosityDialogTest, TheTimeLimitIsHeldToItsRangeAndEachChangeIsOneUndoStep) {
  const std::int32_t depth = Undo_Depth();
  // Typing goes through the range check: -5 is stored as 0 and 100000 as 32760. The field is
  // rewritten too, so it shows the stored 32760 and not the text typed. Two stored changes make
  // two undo steps.
  TypeInto(Dialog(), 25, "-5");
  EXPECT_EQ(Settings().options.timeLimit, 0);
  TypeInto(Dialog(), 25, "100000");
  EXPECT_EQ(Settings().options.timeLimit, 32760);
  EXPECT_EQ(Field(25), "32760");
  EXPECT_EQ(Undo_Depth(), depth + 2);
  TypeInto(Dialog(), 15, "Rad00001.fac");
  EXPECT_EQ(Undo_Depth(), depth + 2) << "the same result name";
  TypeInto(Dialog(), 15, "Hall.fac");
  EXPECT_EQ(Undo_Depth(), depth + 3);

  // Steps come back newest first. The first undo takes back Hall.fac, the second takes back 32760,
  // which leaves the 0 of the step before and not the initial 7200.
  Undo_PerformStep();
  EXPECT_STREQ(Settings().resultName.CString(), "Rad00001.fac");
  Undo_PerformStep();
  EXPECT_EQ(Settings().options.timeLimit, 0);
}

TEST_F(RadiosityDialogTest, AddingAndRemovingListEntries) {
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  Element* camera = Add(kKindCamera);
  // Measured after the three elements exist, so whatever adding them does to the undo depth stays
  // out of the counts below.
  const std::int32_t depth = Undo_Depth();
  Select({camera});
  Click(43);
  EXPECT_TRUE(Settings().lights.empty());
  EXPECT_EQ(Undo_Depth(), depth) << "a camera adds nothing";
  Select({light});
  // The second click finds the light already listed, so it adds neither an entry nor an undo step.
  Click(43);
  Click(43);
  EXPECT_EQ(Settings().lights.size(), 1u);
  EXPECT_EQ(List(1045)->Items().Count(), 1);
  // The light in this selection is passed over, since the objects list takes only the group. The
  // depth is then two higher: one step for the light's first click and one for this one.
  Select({group, light});
  Click(48);
  ASSERT_EQ(Settings().objects.size(), 1u);
  EXPECT_EQ(Undo_Depth(), depth + 2);

  // Puts a solution into the reader as if a read-back had loaded it, so that removing the group's
  // row can be seen to drop the solution along with the entry.
  auto solution = std::make_unique<RadiositySolution>();
  solution->element = group;
  RadiosityReaderOf(&Settings()).solutions.push_back(std::move(solution));
  ListTraversal<ListBoxItem> rows(&List(1047)->Items());
  rows.First()->SetSelected(true);
  Click(49);
  EXPECT_TRUE(Settings().objects.empty());
  EXPECT_EQ(RadiosityFindSolution(&Settings(), group), nullptr);

  // Unchecking a light's row takes it out of the export.
  ListTraversal<ListBoxItem> lights(&List(1045)->Items());
  lights.First()->SetChecked(false);
  // SetChecked changes only the row; this call makes the dialog carry the new state over to the
  // entry's exported flag as an undoable change.
  Click(1045);
  EXPECT_EQ(Settings().lights[0].exported, 0);
  Undo_PerformStep();
  EXPECT_EQ(Settings().lights[0].exported, 1);
}

TEST_F(RadiosityDialogTest, TheLoadButtonWaitsForANewerSolution) {
  // Gives the settings a result file to point to, which the next lines need as the path to write
  // to.
  RadiosityUseTempResult(&Settings());
  radiosity_test::AuthoredSolution s;
  s.id = 1;
  std::ofstream(Settings().resultFile.PathString(), std::ios::binary) << radiosity_test::SolutionBytes(s);
  RadiosityCloseOutput(&Settings(), true);
  RadiosityDialogApply();
  EXPECT_FALSE(Active(50));
  EXPECT_EQ(Dialog()->StatusText(), "Solution 1 is in use.") << "no title read yet";
  s.id = 2;
  // Each stream is a temporary that closes at the end of its statement, so the file is complete
  // before the dialog looks at it.
  std::ofstream(Settings().resultFile.PathString(), std::ios::binary | std::ios::trunc)
      << radiosity_test::SolutionBytes(s);
  RadiosityDialogApply();
  EXPECT_TRUE(Active(50));
  Click(50);
  EXPECT_EQ(Settings().solutionId, 2);
  EXPECT_FALSE(Active(50));
}

// A clock the test moves.
std::uint64_t gNow = 1'000'000'000;
std::uint64_t DrivenNow() { return gNow; }
void DrivenSleep(std::uint64_t ns) { gNow += ns; }

TEST_F(RadiosityDialogTest, TheIdleRefreshFollowsTheSolutionOnDiskOncePerSecond) {
  // The dialog is closed and created again under the driven clock, so that a time it notes while
  // starting up comes from the same clock as its later idle calls.
  const FWTickSource before = FWSetTickSource({DrivenNow, DrivenSleep});
  RadiosityDialogClose();
  RadiosityDialogCreate();
  RadiosityDialogUpdate();
  RadiosityUseTempResult(&Settings());
  radiosity_test::AuthoredSolution s;
  s.id = 4;
  std::ofstream(Settings().resultFile.PathString(), std::ios::binary) << radiosity_test::SolutionBytes(s);
  RadiosityCloseOutput(&Settings(), true);
  Dialog()->DoIdle();
  EXPECT_FALSE(Active(50)) << "not a second yet";
  // The clock counts nanoseconds, so this is 1.1 seconds, just past the one-second refresh. The
  // idle call before it came at an unchanged time and had to leave the button disabled.
  gNow += 1'100'000'000;
  Dialog()->DoIdle();
  EXPECT_TRUE(Active(50));
  EXPECT_EQ(Dialog()->StatusText(), "Solution 2 is ready to load.");
  // The clock is global and must go back before other tests run. The checks above are EXPECTs,
  // which do not return early; a failing ASSERT there would skip this line.
  FWSetTickSource(before);
}

}  // namespace

namespace {

// The rows show their kinds' icons, as the program's start-up caches them.
TEST_F(RadiosityDialogTest, TheRowsShowTheirKindsIcons) {
  // The icon cache outlives a single test, so an icon is added only when it is not there yet.
  for (std::int32_t id : {510, 530})
    if (!FindCachedIcon(id)) ASSERT_TRUE(AddCachedIcon(id));
  ASSERT_NE(FindCachedIcon(510), nullptr) << "the light's art";
  ASSERT_NE(FindCachedIcon(530), nullptr) << "the group's art";
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  Select({light});
  Click(43);
  Select({group});
  Click(48);
  ListTraversal<ListBoxItem> lights(&List(1045)->Items());
  ListTraversal<ListBoxItem> groups(&List(1047)->Items());
  // Compares pointers: the row must use the cached icon itself, not an equal copy.
  EXPECT_EQ(lights.First()->GetIcon(), FindCachedIcon(510));
  EXPECT_EQ(groups.First()->GetIcon(), FindCachedIcon(530));
}

}  // namespace
