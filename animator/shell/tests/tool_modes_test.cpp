/*
 * Tool kinds are entered, left and ended while one trace object logs the calls to the palettes,
 * pick lists and constraint list. Each table row gives a kind, the calls expected in order and the
 * tool state expected afterwards. Later tests reach the same tool modes through the application's
 * command services, and check which alert kinds get through to the user. The tool state and the
 * installed services are global, so each test has to restore what it changes.
 */
#include "animator/shell/tool_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/rigging/constraint_list_services.h"
#include "animator/scene/shell_services.h"
#include "animator/shell/app_command_services.h"
#include "animator/shell/app_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "animator/shell/tool_palette_services.h"
#include "animator/shell/tool_pick_services.h"

namespace {

// Every palette, pick-list and constraint-list call, in order.
class ToolTrace : public ToolPaletteServices, public ToolPickServices, public ConstraintListServices {
 public:
  void MessagePaletteShow(std::int16_t list, std::int16_t item) override {
    Add("text " + std::to_string(list) + "/" + std::to_string(item));
  }
  void MessagePaletteHide() override { Add("hide text"); }
  void ToolsPaletteSetButton(std::int32_t button, bool pressed) override {
    Add((pressed ? "press " : "release ") + std::to_string(button));
  }
  void ToolsPaletteSelect(bool pressed) override { Add(pressed ? "select" : "unselect"); }
  bool ToolsPaletteVisible() override { return true; }
  // This and the next three calls are answered but not logged, so the expected sequences below do
  // not mention them.
  void ToolsPaletteSetMode() override {}
  void TimingPalette_Invalidate(bool) override {}
  void DragState_Reset() override {}
  void DragState_Restore() override {}
  void PickToolList_Fill(PickToolList list) override { Add("fill " + std::to_string(list)); }
  void PickToolList_Clear(PickToolList list) override { Add("clear " + std::to_string(list)); }
  void CameraDialog_ClearPendingPick() override { Add("camera pick cleared"); }
  void ConstraintListReset() override { Add("constraints cleared"); }
  void Add(const std::string& s) { calls.push_back(s); }
  // One log serves all three services, which makes the order between them testable, such as a
  // button released before a list is cleared.
  std::vector<std::string> calls;
};

class ToolModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ToolPalettes::Install(&trace);
    ToolPicks::Install(&trace);
    ConstraintLists::Install(&trace);
    // The tool state outlives a test, so it is reset on both sides of each one, while the trace is
    // still installed to take any call.
    App_ResetToolState();
  }
  void TearDown() override {
    App_ResetToolState();
    ToolPalettes::Install(nullptr);
    ToolPicks::Install(nullptr);
    ConstraintLists::Install(nullptr);
  }
  // Enters `previous`, then `kind`, and forgets the calls so far.
  void Enter(std::int16_t previous, std::int16_t kind, bool oneShot = false) {
    App_SetToolMode(previous);
    // The second change makes `previous` the kind that leaving the tool can go back to.
    App_SetToolMode(kind);
    // Written straight into the state after both mode changes, so nothing they do to the flag can
    // affect the case.
    App_ToolState().oneShot = oneShot ? 1 : 0;
    trace.calls.clear();
  }
  ToolTrace trace;
};

using Calls = std::vector<std::string>;

TEST_F(ToolModes, EnteringAKindShowsItsTextPressesItsButtonAndFillsItsList) {
  struct Case {
    std::int16_t kind;
    Calls calls;
  };
  // Kinds 90 and 100 press the same button and differ in text and list. Kinds 140 and 280 only
  // show a text, and 110 and 60 make no logged call on entry.
  const Case cases[] = {
      // With nothing selected the list stays empty, but the text and the
      // button come all the same.
      {80, {"text 25101/4", "press 19", "fill 0"}},
      {90, {"text 25101/5", "press 21", "fill 1"}},
      {100, {"text 25101/6", "press 21", "fill 2"}},
      {140, {"text 25101/9"}},
      {280, {"text 25101/19"}},
      {110, {}},
      {60, {}},
  };
  for (const Case& c : cases) {
    // Without the reset the kind of the case before would turn up as `previous`, which is expected
    // to be 0.
    App_ResetToolState();
    trace.calls.clear();
    App_SetToolMode(c.kind);
    EXPECT_EQ(trace.calls, c.calls) << c.kind;
    EXPECT_EQ(App_ToolState().current, c.kind);
    EXPECT_EQ(App_ToolState().previous, 0);
  }
}

TEST_F(ToolModes, LeavingAToolRestoresThePreviousKindOnlyWhereTheTableSaysSo) {
  struct Case {
    std::int16_t kind;
    std::int16_t after;
    Calls calls;
  };
  // Leaving undoes what entering did. Kind 80 hides its text, releases button 19, clears list 0
  // and goes back to 130, which logs "select". Kind 120 only hides its text and stays current, and
  // 300 does nothing, yet the call still returns true for both.
  const Case cases[] = {
      {80, 130, {"hide text", "release 19", "clear 0", "select"}},
      {100, 130, {"hide text", "release 21", "clear 2", "select"}},
      {120, 120, {"hide text"}},
      {110, 110, {"release 4"}},
      {230, 230, {"release 15"}},
      {0, 0, {"unselect"}},
      {300, 300, {}},
  };
  for (const Case& c : cases) {
    Enter(130, c.kind);
    // 999 merely differs from every kind in the table. It is not entered: the current kind
    // afterwards is either 130 or the one that was there.
    EXPECT_TRUE(App_LeaveCurrentTool(999)) << c.kind;
    EXPECT_EQ(trace.calls, c.calls) << c.kind;
    EXPECT_EQ(App_ToolState().current, c.after) << c.kind;
  }
  // Asked to enter the kind that is current, nothing changes.
  Enter(130, 80);
  EXPECT_FALSE(App_LeaveCurrentTool(80));
  EXPECT_TRUE(trace.calls.empty());
  EXPECT_EQ(App_ToolState().current, 80);
}

TEST_F(ToolModes, EndingATemporaryToolFollowsItsKind) {
  struct Case {
    std::int16_t kind;
    bool oneShot;
    std::int16_t after;
    std::int16_t oneShotAfter;
    Calls calls;
  };
  // A one-shot 150 hides its text, releases button 5, returns to 130 and drops the flag. Kinds 190
  // and 260 return as well, but clear the constraints or the pending camera pick and log no
  // "select".
  const Case cases[] = {
      // Entered normally: nothing at all.
      {120, false, 120, 0, {}},
      {120, true, 130, 0, {"hide text", "select"}},
      {150, true, 130, 0, {"hide text", "release 5", "select"}},
      {190, true, 130, 0, {"hide text", "constraints cleared"}},
      {260, true, 130, 0, {"hide text", "camera pick cleared"}},
      // Kinds without an exit rule keep the tool and the flag.
      {80, true, 80, 1, {}},
      {230, true, 230, 1, {}},
  };
  for (const Case& c : cases) {
    Enter(130, c.kind, c.oneShot);
    App_EndTemporaryTool();
    EXPECT_EQ(trace.calls, c.calls) << c.kind;
    EXPECT_EQ(App_ToolState().current, c.after) << c.kind;
    // The flag falls only together with a return to the previous kind; a kind that stays current
    // keeps it at 1.
    EXPECT_EQ(App_ToolState().oneShot, c.oneShotAfter) << c.kind;
  }
}

TEST_F(ToolModes, TheResetStartsFromTheDefaults) {
  Enter(130, 80, true);
  App_ToolState().manipulatorMode = 2;
  App_ToolState().manipulatorOption = 3;
  App_ResetToolState();
  EXPECT_EQ(App_ToolState().current, 0);
  EXPECT_EQ(App_ToolState().previous, 0);
  EXPECT_EQ(App_ToolState().oneShot, 0);
  EXPECT_EQ(App_ToolState().manipulatorMode, 0);
  // This default is not zero, so filling the state with zeros would not be a full reset.
  EXPECT_EQ(App_ToolState().manipulatorOption, 45);
}

TEST_F(ToolModes, TheKeysOfTheApplicationReachTheToolModes) {
  // Sets both the Shell and the AppCommands service. The fixture does not know about them, so the
  // test uninstalls them itself at the end.
  ShellServices_Install();
  AppCommandServices* keys = AppCommands::Get();
  Enter(130, 80, true);
  // Only the flag goes; kind 80 stays current, which is why the next call still has a tool to
  // leave.
  keys->App_ClearOneShotTool();
  EXPECT_EQ(App_ToolState().oneShot, 0);
  keys->App_CancelToolMode(true);
  EXPECT_EQ(App_ToolState().current, 130);
  // The same calls as in the table for leaving kind 80, so cancelling with a key takes the same
  // way out.
  EXPECT_EQ(trace.calls, (Calls{"hide text", "release 19", "clear 0", "select"}));
  // Without a menu bar a key's command finds nothing to run.
  keys->App_RunEnabledCommand(130, 6);
  Shell::Install(nullptr);
  AppCommands::Install(nullptr);
}

// Alerts need the recording alerts and the resource file, which the tool fixture above does not
// set up.
class Alerts : public shell_test::ShellTest {};

TEST_F(Alerts, OnlyKindsOneToThreeShowAnAlert) {
  // Kinds outside 1 to 3 give 0 without reaching the double, whereas the 1 expected further down
  // is the double's own return value.
  EXPECT_EQ(ShowAlert(4, FWDynamicString("never")), 0);
  EXPECT_EQ(ShowAlert(0, FWDynamicString("never")), 0);
  EXPECT_TRUE(alerts.alerts.empty());
  EXPECT_EQ(ShowAlert(1, FWDynamicString("warned")), 1);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].second, "warned");
}

TEST_F(Alerts, TheSceneShowsItsAlertsAsStopAlertsFromTheList) {
  ShellServices_Install();
  Shell::Get()->ShowAlert(25102, 176);
  Shell::Install(nullptr);
  AppCommands::Install(nullptr);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].first, kAlertStop);
  // The caller passes only a list and an item number, so finding this wording shows that the text
  // was looked up in the resource file.
  EXPECT_NE(alerts.alerts[0].second.find("writing failed"), std::string::npos) << alerts.alerts[0].second;
}

}  // namespace
