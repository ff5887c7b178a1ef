/*
 * Asks for a random offset's amplitude, seed and percent flag in one modal box. SetValues keeps
 * copies and fills the controls, DoControl rebuilds the title when the percent box is clicked, and
 * AcceptOK reads the controls into the members that AskForRandom then hands back.
 */
#include "animator/dialogs/random_dialog.h"

#include <cmath>

#include "animator/dialogs/jolt_dialog.h"
#include "animator/dialogs/modal_ask.h"
#include "animator/shell/dialog_helpers.h"
#include "base/number_format.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"

namespace {

class DFWModalRandom : public DFWModalBase {
 public:
  DFWModalRandom() : DFWModalBase(kRandomLayout) {}
  void SetValues(const FWString& title, double amplitude, double seed, bool percent) {
    // title_ keeps the bare title, because KeyDialogTitle builds the shown one from it again at
    // each click; keeping the shown title would add suffix to suffix.
    title_.Set(title.CString());
    amplitude_ = amplitude;
    seed_ = seed;
    percent_ = percent;
    Dialog_SetControlText(this, kRandomTitle, KeyDialogTitle(title_, percent), nullptr);
    FWSetEditTextLong(this, kRandomSeed, TruncToInt(seed), nullptr);
    FWSetEditTextFloatDigits(this, kRandomAmplitude, amplitude, FWGetDecimalPlaces(), nullptr);
    FWSetCheckBoxValue(this, kRandomPercent, percent, nullptr);
  }
  double Amplitude() const { return amplitude_; }
  double Seed() const { return seed_; }
  bool Percent() const { return percent_; }

  // The title's suffix follows the percent box.
  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    if (view && view->GetItemId() == kRandomPercent) {
      // Only the flag and the title change. An amplitude of 10 stays 10 and is merely read as the
      // other kind of value.
      percent_ = FWGetCheckBoxValue(this, kRandomPercent);
      Dialog_SetControlText(this, kRandomTitle, KeyDialogTitle(title_, percent_), nullptr);
      return true;
    }
    return DFWModalBase::DoControl(control);
  }

 protected:
  bool AcceptOK(FWView*) override {
    percent_ = FWGetCheckBoxValue(this, kRandomPercent);
    // The field was filled with the truncated seed, so the member is cut the same way before the
    // read: 12.9 was shown as 12 and is 12 here. Otherwise the hidden fraction could survive in
    // seed_.
    seed_ = std::trunc(seed_);
    Dialog_GetFloatField(this, kRandomSeed, 3, seed_, nullptr);
    Dialog_GetFloatField(this, kRandomAmplitude, 3, amplitude_, nullptr);
    return true;
  }

 private:
  double seed_ = 0, amplitude_ = 0;
  bool percent_ = false;
  FWStr<255> title_;
};

}  // namespace

bool AskForRandom(const FWString& title, double& amplitude, double& seed, bool& percent) {
  return RunModalAsk<DFWModalRandom>([&](DFWModalRandom& d) { d.SetValues(title, amplitude, seed, percent); },
                                     [&](DFWModalRandom& d) {
                                       amplitude = d.Amplitude();
                                       seed = d.Seed();
                                       percent = d.Percent();
                                     });
}
