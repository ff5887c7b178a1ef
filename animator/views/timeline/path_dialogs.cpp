/*
 * Runs the path window's four modal dialogs, for channel options, colours, grid and selection
 * range. Each one works on its own copy of the settings: Open fills the controls from the copy,
 * Accept reads them back into it, and only then is the copy stored with the caller. A cancel or a
 * failure before Accept therefore leaves the caller's settings alone. Number fields put back or
 * keep the earlier value when what was typed cannot be used.
 */
#include "animator/views/timeline/path_dialogs.h"

#include <exception>
#include <memory>
#include <utility>

#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"

namespace {

// Sign rules of the number fields: 1 and 3 make a negative number 0, 4
// takes it as typed.
constexpr std::int32_t kWholeRule = 1, kRealRule = 3, kSignedRule = 4;

constexpr std::int32_t kModeRadio = 5, kTickStyle = 15, kSnapBox = 12;
struct OptionBox {
  std::int32_t id;
  int bit;
};
// Each pair is a check box id and its option bit. Open and Accept walk the same table, so a box is
// read back into the bit it showed.
constexpr OptionBox kOptionBoxes[] = {{7, 31}, {8, 30}, {9, 29}, {10, 28}, {11, 27}, {12, 26}, {13, 25}, {14, 16}};

// The colour buttons, by the view's colour index.
constexpr std::int32_t kColourButtons[kCurveColourCount] = {42, 44, 43, 41, 34, 37, 38, 35, 39, 40, 36, 32, 33, 28, 31};

// A dialog that cannot be made counts as one that was not accepted: the exception ends here and
// the caller sees false.
bool Make(FWModalDialog& dialog, std::int32_t id) {
  try {
    return dialog.Create(nullptr, id);
  } catch (const std::exception&) {
    return false;
  }
}

// A step read from its field; 0 or less keeps the previous one, shown again.
void ReadPositive(FWWindow* window, std::int32_t id, double& value) {
  // Rule 3 turns a typed -5 into 0, which fails the test below, so a step of 0.25 stays 0.25 and
  // is shown in the field again.
  double typed = value;
  Dialog_GetFloatField(window, id, kRealRule, typed, nullptr);
  if (typed > 0) value = typed;
  else FWSetEditTextFloatDigits(window, id, value, 6, nullptr);
}

void ReadPositive(FWWindow* window, std::int32_t id, std::int32_t& value) {
  std::int32_t typed = value;
  Dialog_GetIntField(window, id, kWholeRule, typed, nullptr);
  if (typed > 0) value = typed;
  else FWSetEditTextLong(window, id, value, nullptr);
}

void ShowReal(FWWindow* window, std::int32_t id, double value) { FWSetEditTextFloatDigits(window, id, value, 6, nullptr); }

// Runs a made dialog; on OK the copy is taken.
template <class Dialog, class Take>
bool RunAndTake(Dialog& dialog, Take take) {
  try {
    // A result of 0 is a cancel. Accept must come before the take, since until then the dialog's
    // copy still holds the values it was opened with.
    if (dialog.RunModal() == 0) return false;
  } catch (const std::exception&) {
    return false;
  }
  dialog.Accept();
  take(dialog);
  return true;
}

}  // namespace

PathGridSettings PathGrid_Of(const FCurveView& view) {
  PathGridSettings g;
  g.timeGridStep = view.timeGridStep, g.valueGridStep = view.valueGridStep;
  g.timeGridMinPixels = view.timeGridMinPixels, g.valueGridMinPixels = view.valueGridMinPixels;
  g.timeSnapStep = view.timeSnapStep, g.valueSnapStep = view.valueSnapStep;
  g.snap = view.displayFlags & kCurveSnapToGrid;
  g.rulerDivisions = view.rulerDivisions, g.rulerTickStyle = view.rulerTickStyle;
  return g;
}

void PathGrid_Store(FCurveView& view, const PathGridSettings& g) {
  view.timeGridStep = g.timeGridStep, view.valueGridStep = g.valueGridStep;
  view.timeGridMinPixels = g.timeGridMinPixels, view.valueGridMinPixels = g.valueGridMinPixels;
  view.timeSnapStep = g.timeSnapStep, view.valueSnapStep = g.valueSnapStep;
  // Snapping is one bit among the view's display flags, so it is set or cleared alone and the
  // other flags pass through.
  view.displayFlags = g.snap ? view.displayFlags | kCurveSnapToGrid : view.displayFlags & ~kCurveSnapToGrid;
  view.rulerDivisions = g.rulerDivisions, view.rulerTickStyle = g.rulerTickStyle;
}

bool DFWModalPathChannel::Open() {
  if (!Make(*this, kPathChannelDialogId)) return false;
  // Modes 1 to 3 stand on buttons 0 to 2. For 0xFE000001 the first button is on, the boxes of bits
  // 25 to 31 are checked, and the box of bit 16 is not.
  FWSetRadioButtonSetValue(this, kModeRadio, std::int32_t(options & 3u) - 1, nullptr);
  for (const OptionBox& b : kOptionBoxes) FWSetCheckBoxValue(this, b.id, options >> b.bit & 1u, nullptr);
  return true;
}

void DFWModalPathChannel::Accept() {
  const std::int32_t mode = FWGetRadioButtonSetValue(this, kModeRadio);
  // Any other answer from the radio set keeps the mode as it was. Button 2 gives mode 3.
  if (mode >= 0 && mode <= 2) options = (options & ~3u) | std::uint32_t(mode + 1);
  for (const OptionBox& b : kOptionBoxes) {
    const std::uint32_t bit = 1u << b.bit;
    options = FWGetCheckBoxValue(this, b.id) ? options | bit : options & ~bit;
  }
}

DFWModalPathEditColor::DFWModalPathEditColor() {
  for (FWColor& c : colours) c = FWColor::RGB(255, 255, 255, 255);
}

bool DFWModalPathEditColor::Open(const FCurveView& view) {
  if (!Make(*this, kPathColorDialogId)) return false;
  for (int n = 0; n < kCurveColourCount; ++n) {
    colours[n] = view.colors[n];
    // The button gets an opaque colour while the copy keeps the real alpha. A colour with alpha
    // 128 is shown with 255, and Accept gives the chosen colour its 128 back.
    FWSetColorButtonColor(this, kColourButtons[n], colours[n].WithAlpha(255).Word(), nullptr);
  }
  return true;
}

void DFWModalPathEditColor::Accept() {
  for (int n = 0; n < kCurveColourCount; ++n) {
    std::uint32_t word = 0;
    FWGetColorButtonColor(&word, this, kColourButtons[n]);
    colours[n] = FWColor::FromWord(word).WithAlpha(colours[n].alpha);
  }
}

bool DFWModalPathEditGrid::Open() {
  if (!Make(*this, kPathGridDialogId)) return false;
  ShowReal(this, 5, grid.timeGridStep);
  ShowReal(this, 6, grid.valueGridStep);
  FWSetEditTextLong(this, 7, std::int32_t(grid.timeGridMinPixels), nullptr);
  FWSetEditTextLong(this, 8, std::int32_t(grid.valueGridMinPixels), nullptr);
  ShowReal(this, 10, grid.timeSnapStep);
  ShowReal(this, 11, grid.valueSnapStep);
  FWSetCheckBoxValue(this, kSnapBox, grid.snap, nullptr);
  FWSetEditTextLong(this, 14, grid.rulerDivisions, nullptr);
  // Styles count from 1 and popup items from 0, so style 2 is shown as item 1 and Accept adds the
  // 1 again.
  FWSetPopupValue(this, kTickStyle, grid.rulerTickStyle - 1, nullptr);
  return true;
}

void DFWModalPathEditGrid::Accept() {
  ReadPositive(this, 5, grid.timeGridStep);
  ReadPositive(this, 6, grid.valueGridStep);
  std::int32_t minimum = std::int32_t(grid.timeGridMinPixels);
  // Unlike the steps, a minimum of 0 is accepted here, and a negative number becomes 0 by rule 1.
  Dialog_GetIntField(this, 7, kWholeRule, minimum, nullptr);
  grid.timeGridMinPixels = minimum;
  minimum = std::int32_t(grid.valueGridMinPixels);
  Dialog_GetIntField(this, 8, kWholeRule, minimum, nullptr);
  grid.valueGridMinPixels = minimum;
  ReadPositive(this, 10, grid.timeSnapStep);
  ReadPositive(this, 11, grid.valueSnapStep);
  grid.snap = FWGetCheckBoxValue(this, kSnapBox);
  ReadPositive(this, 14, grid.rulerDivisions);
  const std::int32_t style = FWGetPopupValue(this, kTickStyle);
  // A negative answer means no item to take, so the style stays.
  if (style >= 0) grid.rulerTickStyle = style + 1;
}

DFWModalPathEditRange::DFWModalPathEditRange(const FCurveView& view)
    : timeFrom(view.timeFrom), timeTo(view.timeTo), valueFrom(view.valueFrom), valueTo(view.valueTo) {}

bool DFWModalPathEditRange::Open() {
  if (!Make(*this, kPathRangeDialogId)) return false;
  ShowReal(this, 5, timeFrom);
  ShowReal(this, 6, timeTo);
  ShowReal(this, 8, valueFrom);
  ShowReal(this, 9, valueTo);
  return true;
}

void DFWModalPathEditRange::Accept() {
  // Read as the single-precision numbers the selections are: a number past
  // a float is refused and the edge keeps its value.
  for (auto [id, edge] : {std::pair{5, &timeFrom}, {6, &timeTo}, {8, &valueFrom}, {9, &valueTo}}) {
    float typed = float(*edge);
    Dialog_GetFloat32Field(this, id, kSignedRule, typed, nullptr);
    *edge = typed;
  }
  // Edges typed the wrong way round are put in order, each axis by itself: 5 to 2 becomes 2 to 5.
  // Equal edges are kept and count as no selection for the range edits.
  if (timeTo < timeFrom) std::swap(timeFrom, timeTo);
  if (valueTo < valueFrom) std::swap(valueFrom, valueTo);
}

bool PathChannelDialog_Run(std::uint32_t& options) {
  auto dialog = std::make_unique<DFWModalPathChannel>(options);
  if (!dialog->Open()) return false;
  // The caller's options change only here, after OK.
  return RunAndTake(*dialog, [&](DFWModalPathChannel& d) { options = d.options; });
}

bool PathColorDialog_Run(FCurveView& view) {
  auto dialog = std::make_unique<DFWModalPathEditColor>();
  if (!dialog->Open(view)) return false;
  return RunAndTake(*dialog, [&](DFWModalPathEditColor& d) {
    for (int n = 0; n < kCurveColourCount; ++n) view.colors[n] = d.colours[n];
  });
}

bool PathGridDialog_Run(FCurveView& view) {
  // The dialog starts from a snapshot of the grid settings, and storing it writes those same
  // settings back.
  auto dialog = std::make_unique<DFWModalPathEditGrid>(PathGrid_Of(view));
  if (!dialog->Open()) return false;
  return RunAndTake(*dialog, [&](DFWModalPathEditGrid& d) { PathGrid_Store(view, d.grid); });
}

bool PathRangeDialog_Run(FCurveView& view) {
  auto dialog = std::make_unique<DFWModalPathEditRange>(view);
  if (!dialog->Open()) return false;
  // True says that the dialog was accepted, even with the numbers unchanged. Only the view's
  // selection is written, no channel.
  return RunAndTake(*dialog, [&](DFWModalPathEditRange& d) {
    view.timeFrom = d.timeFrom, view.timeTo = d.timeTo;
    view.valueFrom = d.valueFrom, view.valueTo = d.valueTo;
  });
}
