/*
 * Asks for the settings of a decaying oscillation in a modal dialog and plots the wave as they
 * change. AskForJolt hands the caller's values to the dialog class, which keeps them in members
 * and gives them back through its getters. Edits of a number field or the invert box update a
 * member and redraw an off-screen image, which the view then paints. JoltPreview_Draw does the
 * plotting from its arguments alone, without the dialog.
 */
#include "animator/dialogs/jolt_dialog.h"

#include <cmath>
#include <memory>

#include "animator/dialogs/modal_ask.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"

namespace {

// The end is fixed at 0 before pow is reached, since pow(0, 0) is 1 and a negative exponent would
// give infinity. With decay 2, t = 0.5 gives 0.25.
double DecayFactor(double t, double decay) { return t >= 1 ? 0 : std::pow(1 - t, decay); }

class DFWModalJolt : public DFWModalBase {
 public:
  DFWModalJolt() : DFWModalBase(kJoltLayout) {
    DrawsItem(kJoltPreview);
    // The image takes the item's size but starts at 0, 0. Without the item preview_ stays null,
    // and DrawPreview and DrawUserView then do nothing.
    if (FWView* item = ViewMngr().FindViewById(kJoltPreview)) {
      FWRect r = item->GetFrame();
      preview_ = std::make_unique<ImageBuffer>(FWRect(0, 0, r.Width(), r.Height()), 32);
    }
  }

  void SetValues(const FWString& title, double amplitude, double cycles, double decay, bool percent, bool invert) {
    amplitude_ = amplitude;
    cycles_ = cycles;
    decay_ = decay;
    percent_ = percent;
    invert_ = invert;
    Dialog_SetControlText(this, kJoltTitle, KeyDialogTitle(title, percent), nullptr);
    for (auto [id, value] : {std::pair{kJoltAmplitude, amplitude}, {kJoltCycles, cycles}, {kJoltDecay, decay}})
      FWSetEditTextFloatDigits(this, id, value, FWGetDecimalPlaces(), nullptr);
    FWSetCheckBoxValue(this, kJoltPercent, percent, nullptr);
    FWSetCheckBoxValue(this, kJoltInvert, invert, nullptr);
    // Must come after the members are set, as the plot is made from them and not from the
    // controls.
    DrawPreview();
  }
  double Amplitude() const { return amplitude_; }
  double Cycles() const { return cycles_; }
  double Decay() const { return decay_; }
  bool Percent() const { return percent_; }
  bool Invert() const { return invert_; }

  void HandleControl(FWView* view) override {
    // Id 0 replaces a null view and maps to no member, so that case goes to the base class and
    // view is non-null past the test.
    double* member = Member(view ? view->GetItemId() : 0);
    if (!member) {
      DFWModalBase::HandleControl(view);
      return;
    }
    const double before = *member;
    Dialog_GetFloatField(this, view->GetItemId(), 1, *member, nullptr);
    if (*member != before) DrawPreview();
  }

  // Invert changes the plot, so it is tracked at once; percent does not, and is read in AcceptOK.
  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    if (view && view->GetItemId() == kJoltInvert) {
      const bool on = FWGetCheckBoxValue(this, kJoltInvert);
      if (on != invert_) {
        invert_ = on;
        DrawPreview();
      }
      return true;
    }
    return DFWModalBase::DoControl(control);
  }

  void DrawUserView(FWDrawContext* context, FWView* view) override {
    if (context && view && view->GetItemId() == kJoltPreview && preview_)
      context->DrawImage(preview_.get(), view->GetFrame());
  }

 protected:
  bool AcceptOK(FWView*) override {
    // The fields are read once more, so the result does not depend on HandleControl having run for
    // the last edit.
    for (std::int32_t id : {kJoltAmplitude, kJoltCycles, kJoltDecay})
      Dialog_GetFloatField(this, id, 1, *Member(id), nullptr);
    percent_ = FWGetCheckBoxValue(this, kJoltPercent);
    invert_ = FWGetCheckBoxValue(this, kJoltInvert);
    return true;
  }

 private:
  double* Member(std::int32_t id) {
    switch (id) {
      case kJoltAmplitude: return &amplitude_;
      case kJoltCycles: return &cycles_;
      case kJoltDecay: return &decay_;
      default: return nullptr;
    }
  }
  void DrawPreview() {
    if (!preview_) return;
    JoltPreview_Draw(preview_.get(), cycles_, decay_, invert_);
    Dialog_InvalidateControl(this, kJoltPreview);
  }

  double amplitude_ = 0, cycles_ = 1, decay_ = 1;
  bool invert_ = false, percent_ = false;
  std::unique_ptr<ImageBuffer> preview_;
};

}  // namespace

FWDynamicString KeyDialogTitle(const FWString& title, bool percent) {
  FWDynamicString text(title);
  if (percent) {
    FWStr<255> suffix;
    suffix.SetFromStringList(kJoltStrings, 1);
    text.Append(suffix);
  }
  return text;
}

void JoltPreview_Draw(ImageBuffer* image, double cycles, double decay, bool invert) {
  if (!image || !image->HasPixels()) return;
  FWDrawContext c(image);
  const FWRect r = image->GetRect();
  const FWRect all = r;
  c.PaintRectWithColor(&all, FWColor::RGB(200, 200, 200));
  const int w = r.right - r.left - 4, h = r.bottom - r.top - 4;
  const int mid = ((r.top + 2) + (r.bottom - 2)) / 2;
  const double half = h / 2.0;
  c.SetForeColorRGB(0, 0, 0);
  c.MoveTo(r.left + 2, mid);
  c.LineTo(r.right - 3, mid);
  // Nothing to plot in a preview without width: the step would divide by 0.
  if (w > 0) {
    c.SetForeColorRGB(255, 0, 0);
    int previous = 0;
    // One segment per pixel column, from w + 1 samples that end at exactly t = 1. Sample 0 only
    // sets previous.
    for (int i = 0; i <= w; ++i) {
      const double t = double(i) / w;
      // The added 90 degrees starts the wave at its peak. With w = 100, h = 100, cycles 1 and
      // decay 1, i = 50 gives 270 degrees, sine -1 and factor 0.5, so y is -25 and is plotted 25
      // pixels below mid.
      const double angle = (t * 360 * cycles + 90) * 0.017453292;
      int y = int(std::floor(std::sin(angle) * DecayFactor(t, decay) * half + 0.5));
      if (invert) y = -y;
      if (i >= 1) {
        c.MoveTo(r.left + 2 + i - 1, mid - previous);
        c.LineTo(r.left + 2 + i, mid - y);
      }
      previous = y;
    }
  }
  c.SetForeColorRGB(0, 0, 0);
}

bool AskForJolt(const FWString& title, double& amplitude, double& cycles, double& decay, bool& percent,
                bool& invert) {
  return RunModalAsk<DFWModalJolt>(
      [&](DFWModalJolt& d) { d.SetValues(title, amplitude, cycles, decay, percent, invert); },
      [&](DFWModalJolt& d) {
        amplitude = d.Amplitude();
        cycles = d.Cycles();
        decay = d.Decay();
        percent = d.Percent();
        invert = d.Invert();
      });
}
