/*
 * Each written format has a dialog class that shows the export settings and hands them back only
 * on OK. RunModalAsk drives the round trip: SetValues fills the controls, AcceptOK reads them into
 * members, with TakeOwn for a format's extra fields, and Take copies the members into the
 * settings. The base class handles the values the formats share, through a table of item ids.
 * Frames and some pop-up or radio choices are shifted between stored and shown numbering, so the
 * code that shows a value and the code that reads it must use the same shift.
 */
#include "animator/dialogs/motion_export_dialogs.h"

#include <algorithm>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/modal_ask.h"
#include "animator/interchange/motion_export_settings.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"

namespace {

constexpr std::int32_t kNotNegative = 1;

// Changes just the named bit: with word 5 and bit 4, off gives 1 and on leaves 5.
std::uint32_t WithBit(std::uint32_t word, std::uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }

// The item ids a format's dialog shows its shared values in.
struct SharedItems {
  // The Maya layout numbers the same fields differently (decimals is item 16, not 15), so the base
  // class takes the ids from here.
  std::int32_t choice, first, last, lineFeed, decimals;
};
constexpr SharedItems kShared{kExportChoice, kExportFirst, kExportLast, kExportLineFeed, kExportDecimals};
constexpr SharedItems kMayaShared{kMayaChoice, kMayaFirst, kMayaLast, kMayaLineFeed, kMayaDecimals};

// What every export dialog edits: the element choice, the range, the line
// ends and the decimals.
class DFWModalMotionExport : public DFWModalBase {
 public:
  DFWModalMotionExport(std::int32_t layout, SharedItems items) : DFWModalBase(layout), items_(items) {}

  void ShowShared(const MotionExportSettings& s) {
    // Modes count from 1 and buttons from 0: mode 1 selects button 0, and AcceptOK adds the 1
    // back.
    FWSetRadioButtonSetValue(this, items_.choice, s.selectionMode - 1, nullptr);
    ShowFrame(items_.first, s.firstFrame);
    ShowFrame(items_.last, s.lastFrame);
    FWSetCheckBoxValue(this, items_.lineFeed, (s.options & kExportLineFeedOnly) != 0, nullptr);
    FWSetEditTextLong(this, items_.decimals, s.decimals, nullptr);
  }
  void TakeShared(MotionExportSettings& s) const {
    s.selectionMode = std::int16_t(choice_);
    s.firstFrame = first_;
    s.lastFrame = last_;
    // Option bits the dialog does not show must survive, so the word is edited and not rebuilt.
    s.options = WithBit(s.options, kExportLineFeedOnly, lineFeed_);
    s.decimals = std::int16_t(decimals_);
  }

 protected:
  void ShowFrame(std::int32_t id, std::int32_t frame) {
    // With an offset of 1, internal frame 0 is shown as 1; ReadFrame takes the same offset off
    // again.
    FWSetEditTextLong(this, id, frame + gProjectTime.frameNumberOffset, nullptr);
  }
  // The shown number, not negative, back to the internal frame.
  std::int32_t ReadFrame(std::int32_t id) {
    std::int32_t shown = 0;
    Dialog_GetIntField(this, id, kNotNegative, shown, nullptr);
    // The limit applies to the shown number, so the internal frame can be negative: with offset 1,
    // a typed 0 gives -1.
    return shown - gProjectTime.frameNumberOffset;
  }
  // Either end may be the larger: the range is stored as typed.
  bool AcceptOK(FWView*) override {
    choice_ = FWGetRadioButtonSetValue(this, items_.choice) + 1;
    first_ = ReadFrame(items_.first);
    last_ = ReadFrame(items_.last);
    lineFeed_ = FWGetCheckBoxValue(this, items_.lineFeed);
    std::int32_t decimals = 0;
    Dialog_GetIntField(this, items_.decimals, kNotNegative, decimals, nullptr);
    // A typed 20 is stored as 16 without a message, so the value also fits the 16-bit field in
    // TakeShared.
    decimals_ = std::min(decimals, kMaxExportDecimals);
    // The derived dialog reads its own controls here, as part of the same OK, so that its Take
    // finds fresh members.
    TakeOwn();
    return true;
  }
  virtual void TakeOwn() {}

 private:
  SharedItems items_;
  // These hold the answers between AcceptOK and Take; the starting values stand only until OK
  // reads the controls.
  std::int32_t choice_ = 1, first_ = 1, last_ = 1, decimals_ = 0;
  bool lineFeed_ = false;
};

class DFWModalMotionExportBVA : public DFWModalMotionExport {
 public:
  DFWModalMotionExportBVA() : DFWModalMotionExport(kBVAExportLayout, kShared) {}
  void SetValues(const MotionExportSettings& s) { ShowShared(s); }
  void Take(MotionExportSettings& s) const { TakeShared(s); }
};

// The camera pop-up offers the twelve rotation orders only.
class DFWModalMotionExportBVH : public DFWModalMotionExport {
 public:
  DFWModalMotionExportBVH() : DFWModalMotionExport(kBVHExportLayout, kShared) {}
  void SetValues(const MotionExportSettings& s) {
    ShowShared(s);
    FWSetCheckBoxValue(this, kExportOwnOrder, (s.options & kExportOwnRotationOrder) != 0, nullptr);
    // Orders count from 1 and this pop-up from 0, so order 3 is entry 2.
    FWSetPopupValue(this, kExportCameraRotation, s.cameraRotationOrder - 1, nullptr);
  }
  void Take(MotionExportSettings& s) const {
    TakeShared(s);
    s.cameraRotationOrder = std::int16_t(cameraRotation_);
    s.options = WithBit(s.options, kExportOwnRotationOrder, ownOrder_);
  }

 private:
  void TakeOwn() override {
    cameraRotation_ = FWGetPopupValue(this, kExportCameraRotation) + 1;
    ownOrder_ = FWGetCheckBoxValue(this, kExportOwnOrder);
  }
  std::int32_t cameraRotation_ = 3;
  bool ownOrder_ = false;
};

// The camera pop-up offers aim point and roll first, then the twelve
// orders; radio 17's first button writes each element in its own order.
class DFWModalMotionExportTWA : public DFWModalMotionExport {
 public:
  DFWModalMotionExportTWA() : DFWModalMotionExport(kTWAExportLayout, kShared) {}
  void SetValues(const MotionExportSettings& s) {
    ShowShared(s);
    // The radio runs against the bit: set shows button 0, clear shows button 1, and TakeOwn tests
    // for button 0.
    FWSetRadioButtonSetValue(this, kExportOwnOrder, (s.options & kExportOwnRotationOrder) ? 0 : 1, nullptr);
    FWSetPopupValue(this, kExportOrder, s.rotationOrder - 1, nullptr);
    // No shift here, unlike the order above: entry 0 is aim point and roll, so order 3 is already
    // entry 3.
    FWSetPopupValue(this, kExportCameraRotation, s.cameraRotationOrder, nullptr);
    FWSetCheckBoxValue(this, kExportFOVBox, (s.options & kExportCameraFOV) != 0, nullptr);
    FWSetCheckBoxValue(this, kExportScaleBox, (s.options & kExportScaleChannels) != 0, nullptr);
  }
  void Take(MotionExportSettings& s) const {
    TakeShared(s);
    s.rotationOrder = std::int16_t(order_);
    s.cameraRotationOrder = std::int16_t(cameraRotation_);
    s.options = WithBit(s.options, kExportOwnRotationOrder, ownOrder_);
    s.options = WithBit(s.options, kExportCameraFOV, fov_);
    s.options = WithBit(s.options, kExportScaleChannels, scaleChannels_);
  }

 private:
  void TakeOwn() override {
    order_ = FWGetPopupValue(this, kExportOrder) + 1;
    cameraRotation_ = FWGetPopupValue(this, kExportCameraRotation);
    ownOrder_ = FWGetRadioButtonSetValue(this, kExportOwnOrder) == 0;
    fov_ = FWGetCheckBoxValue(this, kExportFOVBox);
    scaleChannels_ = FWGetCheckBoxValue(this, kExportScaleBox);
  }
  std::int32_t order_ = 5, cameraRotation_ = 5;
  bool ownOrder_ = false, fov_ = false, scaleChannels_ = false;
};

// The Maya ASCII export writes one camera: the element choice is shown
// dimmed, and still read back.
class DFWModalMotionExportMYA : public DFWModalMotionExport {
 public:
  DFWModalMotionExportMYA() : DFWModalMotionExport(kMayaExportLayout, kMayaShared) {}
  void SetValues(const MotionExportSettings& s) {
    ShowShared(s);
    ShowFrame(kMayaStart, s.startFrame);
    FWSetEditTextString(this, kMayaVersion, s.versionText, nullptr);
    FWSetEditTextFloatDigits(this, kMayaScale, s.scale, 3, nullptr);
    Dialog_SetControlActive(this, kMayaChoice, false);
  }
  void Take(MotionExportSettings& s) const {
    // The one version field feeds both strings, so they are equal after OK.
    s.versionText = version_;
    s.versionCopy = version_;
    TakeShared(s);
    s.startFrame = start_;
    s.scale = scale_;
  }

 private:
  void TakeOwn() override {
    start_ = ReadFrame(kMayaStart);
    Dialog_GetFloatField(this, kMayaScale, kNotNegative, scale_, nullptr);
    FWGetEditTextString(this, kMayaVersion, version_);
  }
  std::int32_t start_ = 1;
  double scale_ = 1.0;
  FWStr<31> version_;
};

template <class Dialog>
bool AskForExport(MotionExportSettings& settings) {
  // Capturing settings by reference works because the dialog runs to its end inside this call;
  // Take is not reached on Cancel.
  return RunModalAsk<Dialog>([&](Dialog& d) { d.SetValues(settings); }, [&](Dialog& d) { d.Take(settings); });
}

}  // namespace

// These go straight to their dialog without looking at settings.format; AskForMotionExportOptions
// below makes that choice.
bool AskForBVAExport(MotionExportSettings& settings) { return AskForExport<DFWModalMotionExportBVA>(settings); }
bool AskForBVHExport(MotionExportSettings& settings) { return AskForExport<DFWModalMotionExportBVH>(settings); }
bool AskForTWAExport(MotionExportSettings& settings) { return AskForExport<DFWModalMotionExportTWA>(settings); }
bool AskForMayaExport(MotionExportSettings& settings) { return AskForExport<DFWModalMotionExportMYA>(settings); }

bool AskForMotionExportOptions(MotionExportSettings& settings) {
  switch (settings.format) {
    case kExportBVA: return AskForBVAExport(settings);
    case kExportBVH: return AskForBVHExport(settings);
    case kExportTWA: return AskForTWAExport(settings);
    case kExportMaya: return AskForMayaExport(settings);
    default: return false;
  }
}
