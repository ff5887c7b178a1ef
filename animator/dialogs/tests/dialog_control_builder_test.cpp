// The run-time control builder: ids, placement, the covered area, the
// window grown around it, and the value functions.
#include "animator/dialogs/dialog_control_builder.h"

#include <gtest/gtest.h>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "base/number_format.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"

namespace {

// Each test gets a new window and a builder that hands out ids from 100. FWPoint takes the
// vertical part first, so the origin is 10 down and 20 across.
class DialogControlBuilderTest : public SmallDialogTest {
 protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    window = new FWWindow(0);
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(0, 0, 120, 80)));
    builder.Init(window, 100, FWPoint(10, 20));
  }
  void TearDown() override {
    // The window is destroyed while the base fixture is still up.
    delete window;
    SmallDialogTest::TearDown();
  }
  FWView* ById(std::int32_t id) { return window->ViewMngr().FindViewById(id); }

  FWWindow* window = nullptr;
  DialogControlBuilder builder;
  const FWStr<31> entries[3] = {"One", "Two", "Three"};
};

TEST_F(DialogControlBuilderTest, ControlsTakeConsecutiveIdsAGroupBoxAmongThemAndTheExtentIsTheLargestCorner) {
  const FWStr<255> title("Size");
  EXPECT_EQ(builder.AddEditText(FWRect(0, 0, 80, 20), &title, false, 2.5), 100);
  // The group box uses up an id like any other control, which is why the check box after it gets
  // 102.
  Group* group = builder.AddGroupBox(FWRect(0, 30, 200, 90), &title);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetItemId(), 101);
  // Sets the parent of the controls that follow until UseRootContainer. Their rectangles stay in
  // the builder's coordinates.
  builder.SetContainer(group);
  EXPECT_EQ(builder.AddCheckBox(FWRect(10, 40, 150, 56), &title, true), 102);
  builder.UseRootContainer();
  EXPECT_EQ(builder.AddPopup(FWRect(0, 100, 120, 120), &title, 3, entries, 2), 103);
  EXPECT_EQ(builder.nextId, 104);
  // Builder coordinates: the largest right (200) and bottom (120), without the origin.
  EXPECT_EQ(builder.extent.h, 200);
  EXPECT_EQ(builder.extent.v, 120);

  // Controls stand at their rectangles moved by the origin (h 20, v 10),
  // the check box inside the group.
  EXPECT_EQ(ById(100)->GetFrame().left, 20);
  EXPECT_EQ(ById(100)->GetFrame().top, 10);
  EXPECT_EQ(ById(102)->GetParent(), group);
  EXPECT_EQ(ById(103)->GetParent(), window->ViewMngr().GetViewTree());
  auto* popup = dynamic_cast<Popup*>(ById(103));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetItemCount(), 3);
  EXPECT_EQ(popup->GetSelectedItem(), 2);
  auto* field = dynamic_cast<EditText*>(ById(100));
  ASSERT_NE(field, nullptr);
  EXPECT_DOUBLE_EQ(field->GetFloat(), 2.5);
  EXPECT_TRUE(dynamic_cast<CheckBox*>(ById(102))->GetValue());
}

TEST_F(DialogControlBuilderTest, FitWindowGrowsToTheExtentAndNeverShrinks) {
  window->SetOriginOff(true);
  builder.AddCheckBox(FWRect(0, 0, 300, 200), nullptr, false);
  builder.FitWindow();
  // No frame: extent plus origin.
  EXPECT_EQ(window->GetClientRect().Width(), 320);
  EXPECT_EQ(window->GetClientRect().Height(), 210);

  // The window is now larger than the controls need, so a second fit must leave it alone.
  window->SetSize(500, 400);
  builder.FitWindow();
  EXPECT_EQ(window->GetClientRect().Width(), 500);
  EXPECT_EQ(window->GetClientRect().Height(), 400);
}

TEST_F(DialogControlBuilderTest, FitWindowCountsTheFrameInsetAndHeader) {
  window->SetInsetFrame();  // inset 5, content 27 down
  builder.AddCheckBox(FWRect(0, 0, 300, 200), nullptr, false);
  builder.FitWindow();
  EXPECT_EQ(window->GetClientRect().Width(), 300 + 20 + 2 * 5);
  // The content starts 27 down, the inset of 5 plus a header of 22. The height is thus 200 + 10 +
  // 10 + 22 = 242, with the inset counted at top and bottom.
  EXPECT_EQ(window->GetClientRect().Height(), 200 + 10 + 2 * 5 + 22);
  // The content area holds the extent exactly.
  EXPECT_EQ(window->GetContentRect().Width(), 320);
  EXPECT_EQ(window->GetContentRect().Height(), 210);
}

// The same text depends on the mode: -5 becomes 0 in modes 1 and 3 but stays in mode 4. In mode 5
// a -2 becomes 1, and in mode 6 a 4 becomes -1.
TEST_F(DialogControlBuilderTest, NumberFieldsCorrectTheirSignRuleAndWriteTheTextBack) {
  SetNumberFormat(4, 1);
  const std::int32_t id = builder.AddEditText(FWRect(0, 0, 80, 20), nullptr, false, 3);
  auto* field = dynamic_cast<EditText*>(ById(id));
  struct Case {
    const char* text;
    std::int32_t mode;
    double value;
    const char* shown;
  } cases[] = {
      {"-5", 3, 0, "0"},
      {"-5", 1, 0, "0"},
      {"-2", 5, 1, "1"},
      {"4", 6, -1, "-1"},
      {"-5", 4, -5, "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " mode " << c.mode);
    // Starts at 3, which no case expects, so a read that left the value alone would fail.
    double value = 3;
    field->SetTextC(c.text);
    EXPECT_TRUE(ReadNumberField(field, c.mode, value));
    EXPECT_DOUBLE_EQ(value, c.value);
    // The field must show the corrected number, not the text that was put in.
    EXPECT_EQ(field->TextBytes(), c.shown);
  }
  double value = 3;
  Group* group = builder.AddGroupBox(FWRect(0, 0, 50, 50), nullptr);
  // A view that is no edit field answers false.
  EXPECT_FALSE(ReadNumberField(group, 3, value));
  field->SetTextC("-5");
  EXPECT_TRUE(ReadFloatField(field, value, true));
  EXPECT_DOUBLE_EQ(value, -5);
}

// The caller keeps the last known value; an update function compares the control with it, stores
// the new value and returns true only if they differ.
TEST_F(DialogControlBuilderTest, UpdateFromAControlAnswersOnlyAChange) {
  const std::int32_t box = builder.AddCheckBox(FWRect(0, 0, 80, 16), nullptr, true);
  const std::int32_t menu = builder.AddPopup(FWRect(0, 20, 80, 40), nullptr, 3, entries, 1);
  std::uint8_t checked = 1;
  EXPECT_FALSE(UpdateFromCheckBox(ById(box), checked));
  SetCheckBoxValue(window, box, false);
  EXPECT_TRUE(UpdateFromCheckBox(ById(box), checked));
  EXPECT_EQ(checked, 0);
  // A popup handed to the check box function answers false, and the popup function below does the
  // same for a check box.
  EXPECT_FALSE(UpdateFromCheckBox(ById(menu), checked));

  std::int32_t selected = 1;
  EXPECT_FALSE(UpdateFromPopup(ById(menu), selected));
  SetPopupValue(window, menu, 2);
  EXPECT_TRUE(UpdateFromPopup(ById(menu), selected));
  EXPECT_EQ(selected, 2);
  EXPECT_FALSE(UpdateFromPopup(ById(box), selected));

  EXPECT_TRUE(IsViewWithId(ById(menu), menu));
  EXPECT_FALSE(IsViewWithId(ById(menu), box));
  // A setter on an id of another kind changes nothing.
  SetEditTextValue(window, box, 7);
  SetCheckBoxValue(window, menu, true);
  // Still 2 from the earlier SetPopupValue, so the check box setter left the popup's choice alone.
  EXPECT_EQ(dynamic_cast<Popup*>(ById(menu))->GetSelectedItem(), 2);
}

}  // namespace
