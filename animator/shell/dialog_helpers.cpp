/*
 * Reads and writes dialog controls by item id, keeping no state between calls. The number readers
 * meet in two templates: ReadNumber parses the field against the caller's value, applies the sign
 * rule and rewrites the field where its text no longer fits; ReadRanged works on a copy and also
 * puts the number through a range check that can turn it down. Setters that receive a draw context
 * can erase or draw at once, and otherwise leave the redraw to invalidation. Pending edits are
 * flushed before the change message they post is processed.
 */
#include "animator/shell/dialog_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "animator/shell/change_messages.h"
#include "base/number_format.h"
#include "base/pstring.h"
#include "framework/alerts.h"
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/horizon_controls.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/push_button.h"
#include "framework/controls/slider.h"
#include "framework/controls/static_text.h"
#include "framework/controls/tab_control.h"
#include "framework/draw_context.h"
#include "framework/view_containers.h"

namespace {

// The field's text as a counted string of at most 255 bytes, never ending
// inside a character.
void FieldPString(EditText* field, PStr* out) {
  FWDynamicString text;
  field->GetText(text);
  std::uint32_t n = text.Length();
  if (n > 255) {
    // Byte 255 is the first one left out. If it continues a UTF-8 character, the cut moves back to
    // that character's lead byte, which is then left out too: with a three-byte character at 254
    // to 256, n goes from 255 to 254 and the character is dropped whole.
    n = 255;
    while (n > 0 && (std::uint8_t(text.CString()[n]) & 0xC0) == 0x80) --n;
  }
  out[0] = std::uint8_t(n);
  std::memcpy(out + 1, text.CString(), n);
}

// Looks at the field as it stands now, so once a plain number has been written over an expression
// this answers false.
bool IsRelative(EditText* field) {
  FWDynamicString text;
  field->GetText(text);
  return text.Length() > 0 && text.CString()[0] == '@';
}

// The rule's correction; true when it changed the value.
template <class T>
bool Correct(std::int32_t rule, T& value) {
  // Zero satisfies rules 1 and 3, so -3 becomes 0 and 0 stays.
  if ((rule == 1 || rule == 3) && value < 0) {
    value = 0;
    return true;
  }
  // Zero itself breaks this rule, so it and anything below become 1, while a fraction such as 0.25
  // stays.
  if (rule == 5 && value <= 0) {
    value = 1;
    return true;
  }
  // The mirror of rule 5: 0 and 8 both become -1, and -0.5 stays.
  if (rule == 6 && value >= 0) {
    value = -1;
    return true;
  }
  return false;
}

// The number of decimals is asked for at each write, so a changed setting shows the next time a
// field is written.
void WriteFloat(FWWindow* window, std::int32_t id, double value, FWDrawContext* context) {
  FWSetEditTextFloatDigits(window, id, value, FWGetDecimalPlaces(), context);
}

// The value into the field: whole numbers, or with the program's decimals.
template <class T>
void WriteNumber(FWWindow* window, std::int32_t id, T value, FWDrawContext* context, bool integer) {
  if (integer)
    FWSetEditTextLong(window, id, std::int32_t(value), context);
  else
    WriteFloat(window, id, double(value), context);
}

// Parses the text against the value.
template <class T>
FieldParse Parse(const unsigned char* text, std::int32_t rule, T& value, bool integer) {
  if (integer) {
    std::int32_t v = std::int32_t(value);
    const FieldParse answer = ParseIntegerField(text, v, rule);
    value = T(v);
    return answer;
  }
  // Parsed as a double even for a float field, so that 1e39 can be held against the float limit of
  // about 3.4e38 before it is converted. The negated comparison also refuses a NaN. On that path
  // value is left untouched, and the callers rely on this to write it back.
  double v = double(value);
  const FieldParse answer = ParseNumberField(text, v, rule);
  // A number past the field's type has no value in it (the conversion is
  // undefined; a float field would hold an infinity): the text is refused.
  if (answer == FieldParse::kChanged && !(std::fabs(v) <= double(std::numeric_limits<T>::max())))
    return FieldParse::kRefused;
  value = T(v);
  return answer;
}

// Reads a number field against the stored value: the parser's answer, the
// rule's correction (written back at once) and a relative expression
// replaced by its result.
template <class T>
bool ReadNumber(FWWindow* window, std::int32_t id, std::int32_t rule, T& value, FWDrawContext* context,
                bool integer) {
  auto* field = FWFindControl<EditText>(window, id);
  if (!field) return false;
  PStr text[256];
  FieldPString(field, text);
  const FieldParse answer = Parse(text, rule, value, integer);
  // Refused text gives way to the value kept.
  const bool refused = answer == FieldParse::kRefused;
  // The order of the tests matters. Refused text skips the correction, and the kept value is
  // written as it is. Otherwise Correct runs before the write, so the field receives the corrected
  // number. A plain number that needs no correction stays as the user typed it.
  if (refused || Correct(rule, value) || IsRelative(field)) WriteNumber(window, id, value, context, integer);
  // The parser's answer alone decides: correcting a value the text did not change rewrites the
  // field but does not make this true.
  return answer == FieldParse::kChanged;
}

// Works on a copy, so the caller's value changes only when the range check lets a number through.
// The steps are parse, sign rule, range check, rounding for whole numbers, then storing and
// writing back. Unchanged or refused text never reaches the range check.
template <class T>
bool ReadRanged(FWWindow* window, std::int32_t id, std::int32_t rule, T& value, double minimum, double maximum,
                double preset, const FWString& name, FWDrawContext* context, bool integer) {
  auto* field = FWFindControl<EditText>(window, id);
  if (!field) return false;
  T working = value;
  PStr text[256];
  FieldPString(field, text);
  const FieldParse answer = Parse(text, rule, working, integer);
  const bool changed = answer == FieldParse::kChanged;
  bool stored = false;
  // Refused text gives way to the value kept.
  if (answer == FieldParse::kRefused) WriteNumber(window, id, value, context, integer);
  if (changed) {
    const T parsed = working;
    T corrected = parsed;
    Correct(rule, corrected);
    double candidate = double(corrected);
    // The float forms offer the stored value in the alert, the integer
    // forms the corrected one.
    const double shown = integer ? candidate : double(value);
    if (FWCheckRange(name, minimum, maximum, preset, shown, Dialog_ValueKindOfRule(rule), candidate)) {
      // A candidate with a fraction goes down to the whole number below: 7.8 gives 7 and -2.5
      // gives -3, where the cast alone would give -2.
      if (integer) candidate = std::floor(candidate);
      const T accepted = T(candidate);
      // The second test covers a number adjusted back to the stored one. With 0 stored and -5
      // parsed under rule 1, the correction gives 0; if that is accepted, it equals the value but
      // not the text, so the field is rewritten to show 0 and the answer is true.
      if (accepted != value || accepted != parsed) {
        value = accepted;
        WriteNumber(window, id, accepted, context, integer);
        stored = true;
      }
      // Follows the outcome, so that the rewrite of a relative expression below shows the number
      // now held and not the one parsed.
      working = accepted;
    } else {
      // The user's text is discarded.
      WriteNumber(window, id, value, context, integer);
      working = value;
    }
  }
  // Catches an expression not yet replaced above, such as one whose result is the value already
  // held. Left in the field, the '@' text could be applied again at the next read.
  if (IsRelative(field)) WriteNumber(window, id, working, context, integer);
  return stored;
}

bool UsesProgramDecimals(float value, std::int32_t decimals) {
  return (decimals == 1 && value < 100) || (decimals == 2 && value < 1);
}

// Builds the format first, then prints with it: 3 decimals give %.3f, and 2.5 becomes 2.500.
// Anything past 63 characters is cut by snprintf.
FWDynamicString Printed(float value, std::int32_t decimals) {
  char format[16], text[64];
  std::snprintf(format, sizeof format, "%%.%df", int(decimals));
  std::snprintf(text, sizeof text, format, double(value));
  return FWDynamicString(text);
}

// Erasing comes before drawing, so a shorter text leaves no remains of a longer one.
void Redraw(FWView* control, FWDrawContext* context) {
  if (!control->IsVisible() || !control->IsShown()) return;
  if (context) {
    const FWRect frame = control->GetFrame();
    context->EraseRect(&frame);
    FWDrawControlIfShown(control, context);
  } else {
    control->Invalidate();
  }
}

}  // namespace

// Rules can share a kind: 1 and 5 both give 4, 2 and 6 both give 3, and a rule not listed gets 5,
// as rule 4 does.
std::int32_t Dialog_ValueKindOfRule(std::int32_t rule) {
  switch (rule) {
    case 1: return 4;
    case 2: return 3;
    case 3: return 6;
    case 4: return 5;
    case 5: return 4;
    case 6: return 3;
    default: return 5;
  }
}

void Dialog_SetControlText(FWWindow* window, std::int32_t id, const FWString& text, FWDrawContext* context) {
  auto* label = FWFindControl<StaticText>(window, id);
  // Equal text returns before anything is drawn, so repeated calls with the same text cause no
  // flicker.
  if (!label || std::strcmp(label->GetLabelText().CString(), text.CString()) == 0) return;
  label->SetText(text);
  Redraw(label, context);
}

void Dialog_SetButtonTitle(FWWindow* window, std::int32_t id, const FWString& title, bool force,
                           FWDrawContext* context) {
  auto* button = FWFindControl<PushButton>(window, id);
  // force gets past the comparison with the present title, not past a missing button.
  if (!button || (!force && std::strcmp(button->GetTitle().CString(), title.CString()) == 0)) return;
  const bool shown = button->IsVisible() && button->IsShown();
  if (shown && context) {
    const FWRect frame = button->GetFrame();
    context->EraseRect(&frame);
  }
  button->SetTitle(title);
  button->SetFrame(button->GetFrame());
  if (shown) button->Invalidate();
}

// Makes no comparison with the present text, unlike Dialog_SetControlText, so a shown field is
// invalidated even when the text is the same.
void Dialog_SetEditText(FWWindow* window, std::int32_t id, const FWString& text, FWDrawContext* context) {
  auto* field = FWFindControl<EditText>(window, id);
  if (!field) return;
  const bool shown = field->IsVisible() && field->IsShown();
  if (shown && context) {
    const FWRect frame = field->GetFrame();
    context->EraseRect(&frame);
  }
  field->SetText(text);
  if (shown) field->Invalidate();
}

bool Dialog_FieldHasText(FWWindow* window, std::int32_t id) {
  auto* field = FWFindControl<EditText>(window, id);
  if (!field) return false;
  FWDynamicString text;
  field->GetText(text);
  return text.Length() > 0;
}

// The length byte cannot exceed 255, which the temporary string is sized for.
void Dialog_SetControlPText(FWWindow* window, std::int32_t id, const PStr* text, FWDrawContext* context) {
  FWStr<255> converted;
  PStringToFWString(text, converted);
  Dialog_SetControlText(window, id, converted, context);
}

void Dialog_SetFieldPString(FWWindow* window, std::int32_t id, const PStr* text, FWDrawContext* context) {
  FWStr<255> converted;
  PStringToFWString(text, converted);
  FWSetEditTextString(window, id, converted, context);
}

PStr* Dialog_GetFieldText(PStr* buffer, FWWindow* window, std::int32_t id) {
  if (auto* field = FWFindControl<EditText>(window, id))
    FieldPString(field, buffer);
  else
    buffer[0] = 0;
  return buffer;
}

bool Dialog_GetFieldPString(FWWindow* window, std::int32_t id, PStr* buffer) {
  if (!buffer) return Dialog_FieldHasText(window, id);
  // Read into a local buffer first, because Dialog_GetFieldText writes a zero length for a missing
  // or empty field and would wipe the caller's text before that is known.
  PStr text[256];
  Dialog_GetFieldText(text, window, id);
  if (text[0] == 0) return false;
  CopyPString(text, buffer);
  return true;
}

// Both failures are settled before out is touched. The text does not pass through the 255-byte cut
// of the counted-string readers.
bool Dialog_GetFieldString(FWWindow* window, std::int32_t id, FWString* out) {
  auto* field = FWFindControl<EditText>(window, id);
  if (!field) return false;
  FWDynamicString text;
  field->GetText(text);
  if (text.Length() == 0) return false;
  if (out) out->Set(text.CString());
  return true;
}

bool Dialog_GetFloatField(FWWindow* window, std::int32_t id, std::int32_t rule, double& value,
                          FWDrawContext* context) {
  return ReadNumber(window, id, rule, value, context, false);
}

bool Dialog_GetFloat32Field(FWWindow* window, std::int32_t id, std::int32_t rule, float& value,
                            FWDrawContext* context) {
  return ReadNumber(window, id, rule, value, context, false);
}

bool Dialog_GetIntField(FWWindow* window, std::int32_t id, std::int32_t rule, std::int32_t& value,
                        FWDrawContext* context) {
  return ReadNumber(window, id, rule, value, context, true);
}

bool Dialog_GetRangedFloatField(FWWindow* window, std::int32_t id, std::int32_t rule, double& value, double minimum,
                                double maximum, double preset, const FWString& name, FWDrawContext* context) {
  return ReadRanged(window, id, rule, value, minimum, maximum, preset, name, context, false);
}

bool Dialog_GetRangedFloat32Field(FWWindow* window, std::int32_t id, std::int32_t rule, float& value, float minimum,
                                  float maximum, float preset, const FWString& name, FWDrawContext* context) {
  return ReadRanged(window, id, rule, value, minimum, maximum, preset, name, context, false);
}

bool Dialog_GetRangedIntField(FWWindow* window, std::int32_t id, std::int32_t rule, std::int32_t& value,
                              std::int32_t minimum, std::int32_t maximum, std::int32_t preset, const FWString& name,
                              FWDrawContext* context) {
  // A double holds any 32-bit integer exactly, so the limits lose nothing on their way through the
  // shared template.
  return ReadRanged(window, id, rule, value, minimum, maximum, preset, name, context, true);
}

bool Dialog_GetRangedShortField(FWWindow* window, std::int32_t id, std::int32_t rule, std::int16_t& value,
                                std::int32_t minimum, std::int32_t maximum, std::int32_t preset, const FWString& name,
                                FWDrawContext* context) {
  // The template works on 32 bits here. When nothing is stored, wide still holds the starting
  // value, and assigning it back changes nothing.
  std::int32_t wide = value;
  const bool stored = ReadRanged(window, id, rule, wide, std::int16_t(minimum), std::int16_t(maximum),
                                 std::int16_t(preset), name, context, true);
  value = std::int16_t(wide);
  return stored;
}

void Dialog_SetFloatText(FWWindow* window, std::int32_t id, float value, std::int32_t decimals,
                         FWDrawContext* context) {
  if (UsesProgramDecimals(value, decimals))
    WriteFloat(window, id, double(value), context);
  else
    FWSetEditTextString(window, id, Printed(value, decimals), context);
}

void Dialog_SetStaticFloatText(FWWindow* window, std::int32_t id, float value, std::int32_t decimals,
                               FWDrawContext* context) {
  if (UsesProgramDecimals(value, decimals))
    FWSetStaticTextFloat(window, id, double(value), context);
  else
    FWSetStaticTextString(window, id, Printed(value, decimals), context);
}

void Dialog_SetControlVisible(FWWindow* window, std::int32_t id, bool show) {
  FWView* control = FWFindControl<FWView>(window, id);
  // A control already in the wanted state costs no redraw and no focus check.
  if (!control || control->IsVisible() == show) return;
  control->SetVisible(show);
  if (control->IsShown()) {
    // Hiding wipes the frame at once through a context of its own; showing needs only the
    // invalidation.
    if (!show) {
      FWDrawContext context(window);
      const FWRect frame = control->GetFrame();
      context.EraseRect(&frame);
    }
    control->Invalidate();
  }
  // Checked after the flag has changed, so that the focus is judged by the new state.
  window->ViewMngr().CheckFocus();
}

void Dialog_SetControlActive(FWWindow* window, std::int32_t id, bool active) {
  FWView* control = FWFindControl<FWView>(window, id);
  if (!control || control->IsDisabled() == !active) return;
  control->SetDisabled(!active);
  control->Invalidate();
  window->ViewMngr().CheckFocus();
}

bool Dialog_IsControlShown(FWWindow* window, std::int32_t id) {
  FWView* control = FWFindControl<FWView>(window, id);
  return control && control->IsVisible() && control->IsShown();
}

void Dialog_RevealControl(FWWindow* window, std::int32_t id) {
  FWView* control = FWFindControl<FWView>(window, id);
  if (!control) return;
  // Holds the last branch item passed on the way up until a branching control is met; other views
  // in between leave it alone. Nested tabs are thus handled in one walk, the innermost first.
  BranchItem* branch = nullptr;
  for (FWView* v = control; v; v = v->GetParent()) {
    if (auto* item = dynamic_cast<BranchItem*>(v)) {
      branch = item;
      continue;
    }
    auto* branching = dynamic_cast<FWBranchingControl*>(v);
    if (!branching || !branch) continue;
    const std::int32_t index = branching->IndexOfBranch(branch);
    // A negative index is passed over, and the branch already current is not selected again, which
    // spares a redraw.
    if (index >= 0 && index != branching->GetCurrentBranch()) {
      if (dynamic_cast<TabControl*>(branching) && branching->IsShown()) {
        // Wipes the page before the switch. A frame with top 10, left 10, bottom 210 and right 310
        // gives 31, 13, 205 and 305, so the edges outside the page are not erased.
        FWRect page = branching->GetFrame();
        page.top = std::int16_t(page.top + 21);
        page.left = std::int16_t(page.left + 3);
        page.bottom = std::int16_t(page.bottom - 5);
        page.right = std::int16_t(page.right - 5);
        FWDrawContext context(window);
        context.EraseRect(&page);
      }
      branching->SelectBranch(index);
      branching->Invalidate();
    }
    // Forgotten once used, so a branching control further up is matched only with an item found
    // above this point.
    branch = nullptr;
  }
}

void Dialog_SetSliderRange(FWWindow* window, std::int32_t id, double value, double minimum, double maximum,
                           bool redraw) {
  auto* slider = FWFindControl<Slider>(window, id);
  if (!slider) return;
  slider->SetRange(float(minimum), float(maximum), float(value), 100);
  if (redraw) slider->Invalidate();
}

void Dialog_SetSliderValue(FWWindow* window, std::int32_t id, float value, bool redraw) {
  auto* slider = FWFindControl<Slider>(window, id);
  if (!slider) return;
  slider->SetValue(value);
  if (redraw) slider->Invalidate();
}

void Dialog_SetSliderValueFloat(FWWindow* window, std::int32_t id, float value) {
  auto* slider = FWFindControl<Slider>(window, id);
  if (!slider) return;
  // The limits move before the value is set: 12 on a range of 0 to 10 first raises the maximum to
  // 12. A later, smaller value does not narrow the range again. No redraw is requested here.
  if (value < slider->GetMinimum()) slider->SetMinimum(value);
  if (value > slider->GetMaximum()) slider->SetMaximum(value);
  slider->SetValue(value);
}

// A missing slider also gives 0, which the caller cannot tell from a slider set to 0.
float Dialog_GetSliderValue(FWWindow* window, std::int32_t id) {
  auto* slider = FWFindControl<Slider>(window, id);
  return slider ? slider->GetValue() : 0.0f;
}

// Without the control, bounds keeps what it held, so a caller unsure of the id has to fill it
// beforehand.
void Dialog_GetControlBounds(FWWindow* window, std::int32_t id, FWRect& bounds) {
  if (FWView* control = FWFindControl<FWView>(window, id)) bounds = control->GetFrame();
}

void Dialog_InvalidateControl(FWWindow* window, std::int32_t id) {
  if (FWView* control = FWFindControl<FWView>(window, id)) control->Invalidate();
}

// At most one change message is handled, and its answer is ignored, so an empty or suspended queue
// is simply passed over.
void Dialog_CommitPendingEdits() {
  FWFlushAllPendingControls();
  // The edit just committed has posted its change: let it take effect now.
  App_ProcessChangeMessage();
}

bool Dialog_GetColorButtonValue(FWWindow* window, std::int32_t id, std::uint8_t argb[4]) {
  auto* button = FWFindControl<ColorButton>(window, id);
  if (!button) return false;
  const std::uint32_t c = button->GetColor();
  // Each cast keeps the low eight bits after the shift: 0x80FF0010 gives 80, FF, 00, 10. argb is
  // compared with these, so it must hold a colour before the call.
  const std::uint8_t now[4] = {std::uint8_t(c >> 24), std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
  if (std::memcmp(now, argb, 4) == 0) return false;
  std::memcpy(argb, now, 4);
  return true;
}

void Dialog_SetColorButtonValue(FWWindow* window, std::int32_t id, const std::uint8_t argb[4]) {
  // The bytes are widened to unsigned before shifting, since 0x80 moved up 24 bits as a plain int
  // would reach the sign bit.
  const std::uint32_t c = std::uint32_t(argb[0]) << 24 | std::uint32_t(argb[1]) << 16 | std::uint32_t(argb[2]) << 8 |
                          argb[3];
  // No context is passed, so the redraw is left to an invalidation, made only when the setter
  // answers true.
  if (FWSetColorButtonColor(window, id, c, nullptr)) Dialog_InvalidateControl(window, id);
}

bool Dialog_InstallHorizon(FWWindow* dialog, std::int32_t placeholderId, std::int32_t newId) {
  return MakeArtificialHorizon(dialog, placeholderId, newId) != nullptr;
}
