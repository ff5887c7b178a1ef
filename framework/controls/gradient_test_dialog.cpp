/*
 * Lets a user try out a gradient control's settings, keeping an edit text and a slider in step for
 * blend and for intensity. Prepare has to run between Create and RunModal, since it swaps the
 * control in and sets the slider range and the two frames. Slider drags arrive in
 * DoControlTracking, finished edits and clicks in DoControl; both end in SetValue or a setter on
 * the control, followed by a redraw.
 */
#include "framework/controls/gradient_test_dialog.h"

#include <algorithm>
#include <memory>

#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/gradient_control.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/slider.h"
#include "framework/view_manager.h"

namespace {

// The texts reach further than the sliders: 7 typed in a field is stored in the gradient as 7,
// beyond the slider's end at 4.
constexpr float kSliderMaximum = 4, kFieldMaximum = 10;
// Hundredths from 0 to 4, so that the fields' values stand on the slider.
constexpr std::int32_t kSliderSteps = 401;

// The field's number within 0..10, asked again through the range alert;
// false when the field holds the value already or the user gave none.
bool ReadField(FWWindow* window, std::int32_t id, float current, float& out) {
  const double proposed = FWGetEditTextFloat(window, id);
  double value = proposed;
  if (!FWCheckRange(FWStr<15>("Range Error"), 0, kFieldMaximum, 1.0, current, 0, value)) {
    FWSetEditTextFloat(window, id, current, nullptr);
    return false;
  }
  // Written back when the range check altered the number, so that the text shows what the gradient
  // will hold.
  if (float(value) != float(proposed)) FWSetEditTextFloat(window, id, value, nullptr);
  out = float(value);
  return out != current;
}

}  // namespace

bool CGradientTestDialog::Prepare() {
  SetTitle(FWStr<15>("Test Gradient"), true);
  control_ = ReplaceGroupWithGradientControl(ViewMngr().FindViewById(kGroup));
  if (!control_) return false;
  for (std::int32_t id : {kBlendText, kIntensityText}) FWSetEditTextFloat(this, id, 1.0f, nullptr);
  for (std::int32_t id : {kBlendSlider, kIntensitySlider})
    if (auto* slider = FWFindControl<Slider>(this, id)) slider->SetRange(0, kSliderMaximum, 1, kSliderSteps);
  const FWRect f = control_->GetFrame();
  frames_[0] = f;
  // Width and height change places: a frame 200 wide and 20 high at (10, 10) runs to right 30 and
  // bottom 210, before the limit below.
  frames_[1] = FWRect(f.left, f.top, f.left + f.Height(), f.top + f.Width());
  frames_[1].bottom = std::min<int>(frames_[1].bottom, GetContentRect().bottom - 3);
  return true;
}

void CGradientTestDialog::SetValue(const Field& f, float value, bool fromText) {
  control_->Gradient().*f.value = value;
  if (fromText) {
    if (auto* slider = FWFindControl<Slider>(this, f.slider)) slider->SetValue(value), slider->Invalidate();
  } else {
    FWSetEditTextFloat(this, f.text, value, nullptr);
  }
  control_->Redraw(false);
}

bool CGradientTestDialog::DoControlTracking(FWEventHandler* control, FWEvent* event) {
  auto* slider = dynamic_cast<Slider*>(control);
  if (!control_ || !slider) return FWModalDialog::DoControlTracking(control, event);
  const float value = slider->GetValue();
  // Comparing with the stored value skips the redraw while a drag leaves the slider on the same
  // step.
  for (const Field& f : kFields)
    if (slider->GetItemId() == f.slider && value != control_->Gradient().*f.value) SetValue(f, value, false);
  return true;
}

bool CGradientTestDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  float value = 0;
  if (control_ && view) {
    switch (view->GetItemId()) {
      case kBlendText:
      case kIntensityText:
        for (const Field& f : kFields)
          if (view->GetItemId() == f.text && ReadField(this, f.text, control_->Gradient().*f.value, value))
            SetValue(f, value, true);
        break;
      case kRows:
        // The set's values 0, 1 and 2 become the row masks 1, 2 and 3: before, after, both.
        if (auto* rows = dynamic_cast<RadioButtonSet*>(view)) control_->SetMarkerRows(rows->GetValue() + 1);
        control_->Redraw(false);
        break;
      case kOrientation:
        if (auto* set = dynamic_cast<RadioButtonSet*>(view)) {
          control_->Invalidate();  // where it stood is erased
          control_->SetFrame(frames_[set->GetValue() == 0 ? 0 : 1]);
          control_->Invalidate();
        }
        control_->Redraw(false);
        break;
      case kThickFrame:
        if (auto* box = dynamic_cast<CheckBox*>(view)) control_->SetThickFrame(box->GetValue());
        control_->Redraw(false);
        break;
      default: break;
    }
  }
  return FWModalDialog::DoControl(control);
}

void RunGradientTestDialog() {
  auto dialog = std::make_unique<CGradientTestDialog>();
  if (!dialog->Create(nullptr, CGradientTestDialog::kLayout)) return;
  // A false result needs no handling: with control_ null, both handlers pass their events to the
  // base class.
  dialog->Prepare();
  dialog->RunModal();
}
