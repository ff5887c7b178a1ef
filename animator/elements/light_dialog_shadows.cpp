// The light dialog's shadow page, and the glow, fog and geometry items it
// fills.
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/dialog_helpers.h"

namespace {

constexpr std::int32_t kWorldGIChannel = 2510;

// Both conditions count, so check box 86 shows off for a light that has the flag bit set but emits
// no photons.
bool TracedPhotons(LightElement* l) { return LightEmitsPhotons(l) && LightBit(l->shadow.Flags(), 1); }

}  // namespace

// Copies from the light to the dialog and changes nothing in the light. Several values appear in
// two items: flag bit 3 in 91 and 94, bit 4 in 90 and 95, the optimization in 42 and 93, channel
// 4110 in 92 and slider 221. Keep each pair together, or the two would show different states.
void LightDialogFillShadowPage(DFWDialogLight* d, LightElement* l) {
  const ShadowSettings& s = l->shadow;
  const std::uint32_t flags = s.Flags();
  LightSetCheck(d, 73, s.values[0][0] & 1);
  LightSetCheck(d, 74, s.values[0][1] & 1);
  // The lookup result is used without a null test, so these four items must stay listed in the
  // table behind LightChannelItemOf.
  for (std::int32_t item : {77, 80, 78, 81}) LightShowNumber(d, item, LightChannel(l, LightChannelItemOf(item)->channel));
  LightShowNumber(d, 82, LightChannel(l, 4000));
  LightShowInteger(d, 79, LightChannel(l, 4080));
  LightShowInteger(d, 75, LightChannel(l, 4010));
  LightShowInteger(d, 76, LightChannel(l, 4020));
  LightSetCheck(d, 84, LightBit(flags, 0));
  LightSetCheck(d, 86, TracedPhotons(l));
  LightSetCheck(d, 91, LightBit(flags, 3));
  LightSetCheck(d, 94, LightBit(flags, 3));
  LightSetCheck(d, 90, LightBit(flags, 4));
  LightSetCheck(d, 95, LightBit(flags, 4));
  LightSetPopup(d, 42, LightGetShadowOptimization(l));
  LightSetPopup(d, 93, LightGetShadowOptimization(l));
  LightShowNumber(d, 92, LightChannel(l, 4110));
  Dialog_SetSliderValueFloat(d, 221, float(LightChannel(l, 4110)));
  LightShowNumber(d, 96, LightChannel(l, 5420));
  LightShowNumber(d, 85, LightChannel(l, 4090));
  LightShowNumber(d, 88, LightChannel(l, 4100));
  LightShowNumber(d, 89, LightChannel(l, 5450));
  LightShowInteger(d, 87, s.samples);
  LightDialogRefreshGIItems(d, l);
}

// Changes which items are active, not their values. Items 90 and 95 show the same bit under
// different conditions: 95 needs the world's setting, 90 needs traced photons as well. With no
// world element the setting counts as off.
void LightDialogRefreshGIItems(DFWDialogLight* d, LightElement* l) {
  const bool traced = TracedPhotons(l);
  Element* world = Element_FirstOfKind(kKindWorld);
  const bool gi = world && std::uint8_t(LightChannel(world, kWorldGIChannel)) != 0;
  Dialog_SetControlActive(d, 95, gi);
  Dialog_SetControlActive(d, 90, traced && gi);
  for (std::int32_t id : {92, 221, 93}) Dialog_SetControlActive(d, id, traced);
}

// These items come from fields of the record rather than from channels, so no channel lookup is
// involved.
void LightDialogFillVolumePage(DFWDialogLight* d, LightElement* l) {
  LightSetCheck(d, 112, l->flags[kLightGlowOption3]);
  LightSetCheck(d, 126, l->flags[kLightFogOption3]);
  LightSetCheck(d, 147, l->twoSided);
  LightShowNumber(d, 141, l->luxValue);
  LightDialogRebuildSmokePopups(d, l);
}
