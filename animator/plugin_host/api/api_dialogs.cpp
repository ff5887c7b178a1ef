// Dialogs built from a plug-in's layouts, and the colour pickers.
#include <memory>

#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/resource_files.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "base/files/resource_file.h"
#include "framework/color_picker_services.h"
#include "framework/platform_utilities.h"

using namespace HostApi;

namespace HostApi {

// Turns dialog and control handles back into objects, and builds, runs and changes dialogs through
// them. TW_MakeDialog loads a layout from the plug-in's resource file and hands the finished
// dialog to the handle table, which owns it from then on. The calls after that find the dialog
// again through DialogOf and do nothing, or return a fallback, when the handle is dead. ControlOf
// is the matching lookup for controls and also checks that the dialog still holds the view. Both
// colour picker calls share PickColor, which needs no dialog.
TW_ModalDialog* DialogOf(TW_Dialog dialog) { return Object<TW_ModalDialog>(kDialogKind, dialog); }
// Gives the dialog as its base class, so that callers such as the drawing contexts need not know
// the dialog type.
FWWindow* DialogWindowOf(TW_Dialog dialog) { return DialogOf(dialog); }

// A control handle is owned by its dialog's handle. The view's address alone proves nothing, since
// the view may be gone while the handle remains.
FWView* ControlOf(TW_Control control) {
  const std::uint32_t id = Id(control);
  auto* view = static_cast<FWView*>(HostHandleGet(kControlKind, id));
  if (!view) return nullptr;
  auto* dialog = static_cast<TW_ModalDialog*>(HostHandleGet(kDialogKind, HostHandleOwner(id)));
  // The view must not be touched before this test. Holds confirms that the pointer still belongs
  // to the dialog; otherwise the handle counts as dead.
  return dialog && dialog->Holds(view) ? view : nullptr;
}

}  // namespace HostApi

namespace {

// The table gives the dialog up through Release and not through delete, as TW_MakeDialog registers
// it with this function.
void ReleaseDialog(void* object) { static_cast<TW_ModalDialog*>(object)->Release(); }

template <class F>
void WithDialog(TW_Dialog dialog, F&& body) {
  Guarded([&] {
    if (TW_ModalDialog* d = DialogOf(dialog)) body(*d);
  });
}

std::int32_t PickColor(const char* prompt, const TW_Color* color, std::int32_t alpha, bool withAlpha, TW_Color* out,
                       std::uint8_t* alphaOut) {
  return Guarded<std::int32_t>(0, [&] {
    ColorPickerServices* picker = ColorPicker::Get();
    // Checked before the picker opens, so a call with a missing argument shows no window. The
    // alpha result is demanded only when alpha was asked for.
    if (!color || !out || !picker || (withAlpha && !alphaOut)) return 0;
    FWPickerColor c;
    c.blue = float(color->blue) / 255.0f;
    c.green = float(color->green) / 255.0f;
    c.red = float(color->red) / 255.0f;
    // Alpha arrives as a plain integer and may be out of range: 300 becomes 255 and so 1.0. The
    // colour parts are not clamped.
    c.alpha = withAlpha ? float(std::clamp(alpha, 0, 255)) / 255.0f : 0.0f;
    const FWDynamicString text(prompt ? prompt : "");
    // When the picker reports no choice, the results stay untouched and the call returns 0.
    if (!picker->FWRunColorPicker(c, prompt ? &text : nullptr, withAlpha)) return 0;
    // Clamped before the cast, because converting a float that does not fit the byte is undefined:
    // 1.2 gives 255, not garbage.
    auto byte = [](float f) { return std::uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
    *out = TW_Color{byte(c.blue), byte(c.green), byte(c.red)};
    if (withAlpha) *alphaOut = byte(c.alpha);
    return 1;
  });
}

}  // namespace

extern "C" {

TW_Dialog TW_MakeDialog(TW_ResourceFileRef file, std::int32_t id) {
  return Guarded<TW_Dialog>(nullptr, [&]() -> TW_Dialog {
    const int reference = ReferenceOf(file);
    if (reference == 0) return nullptr;
    // Makes the plug-in's file current for the lookup and for Build. It is declared before the
    // dialog, so a dialog dropped on a failure is destroyed while the file is still current.
    CurrentResourceScope current(reference);
    // The layout must be the plug-in's own, not one of the program's.
    if (!GetResourceInCurrentFile(Atlas::MakeFourCC("WINT"), id)) return nullptr;
    auto dialog = std::make_unique<TW_ModalDialog>();
    if (!dialog->Build(id)) return nullptr;
    // Until release below, the smart pointer still owns the dialog. If the table gives no handle,
    // the early return deletes it; once a handle exists, the table must be the sole owner.
    const std::uint32_t handle = HostHandleAdd(kDialogKind, dialog.get(), ReleaseDialog);
    if (handle == 0) return nullptr;
    // The dialog has to know its handle before the plug-in can use it, because TW_GetControlDialog
    // answers with it.
    dialog->SetHandle(handle);
    dialog.release();
    return ToHandle<TW_Dialog>(handle);
  });
}

std::int32_t TW_ExecuteDialog(TW_Dialog dialog) {
  return Guarded<std::int32_t>(0, [&] {
    TW_ModalDialog* d = DialogOf(dialog);
    // Reduces the result to 0 or 1. A dead handle gives 0 as well, so the caller cannot tell it
    // from a dialog that ended with 0.
    return d ? std::int32_t(d->Execute() != 0 ? 1 : 0) : 0;
  });
}

void TW_StopDialog(TW_Dialog dialog, std::int32_t ok) {
  WithDialog(dialog, [&](TW_ModalDialog& d) { d.Stop(ok != 0); });
}

void TW_ShowDialogModeless(TW_Dialog dialog) {
  WithDialog(dialog, [](TW_ModalDialog& d) { d.ShowModeless(); });
}

void TW_HideDialogModeless(TW_Dialog dialog) {
  WithDialog(dialog, [](TW_ModalDialog& d) { d.Hide(); });
}

void TW_MoveDialog(TW_Dialog dialog, std::int32_t h, std::int32_t v) {
  WithDialog(dialog, [&](TW_ModalDialog& d) { d.MoveTo(Clamp16(h), Clamp16(v)); });
}

void TW_GetDialogPosition(TW_Dialog dialog, std::int32_t* h, std::int32_t* v) {
  WithDialog(dialog, [&](TW_ModalDialog& d) {
    // Needs both pointers; with one missing, neither is written.
    if (!h || !v) return;
    d.GetPosition(*h, *v);
  });
}

void TW_GetDialogSize(TW_Dialog dialog, std::int32_t* width, std::int32_t* height) {
  WithDialog(dialog, [&](TW_ModalDialog& d) {
    if (!width || !height) return;
    // The size is that of the client area, brought up to date by this call, and not of the window
    // with its frame.
    const FWRect& client = d.UpdateClientRect();
    *width = client.Width();
    *height = client.Height();
  });
}

void TW_SetDialogSize(TW_Dialog dialog, std::int32_t width, std::int32_t height) {
  WithDialog(dialog, [&](TW_ModalDialog& d) {
    // A width or height of 0 or less leaves the present size, even if the other value is usable.
    if (width <= 0 || height <= 0) return;
    d.SetSize(Clamp16(width), Clamp16(height));
  });
}

void TW_GetDialogFrameOffset(TW_Dialog dialog, std::int32_t* h, std::int32_t* v) {
  // The results are cleared before the lookup, so a dead handle reads as an offset of 0, 0.
  if (!h || !v) return;
  *h = 0;
  *v = 0;
  WithDialog(dialog, [&](TW_ModalDialog& d) {
    *h = d.GetOriginH();
    *v = d.GetOriginV();
  });
}

void TW_SetDialogTitle(TW_Dialog dialog, const char* title) {
  WithDialog(dialog, [&](TW_ModalDialog& d) {
    if (title) d.SetTitle(FWDynamicString(title), true);
  });
}

TW_ExtraData TW_GetDialogExtraData(TW_Dialog dialog) {
  TW_ModalDialog* d = DialogOf(dialog);
  return d ? d->extraData : 0;
}

void TW_SetDialogExtraData(TW_Dialog dialog, TW_ExtraData data) {
  // This setter and the function setters below run outside Guarded. They should stay a lookup and
  // a plain store; work that can throw belongs in WithDialog.
  if (TW_ModalDialog* d = DialogOf(dialog)) d->extraData = data;
}

void TW_SetDialogHitFunction(TW_Dialog dialog, TW_DialogHitProc function) {
  // Replaces the function set before; one is kept per dialog, and null is stored like any other
  // value.
  if (TW_ModalDialog* d = DialogOf(dialog)) d->hitFunction = function;
}

void TW_SetDialogKeyFilterFunction(TW_Dialog dialog, TW_KeyFilterProc function) {
  if (TW_ModalDialog* d = DialogOf(dialog)) d->keyFilter = function;
}

void TW_SetDialogValidateFunction(TW_Dialog dialog, TW_ValidateProc function) {
  if (TW_ModalDialog* d = DialogOf(dialog)) d->validate = function;
}

TW_Rect* TW_GetMonitorBounds(TW_Rect* out) {
  if (!out) return nullptr;
  *out = TW_Rect{0, 0, 0, 0};
  Guarded([&] {
    // Without a screen the rectangle stays zero, as set above.
    if (const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen())) *out = FromFW(screen->rect);
  });
  // Returns the caller's own pointer, so there is nothing to free.
  return out;
}

// No QuickTime here: a dialog has no graphics port to give.
std::int32_t TW_DialogToWindowPtr(TW_Dialog dialog, void** port) { return DialogOf(dialog) && port ? -2 : -1; }

std::int32_t TW_PickColor(const char* prompt, const TW_Color* color, TW_Color* out) {
  // The alpha of 0 is a filler: with withAlpha false it is not read, and no alpha result is
  // written.
  return PickColor(prompt, color, 0, false, out, nullptr);
}

std::int32_t TW_PickColorWithAlpha(const char* prompt, const TW_Color* color, std::int32_t alpha, TW_Color* out,
                                   std::uint8_t* alphaOut) {
  return PickColor(prompt, color, alpha, true, out, alphaOut);
}

}  // extern "C"
