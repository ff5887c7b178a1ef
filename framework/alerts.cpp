/*
 * Runs modal alerts and turns the button the user pressed into a small answer code. An asking
 * function builds an alert on its stack, runs it, and reads the recorded choice before the alert
 * is destroyed. Buttons with a meaning of their own store it first and then end the dialog with 1,
 * because the asking functions read 0 as cancel. The range check keeps its number in edit field
 * 10, which is read back and tested when the user confirms.
 */
#include "framework/alerts.h"

#include <cmath>
#include <limits>
#include <string>

#include "base/fw_exception.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/static_text.h"
#include "framework/dependable.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/shell_hooks.h"
#include "framework/view.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kAlertCursor = 1;
const FWFontSpec kDialogFont{1, 9, 0};
// Shared by the whole program: a change shows in the limits that later range messages quote, not
// in a message already built.
std::int32_t decimalPlaces = 3;

// What the edit field of a range check holds for each kind.
bool IsIntegerKind(std::int32_t kind) { return kind >= 1 && kind <= 4; }

// Kinds 1 to 4 are all integers elsewhere, yet the field's filter splits them in two pairs. Kind 5
// gets the default format together with unknown kinds.
std::int32_t NumberFormatOf(std::int32_t kind) {
  switch (kind) {
    case 1: case 3: return 1;
    case 2: case 4: return 0;
    case 6: return 2;
    default: return 3;
  }
}

// Integer kinds are floored, so 2.7 reads 2 and -2.5 reads -3. ShowValue rounds the same way,
// which keeps the limits in the message equal to those the buttons put in the field.
FWStr<63> NumberText(double value, std::int32_t kind) {
  FWStr<63> text;
  if (IsIntegerKind(kind))
    text.SetNumber(std::int32_t(std::floor(value)));
  else
    text.SetFloat(value, 0, std::int16_t(decimalPlaces), true);
  return text;
}

// 0 for a control that is not a view. The DoControl methods compare with nonzero ids, so such a
// control falls through to the base class.
std::int32_t ItemOf(const FWEventHandler* control) {
  const auto* view = dynamic_cast<const FWView*>(control);
  return view ? view->GetItemId() : 0;
}

}  // namespace

void FWSetDecimalPlaces(std::int32_t places) { decimalPlaces = places; }
std::int32_t FWGetDecimalPlaces() { return decimalPlaces; }

FWStandardAlert::FWStandardAlert(FWDocument* owner, std::int32_t layoutId, std::int32_t pictureId,
                                 std::int32_t pictureItem, std::int32_t messageItem, const FWString& message)
    : pictureItem_(pictureItem), messageItem_(messageItem), message_(message) {
  static FWException missingLayout("the alert's layout is missing from the resource file");
  // A throw here skips this class's destructor, the place where the picture is released, so the
  // picture is acquired after this point.
  if (!Create(owner, layoutId)) throw missingLayout;
  if (pictureId) picture_ = DiskImage::Acquire(pictureId, Atlas::MakeFourCC("cicn"));
  Describe();
}

void FWStandardAlert::SetMessage(const FWString& message) {
  message_ = message;
  Describe();
}

// Called from the constructor and from SetMessage, so the window's description follows the text
// that Draw paints. Does nothing without a window system or a native window.
void FWStandardAlert::Describe() {
  if (FWHasWindowSystem() && GetNativeWindow())
    FWGetWindowSystem().SetDescription(GetNativeWindow(), std::string(message_.Data(), message_.Length()));
}

FWStandardAlert::~FWStandardAlert() { DiskImage::Release(picture_); }

void FWStandardAlert::Draw(FWEvent* event, FWDrawContext* context) {
  // The base class draws first, so that the window's own drawing does not cover the picture and
  // the message.
  FWModalDialog::Draw(event, context);
  if (!context) return;
  if (FWView* item = ViewMngr().FindViewById(pictureItem_); item && picture_)
    context->DrawImage(picture_, item->GetFrame());
  if (FWView* item = ViewMngr().FindViewById(messageItem_)) {
    context->SetFont(kDialogFont);
    context->DrawStringInBox(item->GetFrame(), std::string_view(message_.Data(), message_.Length()));
  }
}

std::uint8_t FWStandardAlert::RunAlert() {
  std::uint8_t answer;
  {
    // The inner block ends the cursor scope before dependents hear of the closing. They get a
    // pointer to this alert, so the notice has to go out while it still exists.
    UserCursorScope cursor(kAlertCursor);
    answer = RunModal();
  }
  Dependable::Changed(this, kClosingMessage);
  return answer;
}

bool FWModalCancelDecision::DoControl(FWEventHandler* control) {
  if (ItemOf(control) == 10) {
    declined_ = true;
    // Declining ends with 1 like the default button; declined_ alone tells the two apart, and 0
    // stays free for cancel.
    EndDialog(1);
    return true;
  }
  return FWStandardAlert::DoControl(control);
}

bool FWModalWarning2::DoControl(FWEventHandler* control) {
  const std::int32_t item = ItemOf(control);
  if (item == 7 || item == 10) {
    // Without one of these buttons choice_ stays -1, which FWAskWarningChoice reports as 1.
    choice_ = item == 7 ? 3 : 4;
    EndDialog(1);
    return true;
  }
  return FWStandardAlert::DoControl(control);
}

FWModalOkCancelAll::FWModalOkCancelAll(FWDocument* owner, const FWString& message)
    : FWStandardAlert(owner, 3013, 0, 0, 0, message) {
  // This layout has its message in static text item 5, so the text goes into that control. If the
  // item is missing or of another type, the alert still opens.
  if (auto* text = dynamic_cast<StaticText*>(ViewMngr().FindViewById(5))) text->SetText(message);
}

bool FWModalOkCancelAll::DoControl(FWEventHandler* control) {
  if (ItemOf(control) == 3) {
    choice_ = 3;
    EndDialog(1);
    return true;
  }
  return FWStandardAlert::DoControl(control);
}

FWModalOutOfRange::FWModalOutOfRange(FWDocument* owner, const FWString& message, double value, double low,
                                     double high, double preset, std::int32_t kind)
    : FWStandardAlert(owner, 3006, 30000, 4, 5, message),
      value_(value),
      low_(low),
      high_(high),
      preset_(preset),
      kind_(kind) {
  // Sets just the field's filter; FWCheckRange fills in the first number after construction.
  if (auto* field = FWFindControl<EditText>(this, 10)) field->SetNumberFilter(true, NumberFormatOf(kind), false);
}

void FWModalOutOfRange::ShowValue(double value) {
  if (IsIntegerKind(kind_))
    FWSetEditTextLong(this, 10, std::int32_t(std::floor(value)), nullptr);
  else
    FWSetEditTextFloat(this, 10, value, nullptr);
  if (auto* field = FWFindControl<EditText>(this, 10)) field->Invalidate();
}

bool FWModalOutOfRange::DoControl(FWEventHandler* control) {
  const std::int32_t item = ItemOf(control);
  if (item == 6 || item == 7 || item == 8) {
    const double v = item == 6 ? low_ : item == 7 ? high_ : preset_;
    // Kinds other than the integers and the two decimal ones only take the value.
    if (IsIntegerKind(kind_) || kind_ == 5 || kind_ == 6)
      ShowValue(v);
    else
      value_ = v;
    // The dialog stays open: these buttons fill in a number, and the user still has to confirm it
    // through GetOKResult.
    return true;
  }
  return FWStandardAlert::DoControl(control);
}

std::uint8_t FWModalOutOfRange::GetOKResult(FWView*) {
  const double x =
      IsIntegerKind(kind_) ? double(FWGetEditTextLong(this, 10)) : FWGetEditTextFloat(this, 10);
  // The margin forgives tiny decimal errors: with a high of 1, 1.0000005 passes and 1.00001 beeps.
  // An accepted number is kept as read, not clamped to the limit.
  if (x < low_ - 0.000001 || x > high_ + 0.000001) {
    FWBeep();
    return 0;
  }
  value_ = x;
  return 1;
}

namespace {
// The proposed value as an integer field can show it: a number typed far
// outside the field's range must not wrap (a double beyond the int range
// has no int value).
std::int32_t FieldLong(double proposed) {
  // NaN goes first, since it fails both comparisons below and would reach the cast.
  if (std::isnan(proposed)) return 0;
  const double whole = std::floor(proposed);
  // Both limits are exact as doubles, so 3e9 gives 2147483647, while -2.5 passes both tests and
  // gives -3.
  if (whole >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (whole <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(whole);
}
}  // namespace

// --- The functions.

bool FWShowError(const FWString& message) {
  FWModalError alert(nullptr, message);
  alert.RunAlert();
  return true;
}

void FWShowWarning(const FWString& message) {
  FWModalWarning alert(nullptr, message);
  alert.RunAlert();
}

bool FWAskDecision(const FWString& message) {
  FWModalDecision alert(nullptr, message);
  return alert.RunAlert() != 0;
}

std::uint8_t FWAskCancelDecision(const FWString& message) {
  try {
    FWModalCancelDecision alert(nullptr, message);
    // Cancel is tested before the declined mark, because 0 from the dialog means cancel while 0
    // from this function means declined.
    if (alert.RunAlert() == 0) return 255;
    return alert.IsDeclined() ? 0 : 1;
  } catch (...) {
    // A question that could not be asked must not count as "don't save".
    return 255;
  }
}

std::int32_t FWAskWarningChoice(const FWString& message, std::int32_t initialChoice) {
  FWModalWarning2 alert(nullptr, message);
  // The group and the marked button are set before the alert runs, so that it opens with the
  // initial choice showing. Any nonzero choice marks item 11, zero marks item 8.
  Dialog_SetGroupValue(&alert, 5, initialChoice);
  if (FWView* button = alert.ViewMngr().FindViewById(initialChoice != 0 ? 11 : 8))
    alert.ViewMngr().MarkOnly(button, true);
  if (alert.RunAlert() == 0) return 0;
  return alert.GetChoice() < 0 ? 1 : alert.GetChoice();
}

std::int32_t FWAskWarningChoiceFromList(std::int32_t listId, std::int32_t index, std::int32_t initialChoice) {
  FWStr<255> message;
  message.SetFromStringList(listId, index);
  return FWAskWarningChoice(message, initialChoice);
}

std::int32_t FWAskOkCancelAll(const FWString& message) {
  FWModalOkCancelAll alert(nullptr, message);
  // RunModal is called directly, so this alert runs without RunAlert's cursor scope and has to
  // send the closing notice itself.
  const std::uint8_t answer = alert.RunModal();
  Dependable::Changed(&alert, kClosingMessage);
  if (answer == 0) return 2;
  return alert.GetChoice() == 3 ? 3 : 1;
}

bool FWCheckRange(const FWString& label, double low, double high, double preset, double proposed, std::int32_t kind,
                  double& value) {
  // A NaN value fails both comparisons and so leads to the question.
  if (low <= value && value <= high) return true;
  try {
    FWStr<255> message;
    message.SetFromStringList(14, 1);
    message.SubstituteParam(label, 0);
    message.SubstituteParam(NumberText(low, kind), 1);
    message.SubstituteParam(NumberText(high, kind), 2);
    FWModalOutOfRange alert(nullptr, message, value, low, high, preset, kind);
    // The field opens with the proposed number, not with the limits or the preset. With limits 1
    // and 10, a value and proposal of 20 and kind 1, it shows 20 and confirming beeps; item 7 puts
    // in 10, and confirming that makes the value 10.
    if (IsIntegerKind(kind))
      FWSetEditTextLong(&alert, 10, FieldLong(proposed), nullptr);
    else
      FWSetEditTextFloat(&alert, 10, proposed, nullptr);
    if (alert.RunAlert() == 0) return false;
    value = alert.GetValue();
    return true;
  } catch (...) {
    // The caller's value is assigned only after the user confirms, so a failed alert leaves it
    // unchanged, as cancel does.
    return false;
  }
}
