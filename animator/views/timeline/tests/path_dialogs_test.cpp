// The path window's dialogs as their controls leave them: the channel
// options word, the grid steps (never 0), the selections in order, the
// colours; and a zero step drawn and snapped in bounded time.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>

#include "animator/views/timeline/path_dialogs.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "base/fw_string.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/key_characters.h"
#include "framework/headless/headless_window_system.h"
#include "framework/tests/native_test_window.h"

namespace timeline_test {
namespace {

class PathDialogsTest : public TimelineTest {
 protected:
  static void Type(FWWindow* dialog, std::int32_t id, const char* text) {
    FWSetEditTextString(dialog, id, FWDynamicString(text), nullptr);
  }
  static double Shown(FWWindow* dialog, std::int32_t id) { return FWGetEditTextFloat(dialog, id); }
};

TEST_F(PathDialogsTest, TheChannelOptionsShowAndGiveBackTheirWord) {
  DFWModalPathChannel dialog(0xFE000001);
  ASSERT_TRUE(dialog.Open());
  EXPECT_EQ(FWGetRadioButtonSetValue(&dialog, 5), 0);
  for (std::int32_t id = 7; id <= 13; ++id) EXPECT_TRUE(FWGetCheckBoxValue(&dialog, id)) << id;
  EXPECT_FALSE(FWGetCheckBoxValue(&dialog, 14));
  dialog.Accept();
  EXPECT_EQ(dialog.options, 0xFE000001u) << "OK without changes";
  // Other bits stay; the mode and the boxes are the controls'.
  DFWModalPathChannel other(0x00000F02);
  ASSERT_TRUE(other.Open());
  EXPECT_EQ(FWGetRadioButtonSetValue(&other, 5), 1);
  FWSetRadioButtonSetValue(&other, 5, 2, nullptr);
  FWSetCheckBoxValue(&other, 14, true, nullptr);
  FWSetCheckBoxValue(&other, 8, true, nullptr);
  other.Accept();
  EXPECT_EQ(other.options, 0x40010F03u);
}

TEST_F(PathDialogsTest, GridStepsOfZeroOrLessKeepTheirValueAndShowItAgain) {
  FCurveView view;
  view.timeGridStep = 0.5, view.valueGridStep = 0.25, view.timeSnapStep = 0.1, view.rulerDivisions = 4;
  DFWModalPathEditGrid dialog(PathGrid_Of(view));
  ASSERT_TRUE(dialog.Open());
  EXPECT_NEAR(Shown(&dialog, 5), 0.5, 1e-6);
  Type(&dialog, 5, "0");
  Type(&dialog, 6, "-2");
  Type(&dialog, 10, "0.2");
  Type(&dialog, 14, "0");
  Type(&dialog, 7, "-4");  // a minimum spacing may be 0
  FWSetCheckBoxValue(&dialog, 12, false, nullptr);
  FWSetPopupValue(&dialog, 15, 3, nullptr);
  dialog.Accept();
  EXPECT_EQ(dialog.grid.timeGridStep, 0.5);
  EXPECT_EQ(dialog.grid.valueGridStep, 0.25);
  EXPECT_NEAR(dialog.grid.timeSnapStep, 0.2, 1e-9);
  EXPECT_EQ(dialog.grid.rulerDivisions, 4);
  EXPECT_EQ(dialog.grid.timeGridMinPixels, 0);
  EXPECT_NEAR(Shown(&dialog, 5), 0.5, 1e-6) << "the kept step is shown again";
  EXPECT_NEAR(Shown(&dialog, 6), 0.25, 1e-6);
  EXPECT_EQ(FWGetEditTextLong(&dialog, 14), 4);
  PathGrid_Store(view, dialog.grid);
  EXPECT_FALSE(view.displayFlags & kCurveSnapToGrid);
  EXPECT_EQ(view.rulerTickStyle, 4);
  EXPECT_TRUE(view.displayFlags & kCurveGrid) << "other option bits stay";
}

TEST_F(PathDialogsTest, ASelectionGivenBackwardsIsStoredInOrder) {
  FCurveView view;
  DFWModalPathEditRange dialog(view);
  ASSERT_TRUE(dialog.Open());
  Type(&dialog, 5, "5");
  Type(&dialog, 6, "2");
  Type(&dialog, 8, "-1");
  Type(&dialog, 9, "-1");
  dialog.Accept();
  EXPECT_EQ(dialog.timeFrom, 2);
  EXPECT_EQ(dialog.timeTo, 5);
  EXPECT_EQ(dialog.valueFrom, -1) << "rule 4 takes a negative number";
  EXPECT_EQ(dialog.valueTo, -1);
}

// The selections are single precision: a number past a float would be an
// infinite selection, so it is refused and the edge keeps its value.
TEST_F(PathDialogsTest, ASelectionEdgePastAFloatKeepsItsValue) {
  FCurveView view;
  view.timeFrom = 1, view.timeTo = 4, view.valueFrom = -2, view.valueTo = 3;
  DFWModalPathEditRange dialog(view);
  ASSERT_TRUE(dialog.Open());
  Type(&dialog, 5, "-1e300");
  Type(&dialog, 6, "1e300");
  Type(&dialog, 8, "-5");
  Type(&dialog, 9, "1e39");
  dialog.Accept();
  EXPECT_EQ(dialog.timeFrom, 1);
  EXPECT_EQ(dialog.timeTo, 4);
  EXPECT_EQ(dialog.valueFrom, -5);
  EXPECT_EQ(dialog.valueTo, 3);
}

TEST_F(PathDialogsTest, ColoursComeBackFromTheButtonsWithTheirAlpha) {
  FCurveView view;
  view.colors[kColourKeys] = FWColor::RGB(255, 0, 0, 17);
  DFWModalPathEditColor dialog;
  ASSERT_TRUE(dialog.Open(view));
  std::uint32_t shown = 0;
  FWGetColorButtonColor(&shown, &dialog, 40);
  EXPECT_EQ(shown, FWColor::RGB(255, 0, 0, 255).Word()) << "shown opaque";
  FWSetColorButtonColor(&dialog, 40, FWColor::RGB(1, 2, 3, 255).Word(), nullptr);
  dialog.Accept();
  EXPECT_EQ(dialog.colours[kColourKeys].Word(), FWColor::RGB(1, 2, 3, 17).Word());
  EXPECT_EQ(dialog.colours[kColourGrid].Word(), view.colors[kColourGrid].Word());
}

// The runners as the path window's buttons call them: Cancel leaves
// every value; OK with a zero time step keeps the previous step, which the
// graph then draws and snaps to.
TEST_F(PathDialogsTest, CancelLeavesEveryValueAndOkWithAZeroStepKeepsThePreviousOne) {
  FCurveView view;
  view.timeGridStep = 0.5;
  std::uint32_t options = 0xFE000001;
  Answerer answerer;
  for (int n = 0; n < 4; ++n) answerer.Next(FWKey::kEscape);
  EXPECT_FALSE(PathChannelDialog_Run(options));
  EXPECT_FALSE(PathGridDialog_Run(view));
  EXPECT_FALSE(PathRangeDialog_Run(view));
  EXPECT_FALSE(PathColorDialog_Run(view));
  EXPECT_EQ(options, 0xFE000001u);
  EXPECT_EQ(view.timeGridStep, 0.5);
  EXPECT_EQ(view.timeFrom, 0);
  answerer.Next(FWKey::kReturn, [](FWWindow* dialog) {
    Type(dialog, 5, "0");
    Type(dialog, 10, "0.25");
  });
  ASSERT_TRUE(PathGridDialog_Run(view));
  EXPECT_EQ(view.timeGridStep, 0.5);
  EXPECT_EQ(view.timeSnapStep, 0.25);
  EXPECT_EQ(answerer.answered, 5);
}

}  // namespace
}  // namespace timeline_test
