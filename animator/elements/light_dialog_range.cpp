// The light dialog's range page: range or physical dropoff, the dropoff
// distance absolute or in percent of the target distance, and the two
// custom falloff curves' fields.
#include <algorithm>

#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/alerts.h"

namespace {

constexpr std::int16_t kQuestions = 25103;
constexpr std::int32_t kGoAhead = 3;

// Tells which of the two dropoff fields is the stored one; the other is derived from it.
bool Percent(const LightElement* l) { return LightBit(l->optionBits, kLightOptionDropoffPercent); }

}  // namespace

// Call this after dropoffType changes: it switches the items of both modes and then refreshes the
// distance fields, whose state depends on the mode too. A type other than 0 or 1 leaves both sets
// of items inactive.
void LightDialogRefreshRangeMode(DFWDialogLight* d, LightElement* l) {
  const bool physical = l->dropoffType == 1;
  for (std::int32_t id : {173, 36, 214, 38, 215}) Dialog_SetControlActive(d, id, physical);
  Dialog_SetControlActive(d, 34, l->dropoffType == 0);
  LightShowDecimals(d, 34, LightGetEngineRange(l, 0), 1);
  LightDialogRefreshRangeFields(d, l);
}

void LightDialogRefreshRangeFields(DFWDialogLight* d, LightElement* l) {
  // Wider than the test in LightDialogRefreshRangeMode: a light that emits photons with its photon
  // map on counts as physical here even when its dropoff type is not 1.
  const bool physical = l->dropoffType == 1 || (LightEmitsPhotons(l) && l->photonMapSettings.IsOn());
  const bool percent = Percent(l);
  LightSetRadio(d, 215, percent ? 1 : 0);
  if (percent) {
    LightShowNumber(d, 40, LightChannel(l, 5400));
    LightShowDecimals(d, 39, LightGetDropoffDistance(l, 0), 2);
  } else {
    LightShowNumber(d, 39, LightChannel(l, 5180));
    LightShowDecimals(d, 40, LightGetDropoffPercent(l, 0), 2);
  }
  // In the physical case just the stored value can be edited: with percent on, 39 goes inactive
  // and 40 stays active. Otherwise both fields are active.
  Dialog_SetControlActive(d, 39, !(physical && percent));
  Dialog_SetControlActive(d, 40, !(physical && !percent));
}

// The distance is shown for any light, the photon count just for one that emits photons.
void LightDialogRefreshPhotonRadius(DFWDialogLight* d, LightElement* l) {
  Dialog_SetStaticFloatText(d, 240, float(LightGetDropoffDistance(l, 0)), 2, nullptr);
  if (!LightEmitsPhotons(l)) return;
  LightDialogRefreshPhotonCount(d, l, 0);
}

void LightDialogRefreshCurveFields(DFWDialogLight* d, LightElement* l) {
  for (std::int32_t item : {52, 53, 54, 55, 56, 58, 57, 59})
    LightShowNumber(d, item, LightChannel(l, LightDialogFalloffChannel(item)));
}

// Returns true without asking unless the range is on, the dropoff type is 1 and the light is an
// area light or has its photon map in use. An area light gets its own question even if it emits
// photons too. The numbers 38 and 39 choose the question and are unrelated to the dialog items
// with those ids.
bool LightDialogConfirmDropoffChange(LightElement* l) {
  if (!l->flags[kLightRangeOn] || l->dropoffType != 1) return true;
  const bool area = l->type == kLightArea;
  if (!area && !(LightEmitsPhotons(l) && l->photonMapSettings.IsOn())) return true;
  return FWAskWarningChoiceFromList(kQuestions, area ? 38 : 39, 0) == kGoAhead;
}
