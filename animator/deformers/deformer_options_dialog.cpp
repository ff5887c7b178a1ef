// The deformer options dialogs and the 'DINT' runs of Taper and Bend.
#include "animator/deformers/deformer_options_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "animator/deformers/deformer_kinds.h"
#include "base/number_format.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/gradient_test_dialog.h"
#include "framework/controls/graph_test_dialog.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/draw_context.h"
#include "framework/controls/group.h"
#include "framework/shell_hooks.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

// Id of the busy cursor the options dialogs run under.
constexpr std::int16_t kOptionsCursor = 1;

// Gives 0 for a null control or one that is not a view. The dialogs here number the items they
// handle from 3, so 0 matches none of them and the event goes on to the base class.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// Runs a kind's dialog over the record: true when confirmed.  A dialog
// that cannot be made or fails while it runs changes nothing.
template <class Dialog>
bool RunOptions(DeformerRecord& record, const DeformRegionRecord* region = nullptr) {
  UserCursorScope cursor(kOptionsCursor);
  try {
    Dialog dialog;
    // Dialog is the concrete class, so a derived dialog's own kLayout hides its base's: Bulge
    // builds 8103, although it inherits the Bend's 8108.
    if (!dialog.Build(Dialog::kLayout)) return false;
    // The dialog works on this copy, and its OK code writes here. Cancelling, or an exception
    // halfway through, therefore leaves the caller's record as it was. Setup keeps a pointer to
    // the copy, so it must live until RunModal returns.
    DeformerRecord edited;
    edited.settings = record.settings;
    // Set before Setup, so that the region is already known when the dialog fills its fields.
    dialog.SetRegion(region);
    dialog.Setup(edited);
    if (dialog.RunModal() == 0) return false;
    record.settings = edited.settings;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Turns an exception from Create into false, so the caller has one kind of failure to test for.
bool DeformerOptionsDialog::Build(std::int32_t layoutId) {
  try {
    return Create(nullptr, layoutId);
  } catch (const std::exception&) {
    return false;
  }
}

bool DeformerOptionsDialog::CheckBox(std::int32_t item) { return FWGetCheckBoxValue(this, item); }

void DeformerOptionsDialog::SetCheckBox(std::int32_t item, bool on) { FWSetCheckBoxValue(this, item, on, nullptr); }

void DeformerOptionsDialog::ShowPicture(std::int32_t item, std::int32_t pictureId) {
  // An item that is not found or is not a picture gives null here, and the call then does nothing.
  if (auto* picture = dynamic_cast<PictureBox*>(ViewMngr().FindViewById(item))) {
    picture->SetPicture(pictureId);
    picture->Invalidate();
  }
}

namespace {

// A counted string of the field's text.
void FieldText(FWWindow* window, std::int32_t item, PStr text[256]) {
  // The first byte holds the length, which limits the text to 255 characters and the buffer to 256
  // bytes. A field showing 12.5 gives 4, then its four characters. Bytes after the text are not
  // written; the callers clear the buffer beforehand.
  FWStr<255> field;
  FWGetEditTextString(window, item, field);
  const std::uint32_t n = field.Length() > 255 ? 255 : field.Length();
  text[0] = static_cast<PStr>(n);
  std::memcpy(text + 1, field.Data(), n);
}

}  // namespace

void DeformerOptionsDialog::ShowNumber(std::int32_t item, double value) {
  PStr text[256] = {};
  FormatNumber(text, value);
  FWStr<255> field;
  // The formatted text is counted, not ended by a zero: its length is in the first byte and its
  // characters start at the second.
  field.Set(reinterpret_cast<const char*>(text + 1), text[0]);
  FWSetEditTextString(this, item, field, nullptr);
}

bool DeformerOptionsDialog::ReadNumber(std::int32_t item, double& value, int mode) {
  PStr text[256] = {};
  FieldText(this, item, text);
  // Parsing starts from the current value, since the answer tells whether the text changes it. It
  // works on a copy, so a refused text cannot disturb the caller's number.
  double read = value;
  if (ParseNumberField(text, read, mode) != FieldParse::kChanged) return false;
  // Mode 3 takes no negative number, typed or worked out.
  if (mode == 3 && read < 0) read = 0;
  value = read;
  return true;
}

bool DeformerOptionsDialog::ReadInteger(std::int32_t item, std::int32_t& value, int mode) {
  PStr text[256] = {};
  FieldText(this, item, text);
  return ParseIntegerField(text, value, mode) == FieldParse::kChanged;
}

bool DeformerOptionsDialog::ReadIntegerInRange(std::int32_t item, std::uint32_t& value, std::int32_t minimum,
                                               std::int32_t maximum) {
  // Cut to the largest signed number before the conversion, which would otherwise make a large
  // count negative: 4000000000 goes in as 2147483647.
  std::int32_t read = static_cast<std::int32_t>(std::min<std::uint32_t>(value, 0x7fffffffu));
  // A number outside the range is dropped, not moved to the nearest end: with 1 to 10000, typing
  // 20000 keeps the old count. False therefore means unchanged, refused or out of range alike.
  if (!ReadInteger(item, read, 1) || read < minimum || read > maximum) return false;
  value = static_cast<std::uint32_t>(read);
  return true;
}

bool DeformerOptionsDialog::ReadNumberInRange(std::int32_t item, double& value, double minimum, double maximum) {
  double read = value;
  // Mode 4 does not go through the clamp to 0 in ReadNumber, so with a minimum of 0 an entry of -5
  // keeps the old value and does not become 0.
  if (!ReadNumber(item, read, 4) || read < minimum || read > maximum) return false;
  value = read;
  return true;
}

void DeformFWModalCircleWave_II::Setup(DeformerRecord& record) {
  record_ = &record;
  SetTitle(FWStr<63>("Circular Wave II Options"), false);
  const CircularWave2Parameters& w = record.settings.circularWave2;
  FWSetEditTextLong(this, kCountField, static_cast<std::int32_t>(std::min<std::uint32_t>(w.waves, 0x7fffffffu)),
                    nullptr);
  // Entry i goes to item 4 + i, so the height is in item 4 and radius2 in item 8. GetOKResult
  // lists the same members in the same order; a change to one list must be made in both.
  const double values[5] = {w.height, w.wavelength, w.gap, w.radius1, w.radius2};
  for (int i = 0; i < 5; ++i) ShowNumber(kFirstNumberField + i, values[i]);
  InvalidateRect(nullptr);
}

// Answers 1 even when a field is refused; that member simply keeps its value while the others are
// still taken.
std::uint8_t DeformFWModalCircleWave_II::GetOKResult(FWView*) {
  if (!record_) return 1;
  CircularWave2Parameters& w = record_->settings.circularWave2;
  ReadIntegerInRange(kCountField, w.waves, 1, 10000);
  double* values[5] = {&w.height, &w.wavelength, &w.gap, &w.radius1, &w.radius2};
  for (int i = 0; i < 5; ++i) ReadNumber(kFirstNumberField + i, *values[i], 4);
  return 1;
}

void DeformFWModalRunWave::Setup(DeformerRecord& record) {
  record_ = &record;
  SetTitle(FWStr<63>("RunWave Options"), false);
  const RunWaveParameters& w = record.settings.runWave;
  ShowNumber(kFrequencyField, w.scale);
  FWSetEditTextLong(this, kOctavesField, static_cast<std::int32_t>(std::min<std::uint32_t>(w.octaves, 0x7fffffffu)),
                    nullptr);
  ShowNumber(kExponentField, w.exponent);
  // With the exponent in item 5, the offsets fall on items 6 to 8 and the sizes on 9 to 11.
  // GetOKResult uses the same sums.
  for (int k = 0; k < 3; ++k) {
    ShowNumber(kExponentField + 1 + k, w.offset[k]);
    ShowNumber(kExponentField + 4 + k, w.size[k]);
  }
  InvalidateRect(nullptr);
}

std::uint8_t DeformFWModalRunWave::GetOKResult(FWView*) {
  if (!record_) return 1;
  RunWaveParameters& w = record_->settings.runWave;
  ReadNumberInRange(kFrequencyField, w.scale, 0, 100000);
  // An octave count outside the limits keeps the record's old one. The exponent, offsets and sizes
  // below have no range check.
  ReadIntegerInRange(kOctavesField, w.octaves, 1, std::int32_t(kRunWaveMostOctaves));
  ReadNumber(kExponentField, w.exponent, 4);
  for (int k = 0; k < 3; ++k) {
    ReadNumber(kExponentField + 1 + k, w.offset[k], 4);
    ReadNumber(kExponentField + 4 + k, w.size[k], 4);
  }
  return 1;
}

bool DeformFWModalRunWave::DoControlContextClick(FWEventHandler* control) {
  const std::int32_t item = ItemOf(control);
  if (item == kFrequencyField) RunGraphTestDialog();
  else if (item == kOctavesField) RunGradientTestDialog();
  // The click still goes to the base class after a test dialog has closed.
  return FWModalDialog::DoControlContextClick(control);
}

// Option and Picture are virtual, so the Bulge uses this code unchanged with its own flag and its
// own pair of pictures.
void DeformFWModalBend::Setup(DeformerRecord& record) {
  record_ = &record;
  shownCentred_ = Option(record) ? 1 : 0;
  SetCheckBox(kCentredBox, shownCentred_);
  ShowPicture(kPicture, Picture(shownCentred_));
  InvalidateRect(nullptr);
}

bool DeformFWModalBend::DoControl(FWEventHandler* control) {
  if (ItemOf(control) != kCentredBox) return FWModalDialog::DoControl(control);
  // The state is read back from the box, not flipped here, so the picture follows what the box
  // shows. The record waits for OK.
  shownCentred_ = CheckBox(kCentredBox) ? 1 : 0;
  ShowPicture(kPicture, Picture(shownCentred_));
  return true;
}

std::uint8_t DeformFWModalBend::GetOKResult(FWView*) {
  // Option returns a reference into the record, so this assignment sets `centred` for a Bend and
  // `squared` for a Bulge.
  if (record_) Option(*record_) = CheckBox(kCentredBox) ? 1 : 0;
  return 1;
}

void DeformFWModalWaveLinear::Setup(DeformerRecord& record) {
  record_ = &record;
  // A separate copy for the preview, which can follow the fields while the record stays untouched
  // until OK.
  shown_ = record.settings.linearWave;
  ShowNumber(kWavesField, shown_.waves);
  ShowNumber(kPhaseField, shown_.phase);
  if (auto* form = dynamic_cast<RadioButtonSet*>(ViewMngr().FindViewById(kFormSet)))
    form->SetValue(shown_.squared ? 1 : 0);
  InvalidateRect(nullptr);
}

// Brings the preview's copy up to date. A refused text leaves the last number shown, so the curve
// stays drawable while the user is still typing.
void DeformFWModalWaveLinear::ReadShown() {
  ReadNumber(kWavesField, shown_.waves, 3);
  ReadNumber(kPhaseField, shown_.phase, 4);
  shown_.squared = FWGetRadioButtonSetValue(this, kFormSet) == 1 ? 1 : 0;
}

bool DeformFWModalWaveLinear::DoControl(FWEventHandler* control) {
  const std::int32_t item = ItemOf(control);
  if (item != kWavesField && item != kPhaseField && item != kFormSet) return FWModalDialog::DoControl(control);
  ReadShown();
  // Has the window drawn again, which is where the new curve appears.
  InvalidateRect(nullptr);
  return true;
}

void DeformFWModalWaveLinear::Draw(FWEvent* event, FWDrawContext* context) {
  // The window comes first, because the preview is painted over the picture's place in it.
  FWModalDialog::Draw(event, context);
  FWView* picture = ViewMngr().FindViewById(kPreview);
  if (!context || !picture) return;
  const FWRect r = picture->GetFrame();
  FWColorSaver colours(context);
  context->SetBackColorRGB(187, 187, 187);
  context->EraseRect(&r);
  context->SetForeColorRGB(0, 0, 0);
  // The curve's points are relative to the picture, so its left and top are added below. A picture
  // under two pixels wide gives no points, and just the background and frame are drawn.
  const std::vector<std::int32_t> ys = LinearWavePreview(shown_, r.right - r.left, r.bottom - r.top);
  for (std::size_t i = 0; i < ys.size(); ++i) {
    const int h = r.left + int(i), v = r.top + ys[i];
    if (i == 0)
      context->MoveTo(h, v);
    else
      context->LineTo(h, v);
  }
  // Framed last, so that the curve cannot cover the border.
  context->FrameRect(r);
}

std::uint8_t DeformFWModalWaveLinear::GetOKResult(FWView*) {
  if (!record_) return 1;
  // The fields are read again against the record's own values; the preview's copy is not used
  // here.
  LinearWaveParameters& w = record_->settings.linearWave;
  ReadNumber(kWavesField, w.waves, 3);
  ReadNumber(kPhaseField, w.phase, 4);
  // Any answer but 1, including no button chosen, stores the sine form.
  w.squared = FWGetRadioButtonSetValue(this, kFormSet) == 1 ? 1 : 0;
  return 1;
}

void DeformFWModalWaveCircular::Setup(DeformerRecord& record) {
  record_ = &record;
  FWSetEditTextLong(this, kCountField, record.settings.circularWaves, nullptr);
  InvalidateRect(nullptr);
}

std::uint8_t DeformFWModalWaveCircular::GetOKResult(FWView*) {
  if (!record_) return 1;
  // Read into 32 bits, so that an entry of 40000 arrives whole and is then stored as 32767.
  std::int32_t count = record_->settings.circularWaves;
  // No range: a count of 0 or less switches the waves off.  The record
  // holds 16 bits: a larger count stays at its ends rather than wrap.
  if (ReadInteger(kCountField, count, 2))
    record_->settings.circularWaves = static_cast<std::int16_t>(std::clamp<std::int32_t>(count, -32768, 32767));
  return 1;
}

void DeformFWModalKnochen::Setup(DeformerRecord& record) {
  record_ = &record;
  const BonesParameters& b = record.settings.bones;
  // Popup entries count from 0 and the record's values from 1, so mode 3 shows entry 2. A mode of
  // 7 shows entry 0, and OK then stores 1 even if the user changed nothing.
  FWSetPopupValue(this, kBlendPopup, b.blendMode >= 1 && b.blendMode <= 3 ? b.blendMode - 1 : 0, nullptr);
  FWSetPopupValue(this, kPowerPopup, b.blendPower >= 1 && b.blendPower <= 6 ? b.blendPower - 1 : 0, nullptr);
  InvalidateRect(nullptr);
}

std::uint8_t DeformFWModalKnochen::GetOKResult(FWView*) {
  if (!record_) return 1;
  BonesParameters& b = record_->settings.bones;
  // A negative entry is no choice and keeps the record's value.
  if (const std::int32_t blend = FWGetPopupValue(this, kBlendPopup); blend >= 0) b.blendMode = blend + 1;
  if (const std::int32_t power = FWGetPopupValue(this, kPowerPopup); power >= 0) b.blendPower = power + 1;
  return 1;
}

void DeformFWModalStretch::Setup(DeformerRecord& record) {
  record_ = &record;
  ShowNumber(kFadeField, record.settings.stretch.fade);
  InvalidateRect(nullptr);
}

bool DeformFWModalStretch::DoControl(FWEventHandler* control) {
  if (ItemOf(control) != kCaptureButton) return FWModalDialog::DoControl(control);
  // The capture must come before the OK below, so that the confirmed settings contain it. Without
  // a region nothing is captured and the button acts as a plain OK.
  if (record_ && region_) StretchCapture(record_->settings.stretch, region_->settings.box, true);
  // Passing on the OK button in place of this one takes the usual way out, so GetOKResult still
  // reads the fade field.
  return FWModalDialog::DoControl(ViewMngr().FindViewById(kOKButton));
}

std::uint8_t DeformFWModalStretch::GetOKResult(FWView*) {
  if (record_) ReadNumber(kFadeField, record_->settings.stretch.fade, 4);
  return 1;
}

std::vector<std::int32_t> LinearWavePreview(const LinearWaveParameters& wave, std::int32_t width,
                                            std::int32_t height) {
  std::vector<std::int32_t> ys;
  if (width < 2 || height < 1) return ys;
  // The two pixels keep the crests off the frame: a height of 40 gives a middle of 20 and an
  // amplitude of 18, so y runs from 2 to 38.
  const std::int32_t mid = height / 2, amplitude = mid - 2;
  // `waves` counts half waves of pi each, spread over the whole width: 2 waves over 100 pixels
  // advance the angle by 2 pi / 100 a pixel. The phase is in degrees and is converted to radians.
  const double step = wave.waves * 3.141592653589793 / width;
  double t = wave.phase * 0.017453292519943295;
  auto y = [&](double at) {
    // An angle past the largest double has no sine: the middle line.
    const double f = !std::isfinite(at) ? 0.0 : wave.squared ? std::cos(at) : std::sin(at);
    // Subtracted because y grows downwards, so positive values rise above the middle. Truncation
    // rounds towards the middle line.
    return mid - std::int32_t(std::trunc(f * amplitude));
  };
  ys.push_back(y(t));
  // Stops one short of the last column, giving width - 1 points with the one above; a width of 2
  // gives a single point.
  for (std::int32_t x = 1; x < width - 1; ++x) {
    t += step;
    ys.push_back(y(t));
  }
  return ys;
}

void DeformFWModalTaper::Setup(DeformerRecord& record) {
  record_ = &record;
  SetCheckBox(kOptionABox, record.settings.taper.smooth);
  SetCheckBox(kOptionBBox, record.settings.taper.sine);
  // Reads the boxes back, so both must be set before this call.
  ShowChoice();
  InvalidateRect(nullptr);
}

void DeformFWModalTaper::ShowChoice() {
  // The two boxes form a number from 0 to 3 that picks the picture: A off and B on gives 2, hence
  // 8004.
  shownIcon_ = (CheckBox(kOptionABox) ? 1 : 0) + (CheckBox(kOptionBBox) ? 2 : 0);
  ShowPicture(kPicture, kFirstIcon + shownIcon_);
}

bool DeformFWModalTaper::DoControl(FWEventHandler* control) {
  const std::int32_t item = ItemOf(control);
  if (item != kOptionABox && item != kOptionBBox) return FWModalDialog::DoControl(control);
  ShowChoice();
  return true;
}

// Takes the boxes, not shownIcon_, which serves the picture alone.
std::uint8_t DeformFWModalTaper::GetOKResult(FWView*) {
  if (record_) {
    record_->settings.taper.smooth = CheckBox(kOptionABox) ? 1 : 0;
    record_->settings.taper.sine = CheckBox(kOptionBBox) ? 1 : 0;
  }
  return 1;
}

// This and the functions below share the signature that DeformerOptionsKind::runDialog expects, so
// the region is a parameter even where the dialog makes no use of it.
bool RunTaperOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalTaper>(record);
}
bool RunBendOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalBend>(record);
}
bool RunBulgeOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalBulge>(record);
}
bool RunLinearWaveOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalWaveLinear>(record);
}
bool RunCircularWaveOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalWaveCircular>(record);
}
bool RunBonesOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalKnochen>(record);
}
// Passes the region on because the capture button needs its box; a null region is allowed.
bool RunStretchOptionsDialog(DeformerRecord& record, const DeformRegionRecord* region) {
  return RunOptions<DeformFWModalStretch>(record, region);
}
bool RunCircularWave2OptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalCircleWave_II>(record);
}
bool RunRunWaveOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalRunWave>(record);
}
