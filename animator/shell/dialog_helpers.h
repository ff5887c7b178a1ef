#pragma once
// The controls of a dialog read and written by item id.  Each helper finds
// the control, checks its class and does one thing; a missing control or
// one of another class changes nothing and reads as empty.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "base/pstring_ring.h"

class FWDrawContext;
class FWView;
class FWWindow;
struct FWColor;

// Sign rules of number fields: 1 and 3 not negative, 5 positive, 6
// negative, others any.  The out-of-range alert's value kind of a rule.
std::int32_t Dialog_ValueKindOfRule(std::int32_t rule);

// Text.
void Dialog_SetControlText(FWWindow* window, std::int32_t id, const FWString& text, FWDrawContext* context);
void Dialog_SetButtonTitle(FWWindow* window, std::int32_t id, const FWString& title, bool force,
                           FWDrawContext* context);
void Dialog_SetEditText(FWWindow* window, std::int32_t id, const FWString& text, FWDrawContext* context);
bool Dialog_FieldHasText(FWWindow* window, std::int32_t id);
// Counted-string forms (a length byte and up to 255 bytes).
void Dialog_SetControlPText(FWWindow* window, std::int32_t id, const PStr* text, FWDrawContext* context);
void Dialog_SetFieldPString(FWWindow* window, std::int32_t id, const PStr* text, FWDrawContext* context);
// The field's text cut to 255 bytes into buffer (256 bytes), which is
// returned; empty when there is no such field.
PStr* Dialog_GetFieldText(PStr* buffer, FWWindow* window, std::int32_t id);
// With a null buffer, whether the field has text.  Else the field's text
// when it is not empty; false leaves the buffer alone.
bool Dialog_GetFieldPString(FWWindow* window, std::int32_t id, PStr* buffer);
// The field's text when it is not empty (out may be null); false leaves out
// alone.
bool Dialog_GetFieldString(FWWindow* window, std::int32_t id, FWString* out);

// Number fields.  The plain readers answer whether the text gave a value
// different from the one passed; the ranged ones whether they stored one.
bool Dialog_GetFloatField(FWWindow* window, std::int32_t id, std::int32_t rule, double& value,
                          FWDrawContext* context);
bool Dialog_GetFloat32Field(FWWindow* window, std::int32_t id, std::int32_t rule, float& value,
                            FWDrawContext* context);
bool Dialog_GetIntField(FWWindow* window, std::int32_t id, std::int32_t rule, std::int32_t& value,
                        FWDrawContext* context);
bool Dialog_GetRangedFloatField(FWWindow* window, std::int32_t id, std::int32_t rule, double& value, double minimum,
                                double maximum, double preset, const FWString& name, FWDrawContext* context);
bool Dialog_GetRangedFloat32Field(FWWindow* window, std::int32_t id, std::int32_t rule, float& value, float minimum,
                                  float maximum, float preset, const FWString& name, FWDrawContext* context);
bool Dialog_GetRangedIntField(FWWindow* window, std::int32_t id, std::int32_t rule, std::int32_t& value,
                              std::int32_t minimum, std::int32_t maximum, std::int32_t preset, const FWString& name,
                              FWDrawContext* context);
bool Dialog_GetRangedShortField(FWWindow* window, std::int32_t id, std::int32_t rule, std::int16_t& value,
                                std::int32_t minimum, std::int32_t maximum, std::int32_t preset, const FWString& name,
                                FWDrawContext* context);
// With 1 decimal below 100, or 2 decimals below 1, the program-wide
// decimals; otherwise exactly `decimals`.
void Dialog_SetFloatText(FWWindow* window, std::int32_t id, float value, std::int32_t decimals,
                         FWDrawContext* context);
void Dialog_SetStaticFloatText(FWWindow* window, std::int32_t id, float value, std::int32_t decimals,
                               FWDrawContext* context);

// State.
void Dialog_SetControlVisible(FWWindow* window, std::int32_t id, bool show);
void Dialog_SetControlActive(FWWindow* window, std::int32_t id, bool active);
bool Dialog_IsControlShown(FWWindow* window, std::int32_t id);
// Switches every tab or group above the control to the branch that holds it.
void Dialog_RevealControl(FWWindow* window, std::int32_t id);
void Dialog_SetSliderRange(FWWindow* window, std::int32_t id, double value, double minimum, double maximum,
                           bool redraw);
void Dialog_SetSliderValue(FWWindow* window, std::int32_t id, float value, bool redraw);
// Widens the range to hold the value, then sets it.
void Dialog_SetSliderValueFloat(FWWindow* window, std::int32_t id, float value);
float Dialog_GetSliderValue(FWWindow* window, std::int32_t id);
bool Dialog_HasListSelection(FWWindow* window, std::int32_t id);
// The first selected row counted from 1; 0 for none.
std::int32_t Dialog_GetListRow(FWWindow* window, std::int32_t id);

// Colour buttons: the colour as four bytes A, R, G, B; true when it differs
// from what the bytes held, which then take it.  False without such a button.
bool Dialog_GetColorButtonValue(FWWindow* window, std::int32_t id, std::uint8_t argb[4]);
void Dialog_SetColorButtonValue(FWWindow* window, std::int32_t id, const std::uint8_t argb[4]);
// An artificial horizon with the new id made in the placeholder view's frame;
// false without the placeholder.
bool Dialog_InstallHorizon(FWWindow* dialog, std::int32_t placeholderId, std::int32_t newId);

// Geometry and redraw.
void Dialog_GetControlBounds(FWWindow* window, std::int32_t id, FWRect& bounds);
// The desktop position of the control's top-left corner (of the window's
// own when there is no such control).
void Dialog_GetControlOrigin(FWWindow* window, std::int32_t id, FWPoint& origin);
// The menu resource popped up at the control; the chosen command, 0 for
// none or when there is no such control.
std::int32_t Dialog_PopUpMenuAtControl(FWWindow* window, std::int32_t id, std::int16_t menuId);
void Dialog_InvalidateControl(FWWindow* window, std::int32_t id);
// The three-pixel ring round the dialog's current target, drawn from the
// control-drawing hook when the view is the target (black without a colour).
void Dialog_DrawTargetRingIfMatch(FWWindow* window, FWView* view, std::int32_t id, const FWColor* color);
// Wipes the ring of the old target and rings the new one (0: none); the new
// target is returned.
std::int32_t Dialog_MoveTargetRing(FWWindow* window, std::int32_t newId, std::int32_t oldId);
// The focus frame of an application-drawn view: when the view is shown and
// its id is the lit id, its frame and the frame inset by 1 and by 2, in the
// colour or black.  Into the context the window's DrawUserView was given,
// or with a null context straight into the window.
void Dialog_DrawFocusFrame(FWWindow* window, FWView* view, std::int32_t litId, const FWColor* color,
                           FWDrawContext* context);
// Wipes the old id's focus frame and draws the new one's (0: none); the new
// id is returned.
std::int32_t Dialog_MoveFocusFrame(FWWindow* window, std::int32_t newId, std::int32_t oldId);
// Puts the two buttons of a radio set on the centres of two rows of controls.
void Dialog_AlignRadioSet(FWWindow* window, std::int32_t setId, std::int32_t firstRowId, std::int32_t secondRowId);
// Delivers every window's pending control notice.
void Dialog_CommitPendingEdits();
