// The manager's window on the headless window system: its layout, rows cut
// to their columns, check marks and buttons handed to the commands, and the
// log.
#include "farm/manager/window/tests/window_test_support.h"

#include "farm/manager/window/fw_cmd_view.h"
#include "farm/manager/window/fwg_list_box.h"
#include "farm/manager/window/fwg_status_windows.h"
#include "framework/controls/status_bar.h"
#include "framework/text_dialogs.h"
#include "framework/controls/push_button.h"
#include "framework/draw/fonts.h"
#include "framework/application.h"
#include "framework/draw_context.h"

namespace {

using namespace window_test;

// Each test changes the display state, passes it to the window with Update and then looks at the
// controls or at the recorded commands. Nothing reaches the window until Update is called. The
// state and the commands are members of the fixture, so they are still there while TearDown runs.
class FwgWindowTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    new FWApp;  // deleted with the program's end in TearDown
    window = new Fwg_Window(commands);
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(50, 50, 790, 570)));
    window->Show();
  }
  // The names carry the row's index, so a test can tell which row is left after a removal. The
  // marks are not given here; the new rows start out checked.
  void AddSlaves(int n) {
    for (int i = 0; i < n; ++i) state.AddSlaveRow({"slave" + std::to_string(i), "No Frame", "Idle"});
    window->Update(state);
  }
  // The centre of row i's check cell in the list.
  FWPoint CheckCell(Fwg_ListBox* list, std::int32_t slot) {
    const FWRect r = list->MarkCellRect(list->ColumnsRight(false), list->RowTop(slot));
    // FWPoint takes the vertical coordinate first, whereas FWRect's constructor takes left and top
    // first.
    return FWPoint(std::int16_t((r.top + r.bottom) / 2), std::int16_t((r.left + r.right) / 2));
  }
  // This point lies 3 units inside the row's text, away from the check cell, so a click there
  // selects the row instead of toggling it. The rectangle comes from the list's cached rows, so
  // draw the list before asking for it.
  FWPoint TextOf(Fwg_ListBox* list, std::int32_t slot) {
    const FWRect& r = list->CachedRow(slot).text;
    return FWPoint(std::int16_t((r.top + r.bottom) / 2), std::int16_t(r.left + 3));
  }

  RecordingCommands commands;
  Fwg_DisplayState state;
  Fwg_Window* window = nullptr;
};

TEST(FwgLayout, TheRectanglesOfA740By520ContentArea) {
  const Fwg_WindowLayout l = Fwg_Layout(FWRect(0, 0, 740, 520));
  struct Case {
    const char* name;
    FWRect got;
    int top, left, bottom, right;
  };
  // The numbers are in the order top, left, bottom, right, unlike FWRect's constructor. The middle
  // divider is at 740 / 2 = 370, each list stays 10 away from it, and the outer margins are 25,
  // which makes both lists 335 wide. The headings may overlap: job status ends at 311 while
  // completion starts at 291.
  const Case cases[] = {
      {"go", l.goStop, 5, 25, 25, 95},
      {"top divider", l.topDivider, 30, 25, 30, 715},
      {"bottom divider", l.bottomDivider, 370, 25, 370, 715},
      {"middle divider", l.middleDivider, 35, 370, 365, 370},
      {"jobs", l.jobsLabel, 35, 25, 47, 75},
      {"slaves", l.slavesLabel, 35, 380, 47, 430},
      {"remove job", l.removeJob, 35, 310, 55, 360},
      {"add slave", l.addSlave, 35, 605, 55, 655},
      {"remove slave", l.removeSlave, 35, 665, 55, 715},
      {"job name", l.jobHeadings[0], 63, 52, 75, 132},
      {"job status", l.jobHeadings[1], 63, 231, 75, 311},
      {"completion", l.jobHeadings[2], 63, 291, 75, 371},
      {"slave name", l.slaveHeadings[0], 63, 407, 75, 507},
      {"frame", l.slaveHeadings[1], 63, 530, 75, 630},
      {"slave status", l.slaveHeadings[2], 63, 585, 75, 685},
      {"job list", l.jobList, 80, 25, 360, 360},
      {"slave list", l.slaveList, 80, 380, 360, 715},
      {"log", l.log, 380, 25, 515, 715},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.top, c.top);
    EXPECT_EQ(c.got.left, c.left);
    EXPECT_EQ(c.got.bottom, c.bottom);
    EXPECT_EQ(c.got.right, c.right);
  }
  // The job list keeps its left edge when the content does not start at 0.
  EXPECT_EQ(Fwg_Layout(FWRect(100, 0, 840, 520)).jobList.left, 25);
}

TEST_F(FwgWindowTest, RowsAreCutToTheirColumnsButTheLastColumnNeverIs) {
  // The four texts of a job fill three columns, because the second is put in parentheses after the
  // name. Here the first two columns are too narrow for their texts.
  state.AddJobRow({"Shot", std::string(60, 'o') + ".png", "Rendering on every slave of the farm", "100.00 %"}, true);
  state.AddJobRow({"Short", "S.png", "Waiting", std::string(80, '9')}, true);
  window->Update(state);
  ASSERT_EQ(window->JobList()->Count(), 2);
  FWDrawContext context(window);
  const std::vector<std::string> shown = window->JobList()->Item(0)->ShownTexts(&context);
  const FWFontSpec font = context.GetFont();
  const auto width = [&](const std::string& s) { return FWGetTextWidth(font, s.data(), std::int32_t(s.size())); };
  ASSERT_EQ(shown.size(), 3u);
  // A text that ends in a parenthesis keeps it after the dots, so the shortened file name still
  // looks closed. The status has none and ends in the dots alone.
  EXPECT_EQ(shown[0].substr(shown[0].size() - 3), "..)");
  EXPECT_EQ(shown[0].rfind("Shot (oo", 0), 0u) << shown[0];
  // The first column ends at 183 and the second at 243. With the 4 at the left and the 2 kept free
  // before the next column, 177 is left for the name and 58 for the status.
  EXPECT_LE(width(shown[0]), 183 - 4 - 2);
  EXPECT_EQ(shown[1].substr(shown[1].size() - 2), "..");
  EXPECT_NE(shown[1].substr(shown[1].size() - 3), "..)");
  EXPECT_LE(width(shown[1]), 243 - 183 - 2);
  EXPECT_EQ(shown[2], "100.00 %");
  // A row that fits is drawn as it is; the last column is whole however wide.
  const std::vector<std::string> second = window->JobList()->Item(1)->ShownTexts(&context);
  EXPECT_EQ(second[0], "Short (S.png)");
  EXPECT_EQ(second[1], "Waiting");
  EXPECT_EQ(second[2], std::string(80, '9'));
  // The row's width is the last column's start plus its whole text, so it grows with a long last
  // text.
  EXPECT_EQ(window->JobList()->Item(1)->GetWidth(&context), 243 + width(std::string(80, '9')));
}

TEST_F(FwgWindowTest, FittingKeepsOneCharacterAndLeavesShortTextsAlone) {
  FWDrawContext context(window);
  EXPECT_EQ(Fwg_ListItem::FitText(&context, "", 5), "");
  // A width of 5 is too small even for one letter and the dots, yet one character stays, so a text
  // that is not empty never shrinks to dots alone.
  EXPECT_EQ(Fwg_ListItem::FitText(&context, "WWWWWWWW", 5), "W..");
  EXPECT_EQ(Fwg_ListItem::FitText(&context, "WWWWWWW)", 5), "W..)");
  EXPECT_EQ(Fwg_ListItem::FitText(&context, "ab", 400), "ab");
}

TEST_F(FwgWindowTest, TogglingTheThirdSlaveRowTogglesSlaveTwoOnly) {
  AddSlaves(4);
  // The controller changed other rows' marks in between: one the window
  // has shown, one it has not shown yet.
  state.SetSlaveMark(0, false);
  window->Update(state);
  EXPECT_FALSE(window->SlaveList()->Item(0)->IsChecked());
  // This change is deliberately not passed on with Update. A list that found the toggled row by
  // comparing its marks with the state would report row 1 as well; the click has to name just the
  // row that was hit.
  state.SetSlaveMark(1, false);
  {
    FWDrawContext context(window);
    window->SlaveList()->Draw(&context);
  }
  // The recorder only notes the call and leaves the state alone, which is how a refused toggle
  // looks to the window. The mark of row 2 is still set in the state, so the next Update has to
  // put it back, and it also brings the waiting change of row 1.
  Click(window->SlaveList(), CheckCell(window->SlaveList(), 2));
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"toggle slave 2"}));
  // The controller refused: the row shows its mark again.
  window->Update(state);
  EXPECT_TRUE(window->SlaveList()->Item(2)->IsChecked());
  EXPECT_FALSE(window->SlaveList()->Item(1)->IsChecked());
}

TEST_F(FwgWindowTest, ButtonsGoToTheCommandsAndRemoveWantsASelection) {
  AddSlaves(3);
  state.AddJobRow({"A", "a.png", "Waiting", "0.00 %"}, true);
  window->Update(state);
  // Both lists have rows but no selection, so the two remove buttons must not send a command with
  // a made-up index.
  window->DoControl(window->RemoveSlaveButton());
  window->DoControl(window->RemoveJobButton());
  EXPECT_TRUE(commands.calls.empty());
  {
    FWDrawContext context(window);
    window->SlaveList()->Draw(&context);
  }
  Click(window->SlaveList(), TextOf(window->SlaveList(), 1));
  window->DoControl(window->RemoveSlaveButton());
  window->DoControl(window->GoStopButton());
  window->DoControl(window->AddSlaveButton());
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"remove slave 1", "go", "add slave"}));
  // Asking whether the window can close is itself what sends the quit command, so the call is not
  // a mere query.
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(commands.calls.back(), "quit");
}

TEST_F(FwgWindowTest, DraggedJobRowsAskForTheNewOrder) {
  for (const char* name : {"A", "B", "C"}) state.AddJobRow({name, "x.png", "Waiting", "0.00 %"}, true);
  window->Update(state);
  Fwg_ListBox* list = window->JobList();
  {
    FWDrawContext context(window);
    list->Draw(&context);
  }
  // Row A dropped after C, as the outline's drop does it.
  list->PerformDrop(2, false, {list->Item(0)});
  EXPECT_EQ(list->DisplayOrder(), (std::vector<std::int32_t>{1, 2, 0}));
  // Item goes by the index a row had before the drop, while Rows follows the display. The first
  // row shown is therefore Item(1), row B.
  EXPECT_EQ(list->Rows().front(), list->Item(1));
}

TEST_F(FwgWindowTest, LogLinesKeepTheirOrderAndTheStatusTitlesTheButton) {
  state.AppendLog("first");
  state.AppendLog("second");
  state.SetStatus("Stop");
  window->Update(state);
  // This line arrives after an Update, so it checks that later lines are added to those already
  // shown.
  state.AppendLog("third");
  window->Update(state);
  EXPECT_EQ(window->LogLines(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_STREQ(window->GoStopButton()->GetTitle().CString(), "Stop");
  // The changes were taken: nothing is shown twice.
  window->Update(state);
  EXPECT_EQ(window->LogLines().size(), 3u);
  EXPECT_TRUE(state.PendingLog().empty());
}

TEST_F(FwgWindowTest, ChangedRowsAreRewrittenAndARebuildReplacesTheRows) {
  AddSlaves(2);
  Fwg_ListItem* first = window->SlaveList()->Item(0);
  state.SetSlaveRow(1, {"slave1", "12", "Rendering"});
  window->Update(state);
  // A changed text with the same number of rows keeps the row objects, which the equal pointer
  // proves. Removing a row rebuilds the list, so the pointer is not used after that.
  EXPECT_EQ(window->SlaveList()->Item(0), first);  // not rebuilt
  EXPECT_EQ(window->SlaveList()->Item(1)->ColumnText(1), "12");
  state.RemoveSlaveRow(0);
  window->Update(state);
  ASSERT_EQ(window->SlaveList()->Count(), 1);
  EXPECT_EQ(window->SlaveList()->Item(0)->ColumnText(0), "slave1");
}

TEST_F(FwgWindowTest, TheVerificationWindowHasOneMeterThatCountsFiles) {
  Fwg_StatusWindows windows;
  std::unique_ptr<FarmStatusWindow> verifying = windows.Create("Verifying Output Files");
  verifying->AddProcess("Shot", 3);
  verifying->AddProcess("Other", 9);  // one meter only
  // Advancing before Show counts as well: two steps out of three give the value 2 below.
  verifying->Advance();
  verifying->Advance();
  verifying->Show();
  auto* dialog = dynamic_cast<FWStatusDialog*>(FWFindWindowByLayer(1));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_STREQ(dialog->GetTitle().CString(), "Verifying Output Files");
  ASSERT_EQ(dialog->Processes().Count(), 1);
  Process* meter = dialog->Processes().Head()->item;
  EXPECT_STREQ(meter->GetTitle().CString(), "Shot");
  EXPECT_EQ(meter->GetMaximum(), 3);
  EXPECT_EQ(meter->GetValue(), 2);
  // Destroying the status object takes its dialog down at once, so the dialog and meter pointers
  // must not be used from here on. The manager's own window is still open, but not on layer 1.
  verifying.reset();
  EXPECT_EQ(FWFindWindowByLayer(1), nullptr);
}

}  // namespace
