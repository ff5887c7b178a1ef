// The light dialog's colour buttons and its roll dial: the colours go into
// their colour channels; the dial shows the roll and drags it live, with
// undo only on release.
#include <cstring>

#include "animator/elements/camera_dialog_dials.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/records/light_record.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/horizon_controls.h"

namespace {

constexpr std::int32_t kDial = 1001;
constexpr std::int32_t kDialPlace = 1;

// Button and colour channel: light, shadow, two glow and two fog colours.
constexpr std::int32_t kColourItems[][2] = {{24, 2050}, {83, 4030}, {99, 2060}, {100, 2070}, {114, 2110}, {115, 2120}};

// Gives 0 for an item that is not a colour button, so 0 cannot be used as a channel in the table.
// Button 83 gives 4030.
std::int32_t ChannelOfButton(std::int32_t button) {
  for (const auto& item : kColourItems)
    if (item[0] == button) return item[1];
  return 0;
}

// Kept between tracking calls, since one drag spans several phases.
ElementRollDrag& RollDrag() {
  static ElementRollDrag drag;
  return drag;
}

// Gives Track a callback with the signature it takes.
void Rebuild(Element* light, const double position[3], const double target[3], double roll) {
  LightBuildMatrix(light, position, target, roll);
}

}  // namespace

void LightDialogInstallDial(FWWindow* dialog) { ElementInstallDial(dialog, kDialPlace, kDial); }

void LightDialogShowRoll(FWWindow* dialog, double roll) { ElementShowRoll(dialog, kDialPlace, kDial, roll); }

void LightDialogFillColours(FWWindow* dialog, Element* light) {
  for (const auto& item : kColourItems) ElementShowChannelColour(dialog, item[0], light, item[1]);
}

// The undo step opens only after the item is known to be a colour button, and lasts until the
// return, so the colour change falls inside it.
bool LightDialogColourControl(FWWindow* dialog, Element* light, std::int32_t item) {
  const std::int32_t channel = ChannelOfButton(item);
  if (!channel) return false;
  CameraUndoStep step;
  ElementTakeChannelColour(dialog, item, light, channel);
  return true;
}

// True means the control was the dial, even when there is no light to turn.
bool LightDialogDialTracking(DFWDialogLight* d, FWEventHandler* control, std::int32_t phase) {
  auto* dial = dynamic_cast<FWArtificialHorizon*>(control);
  if (!dial || dial->GetItemId() != kDial) return false;
  Element* light = LightDialogElement();
  if (!Light_Record(light)) return true;
  const double r = dial->GetAngle();
  // Views are posted only when Track returns true.
  if (RollDrag().Track(light, phase, r, CameraIsViewElement(light), Rebuild)) LightPostViews();
  // Phase 0 leaves the roll field as it is; other phases write the dial's angle.
  if (phase != 0) LightShowNumber(d, 19, r);
  return true;
}

// DestroyLightDialog calls this because the drag state is static and would outlive the dialog.
void LightDialogForgetRollDrag() { RollDrag().Forget(); }
