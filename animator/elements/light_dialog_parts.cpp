/*
 * Gives the light dialog's pages their common ground: table lookups from a dialog item to its flag
 * or channel, thin setters for the controls, bit edits with undo, and the change notices that
 * follow an edit. A page typically looks up the item, compares and records the old value, writes
 * the new one and then posts a notice. The bit and channel helpers work on the light itself, while
 * the show and set helpers touch the dialog's controls. Two larger helpers swap a placeholder view
 * for a slider and run a copy function over other elements inside one undo step.
 */
#include "animator/elements/light_dialog_parts.h"

#include <cmath>
#include <memory>

#include "animator/deformers/apply_to_others_services.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/elements/light_fields.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_kind.h"
#include "animator/views/view_element.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/slider.h"
#include "framework/view_manager.h"

namespace {
constexpr std::intptr_t kCameraWindow = 4;
}  // namespace

// Walks the table and returns a pointer into it, valid for the whole run. Null means the item is
// not a plain flag box, so callers must test for it.
const LightFlagItem* LightFlagItemOf(std::int32_t item) {
  for (const LightFlagItem& f : kLightFlagItems)
    if (f.item == item) return &f;
  return nullptr;
}

const LightChannelItem* LightChannelItemOf(std::int32_t item) {
  for (const LightChannelItem& c : kLightChannelItems)
    if (c.item == item) return &c;
  return nullptr;
}

double LightChannel(Element* light, std::int32_t id) { return CameraChannelValue(light, id); }
void LightSetChannel(Element* light, std::int32_t id, double value) { CameraSetChannelWithUndo(light, id, value); }

// Both arguments must point to three doubles. For (1,2,3) and (1,5,7) the result is the root of 0
// + 9 + 16, which is 5.
double LightDistance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void LightShowNumber(FWWindow* w, std::int32_t id, double v) { FWSetEditTextFloat(w, id, v, nullptr); }
void LightShowInteger(FWWindow* w, std::int32_t id, double v) {
  // Halves round away from zero, so 2.5 shows as 3 and -2.5 as -3.
  FWSetEditTextLong(w, id, std::int32_t(std::lround(v)), nullptr);
}
void LightShowDecimals(FWWindow* w, std::int32_t id, double v, int decimals) {
  FWSetEditTextFloatDigits(w, id, v, decimals, nullptr);
}
void LightSetCheck(FWWindow* w, std::int32_t id, bool on) { FWSetCheckBoxValue(w, id, on, nullptr); }
void LightSetPopup(FWWindow* w, std::int32_t id, std::int32_t entry) { FWSetPopupValue(w, id, entry, nullptr); }
void LightSetRadio(FWWindow* w, std::int32_t id, std::int32_t button) {
  FWSetRadioButtonSetValue(w, id, button, nullptr);
}
void LightSetEditable(FWWindow* w, std::int32_t id, bool on) {
  if (auto* field = FWFindControl<EditText>(w, id)) field->SetEditable(on);
}

void LightPostViews() {
  Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
}

void LightPostViewElement(const Element* light) {
  if (CameraIsViewElement(light))
    Element_PostChange(kChangeCameraViewParameters, ChangeNumber(kCameraWindow), 0x7ffff000);
}

void LightCheckViewElement(Element* light) {
  if (!CameraIsViewElement(light) || IsUsableViewElement(light)) return;
  SetViewElement(Element_FirstOfKind(kKindCamera));
}

// The bit number must be 0 to 31; the shift is done before the mask.
bool LightBit(std::uint32_t word, int bit) { return word >> bit & 1u; }
std::uint32_t LightWithBit(std::uint32_t word, int bit, bool on) {
  // With word 5, setting bit 1 gives 7 and clearing bit 0 gives 4; the other bits stay as they
  // are.
  return on ? word | 1u << bit : word & ~(1u << bit);
}

bool LightChangeOptionBit(LightElement* l, int bit, bool on) {
  if (LightBit(l->optionBits, bit) == on) return false;
  // Recorded before the write, so that undo holds the old word. The undo step itself is the
  // caller's to open.
  LightRecordField(l, kLightFieldOptionBits);
  l->optionBits = LightWithBit(l->optionBits, bit, on);
  return true;
}

// A slider in the place of the layout's plain view of the same id (the
// layouts carry no sliders), running 0 to 1.
void LightDialogInstallSlider(FWWindow* w, std::int32_t id) {
  FWView* old = w->ViewMngr().FindViewById(id);
  FWView* parent = old ? old->GetParent() : nullptr;
  // A slider already in place ends the call here, which makes a second install harmless; so does
  // an id without a view or a view without a parent.
  if (!parent || dynamic_cast<Slider*>(old)) return;
  auto slider = std::make_unique<Slider>();
  slider->SetWindow(w);
  slider->SetFrame(old->GetFrame());
  slider->SetItemId(id);
  slider->SetCommandTarget(w);
  slider->SetRange(0, 1, 0, 100);
  // The parent was fetched and the frame copied beforehand, because the old view is gone after
  // this. The parent then takes ownership of the slider through release.
  old->Unlink();
  delete old;
  parent->AddLastChild(slider.release());
}

void LightApplyToOthers(void (*copy)(Element*, Element*, std::int32_t), Element* shown, std::int32_t item,
                        bool anyKind) {
  ApplyToOthersServices* others = ApplyToOthers::Get();
  if (!others) return;
  ModifierKeyServices* keys = ModifierKeys::Get();
  const std::uint32_t modifiers = keys ? keys->GetModifierKeyState() : 0;
  // Lives until the function returns, so the copies made to the chosen elements undo together.
  CameraUndoStep step;
  if (anyKind)
    others->ApplyToOthersAnyKind(copy, modifiers, shown, item);
  else
    others->ApplyToOthersSameKind(copy, modifiers, shown, item);
}
