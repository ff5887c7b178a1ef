/*
 * Joins a host control to an item object: attaching stores the object's address in the control's
 * extra data and installs the callbacks below. A callback finds the item again from the control,
 * and for mouse events first records the state in the owning window. The item's default mouse
 * handlers then pass the control's id to that window.
 */
#include "plugins/kit/ui/items.h"

#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/window.h"

namespace {
// The extra data must be 0 or an address stored by Attach, since any other number would be used as
// an object.
CTWU_Item1* ItemOf(TW_Control control) {
  return control ? reinterpret_cast<CTWU_Item1*>(TW_GetControlExtraData(control)) : nullptr;
}

std::int16_t IdOf(TW_Control control) { return static_cast<std::int16_t>(TW_GetControlID(control)); }
}  // namespace

CTWU_Item1::CTWU_Item1(TW_Control control) { Attach(control); }

// The host keeps calling a control's callbacks after the item is gone: the
// control must no longer name it.
CTWU_Item1::~CTWU_Item1() { Detach(); }

void CTWU_Item1::Detach() {
  // Another item may have attached to this control since, and its address and callbacks must stay.
  // The control must still exist, as it is read here.
  if (!control_ || ItemOf(control_) != this) return;
  TW_SetControlExtraData(control_, 0);
  TW_SetUserControlDraw(control_, nullptr);
  TW_SetUserControlClick(control_, nullptr);
  TW_SetUserControlMouseMoved(control_, nullptr);
}

void CTWU_Item1::Attach(TW_Control control) {
  // The control left behind must not name the item either.
  if (control != control_) Detach();
  control_ = control;
  if (!control_) return;
  // The control keeps this address, so the item must not move while attached.
  TW_SetControlExtraData(control_, reinterpret_cast<TW_ExtraData>(this));
  TW_SetUserControlDraw(control_, ItemDrawCallback);
  TW_SetUserControlClick(control_, ItemClickCallback);
  TW_SetUserControlMouseMoved(control_, ItemMouseMovedCallback);
}

std::int32_t CTWU_Item1::Draw() { return 1; }

std::int32_t CTWU_Item1::Click() {
  if (CTWU_Window* w = GetWindow()) w->ItemHit(IdOf(control_));
  return 1;
}

std::int32_t CTWU_Item1::MouseMoved() {
  if (CTWU_Window* w = GetWindow()) w->ItemChanged(IdOf(control_));
  return 1;
}

void CTWU_Item1::Spare() {}
bool CTWU_Item1::IsOneBased() const { return false; }
// value_ counts from 0: a one-based item holding 0 reports 1, and setting 1 stores 0.
std::int32_t CTWU_Item1::GetValue() const { return IsOneBased() ? value_ + 1 : value_; }
void CTWU_Item1::SetValue(std::int32_t v) { value_ = IsOneBased() ? v - 1 : v; }

CTWU_Window* CTWU_Item1::GetWindow() const { return WindowOfControl(control_); }

void CTWU_Item1::NotifyHit(std::int32_t a, std::int32_t b) {
  if (CTWU_Window* w = GetWindow()) w->ButtonHit(IdOf(control_), a, b);
}

std::int32_t ItemDrawCallback(TW_Control control, TW_Context) {
  if (CTWU_Item1* item = ItemOf(control)) item->Draw();
  return 0;
}

std::int32_t ItemClickCallback(TW_Control control, TW_Context, std::int32_t modifiers, std::int32_t h,
                               std::int32_t v) {
  // Recorded before Click, so a window handler reached through it can read the modifiers and
  // position of this click.
  if (CTWU_Window* w = WindowOfControl(control)) {
    w->SetModifiers(modifiers);
    w->SetMouse(h, v);
  }
  CTWU_Item1* item = ItemOf(control);
  return item ? item->Click() : 0;
}

std::int32_t ItemMouseMovedCallback(TW_Control control, TW_Context, std::int32_t modifiers, std::int32_t h,
                                    std::int32_t v, std::int32_t phase) {
  if (CTWU_Window* w = WindowOfControl(control)) {
    w->SetModifiers(modifiers);
    w->SetMouse(h, v);
    w->SetMousePhase(phase);
  }
  if (CTWU_Item1* item = ItemOf(control)) item->MouseMoved();
  return 0;
}

bool ItemIsOneBased(TW_Control control) {
  const CTWU_Item1* item = ItemOf(control);
  return item && item->IsOneBased();
}

// An answer of 0 can also mean that the control has no item.
std::int32_t ItemGetValue(TW_Control control) {
  const CTWU_Item1* item = ItemOf(control);
  return item ? item->GetValue() : 0;
}

void ItemSetValue(TW_Control control, std::int16_t v) {
  if (CTWU_Item1* item = ItemOf(control)) item->SetValue(v);
}
