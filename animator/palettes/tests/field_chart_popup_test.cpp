/*
 * Checks the field chart's popup menu from both sides: commands going in through FieldChartChoose,
 * and check marks coming out through FieldChartMarkEntries. Both work on the option bits behind
 * FieldChart_GetOption and FieldChart_SetOption, which outlive any one test, so the fixture resets
 * them before and after each. The second test builds the menu from resource 224, so it needs the
 * shell fixture's set-up to have run first.
 */
#include "animator/palettes/field_chart_popup.h"

#include <gtest/gtest.h>

#include <memory>

#include "animator/shell/tests/shell_test_support.h"
#include "base/field_chart.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

// The program's resources hold the menu.
class FieldChartMenu : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    FieldChart_Reset();
  }
  void TearDown() override {
    FieldChart_Reset();
    ShellTest::TearDown();
  }
};

// The menu's third entry is the outer safe frame, whose option is bit 4:
// each command switches its own part, and again switches it back.
TEST_F(FieldChartMenu, EachCommandSwitchesItsPart) {
  struct Case {
    std::int32_t command;
    int option;
  } cases[] = {{1, kFieldChartGrid},
               {2, kFieldChartInnerSafe},
               {3, kFieldChartOuterSafe},
               {4, kFieldChartCross},
               {5, kFieldChartDiagonals}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(FieldChartChoose(c.command));
    // All five parts are looked at after each command, so one that switched a wrong or a second
    // bit fails here.
    for (int option : {0, 1, 2, 3, 4})
      EXPECT_EQ(FieldChart_GetOption(option), option == c.option ? 1u : 0u) << "option " << option;
    ASSERT_TRUE(FieldChartChoose(c.command));
    EXPECT_EQ(FieldChart_GetOption(c.option), 0u);
  }
  // The off bit lies outside options 0 to 4: the last loop finds those all 0 while it is still 1.
  FieldChart_SetOption(kFieldChartOff, 1);
  for (std::int32_t none : {0, 6, -1}) EXPECT_FALSE(FieldChartChoose(none)) << none;
  EXPECT_EQ(FieldChart_GetOption(kFieldChartOff), 1u) << "no command reaches the chart's off bit";
  for (int option : {0, 1, 2, 3, 4}) EXPECT_EQ(FieldChart_GetOption(option), 0u);
}

// The menu as the program's resource builds it, checked by the parts shown.
TEST_F(FieldChartMenu, TheEntriesOfThePartsShownAreChecked) {
  FWMenuResourceTable table;
  std::int32_t count = 0;
  const OpItemRecord* records = FWReadMenuResource(224, table, count, nullptr, nullptr, true);
  ASSERT_NE(records, nullptr);
  FWPopupMenu popup(new FWOpMenu(224, records, count), true);
  ASSERT_EQ(popup.GetMenu()->CountItems(), 5);
  FieldChart_SetOption(kFieldChartOuterSafe, 1);
  FieldChart_SetOption(kFieldChartGrid, 1);
  // One entry is checked by hand first; marking must leave checks on just the entries of the two
  // options set, whatever was checked before.
  popup.GetMenu()->SetItemChecked(1, true);
  FieldChartMarkEntries(&popup);
  const bool expected[] = {true, false, true, false, false};
  for (std::int32_t i = 0; i < 5; ++i)
    EXPECT_EQ((popup.GetMenu()->GetItem(i)->flags & kOpChecked) != 0, expected[i]) << "entry " << i;
  FieldChartMarkEntries(nullptr);
}

}  // namespace
