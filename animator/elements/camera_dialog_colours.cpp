// The camera dialog's colour buttons and its artificial horizon: the
// background colours go into their colour channels and switch their group
// on, the icon colour into the record; the horizon shows the roll and drags
// it live, with undo only on release.
#include <cstring>

#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_dialog_dials.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_fields.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/horizon_controls.h"

namespace {

constexpr std::int32_t kHorizon = 1025;
constexpr std::int32_t kHorizonPlace = 25;

// Button, colour channel, option bit of the group, its check box.
struct ColourItem {
  std::int32_t button, channel;
  int bit;
  std::int32_t check;
};
constexpr ColourItem kColourItems[] = {
    {79, 3070, 0, 78}, {72, 3080, 1, 71}, {73, 3090, 1, 71}, {86, 4010, 2, 85}, {87, 4020, 2, 85}};

const ColourItem* ColourItemOf(std::int32_t button) {
  for (const ColourItem& item : kColourItems)
    if (item.button == button) return &item;
  return nullptr;
}

ElementRollDrag& RollDrag() {
  static ElementRollDrag drag;
  return drag;
}

void Rebuild(Element* camera, const double position[3], const double target[3], double roll) {
  CameraBuildMatrix(camera, position, target, roll);
}

}  // namespace

void CameraDialogInstallHorizon(FWWindow* dialog) { ElementInstallDial(dialog, kHorizonPlace, kHorizon); }

void CameraDialogShowRoll(FWWindow* dialog, double roll) { ElementShowRoll(dialog, kHorizonPlace, kHorizon, roll); }

void CameraDialogFillColours(FWWindow* dialog, Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  if (!c) return;
  for (const ColourItem& item : kColourItems) ElementShowChannelColour(dialog, item.button, camera, item.channel);
  Dialog_SetColorButtonValue(dialog, 153, c->iconColour);
}

bool CameraDialogColourControl(FWWindow* dialog, std::int32_t itemId) {
  Element* camera = CameraDialogElement();
  CameraElement* c = Camera_Record(camera);
  if (!c) return false;
  if (itemId == 153) {
    // Stored without undo, as the other display-only settings.
    if (Dialog_GetColorButtonValue(dialog, 153, c->iconColour))
      Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    return true;
  }
  const ColourItem* item = ColourItemOf(itemId);
  if (!item) return false;
  {
    CameraUndoStep step;
    if (!ElementTakeChannelColour(dialog, item->button, camera, item->channel)) return true;
    CameraRecordField(c, kCameraFieldRenderOptions);
    c->renderOptionBits |= 1u << item->bit;
  }
  FWSetCheckBoxValue(dialog, item->check, true, nullptr);
  return true;
}

bool DFWDialogCamera::DoControlTracking(FWEventHandler* control, FWEvent* phaseWord) {
  auto* horizon = dynamic_cast<FWArtificialHorizon*>(control);
  if (!horizon || horizon->GetItemId() != kHorizon || !phaseWord) return TWDialog::DoControlTracking(control, phaseWord);
  Element* camera = CameraDialogElement();
  if (!Camera_Record(camera)) return true;
  // The horizon passes its phase (0 press, 1 move, 2 release) in place of an event.
  std::int32_t phase = 0;
  std::memcpy(&phase, phaseWord, sizeof phase);
  const double r = horizon->GetAngle();
  if (RollDrag().Track(camera, phase, r, CameraIsViewElement(camera), Rebuild)) CameraPostSetV();
  if (phase != 0) FWSetEditTextFloat(this, 23, r, nullptr);
  return true;
}

void CameraDialogForgetRollDrag() { RollDrag().Forget(); }
