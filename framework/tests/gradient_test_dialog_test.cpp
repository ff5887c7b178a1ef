// The gradient control's test dialog from its layout, driven headless: the
// fields and sliders set blend and intensity both ways, the radio sets the
// marker rows and the orientation, the check box the frame.
#include "framework/controls/gradient_test_dialog.h"

#include <gtest/gtest.h>

#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/gradient_control.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/slider.h"
#include "framework/tests/control_test_dialog_fixture.h"
#include "framework/view_manager.h"

#include <string>

namespace {

class GradientTestDialog : public ControlTestDialogTest<CGradientTestDialog, GradientControl> {
 protected:
  double Field(std::int32_t id) { return FWGetEditTextFloat(dialog.get(), id); }
};

TEST_F(GradientTestDialog, TheControlTakesTheGroupsPlaceAndTheFieldsStartAtOne) {
  EXPECT_EQ(std::string(dialog->GetTitle().CString()), "Test Gradient");
  // An assertion rather than an expectation, because the lines below dereference control and a
  // null one has to stop the test here.
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(dialog->ViewMngr().FindViewById(CGradientTestDialog::kGroup), control);
  // The frame is 240 wide and 40 high. The turned frame checked at the end swaps the two, 40 wide
  // and 240 high, and keeps the corner at 10, 10.
  EXPECT_EQ(control->GetFrame(), FWRect(10, 10, 250, 50));
  for (std::int32_t id : {CGradientTestDialog::kBlendText, CGradientTestDialog::kIntensityText})
    EXPECT_DOUBLE_EQ(Field(id), 1.0) << id;
  for (std::int32_t id : {CGradientTestDialog::kBlendSlider, CGradientTestDialog::kIntensitySlider}) {
    auto* slider = Item<Slider>(id);
    ASSERT_NE(slider, nullptr) << id;
    EXPECT_FLOAT_EQ(slider->GetMinimum(), 0);
    EXPECT_FLOAT_EQ(slider->GetMaximum(), 4);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1);
  }
  // Turned a quarter about its corner, kept 3 above the content's bottom.
  EXPECT_EQ(dialog->Frame(true), FWRect(10, 10, 50, 250));
  EXPECT_LE(dialog->Frame(true).bottom, dialog->GetContentRect().bottom - 3);
}

TEST_F(GradientTestDialog, FieldsAndSlidersFollowEachOther) {
  // The text goes in before DoControl, which is handed only the field and has to take the 2.5 from
  // it.
  FWSetEditTextString(dialog.get(), CGradientTestDialog::kBlendText, FWStr<15>("2.5"), nullptr);
  dialog->DoControl(Item<EditText>(CGradientTestDialog::kBlendText));
  EXPECT_FLOAT_EQ(control->Gradient().smoothness, 2.5f);
  EXPECT_FLOAT_EQ(Item<Slider>(CGradientTestDialog::kBlendSlider)->GetValue(), 2.5f);

  auto* intensity = Item<Slider>(CGradientTestDialog::kIntensitySlider);
  intensity->SetValue(3);
  // The slider reports through DoControlTracking, not DoControl, and this one call has to bring
  // both the gradient and the text field to 3.
  EXPECT_TRUE(dialog->DoControlTracking(intensity, nullptr));
  EXPECT_FLOAT_EQ(control->Gradient().intensity, 3);
  EXPECT_DOUBLE_EQ(Field(CGradientTestDialog::kIntensityText), 3.0);
  EXPECT_FLOAT_EQ(control->Gradient().smoothness, 2.5f);  // the other field's alone

  // A value within the field's range but beyond the slider's end.
  FWSetEditTextString(dialog.get(), CGradientTestDialog::kIntensityText, FWStr<15>("8"), nullptr);
  dialog->DoControl(Item<EditText>(CGradientTestDialog::kIntensityText));
  EXPECT_FLOAT_EQ(control->Gradient().intensity, 8);
  // The slider stops at its maximum of 4 while the gradient keeps 8, so moving the slider to
  // follow a field must not write the slider's value back into the gradient.
  EXPECT_FLOAT_EQ(intensity->GetValue(), 4);
}

TEST_F(GradientTestDialog, RadioSetsAndTheBoxSetRowsOrientationAndFrame) {
  auto* rows = Item<RadioButtonSet>(CGradientTestDialog::kRows);
  // The set's value is one less than the number of rows: 2 gives 3.
  rows->SetValue(2);
  dialog->DoControl(rows);
  EXPECT_EQ(control->GetMarkerRows(), 3);

  auto* orientation = Item<RadioButtonSet>(CGradientTestDialog::kOrientation);
  // Value 1 selects the upright frame, Frame(true), and value 0 the level one. Going there and
  // back shows that the first frame is restored exactly.
  orientation->SetValue(1);
  dialog->DoControl(orientation);
  EXPECT_EQ(control->GetFrame(), dialog->Frame(true));
  EXPECT_FALSE(control->Layout().horizontal);
  orientation->SetValue(0);
  dialog->DoControl(orientation);
  EXPECT_EQ(control->GetFrame(), dialog->Frame(false));

  auto* box = Item<CheckBox>(CGradientTestDialog::kThickFrame);
  // The frame has to be thick at the start, or the check after the box is cleared would prove
  // nothing.
  ASSERT_TRUE(control->HasThickFrame());
  box->SetValue(false);
  dialog->DoControl(box);
  EXPECT_FALSE(control->HasThickFrame());
  // None of the hits so far may end the dialog; otherwise the last check could not be credited to
  // OK.
  EXPECT_FALSE(dialog->IsDone());

  // OK still ends the dialog->
  dialog->DoControl(dialog->ViewMngr().FindViewById(1));
  EXPECT_TRUE(dialog->IsDone());
}

}  // namespace
