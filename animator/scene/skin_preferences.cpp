/*
 * Holds one program-wide set of defaults for new skin data behind getters and setters, and copies
 * the four settings into a skin on request. Setters store the value as given, and a later change
 * does not reach a skin that was already filled.
 */
#include "animator/scene/skin_preferences.h"

#include "animator/scene/deformation_records.h"

namespace {

struct SkinPreferences {
  double thresholdOn = 1;  // kept as the file keeps it: 0 off
  double threshold = 0.0001;
  std::int32_t falloff = 3;
  std::int32_t maxInfluences = 5;
};

// Built on first use, so callers need no set-up step.
SkinPreferences& Prefs() {
  static SkinPreferences prefs;
  return prefs;
}

}  // namespace

bool SkinPrefs_GetThresholdOn() { return Prefs().thresholdOn != 0; }
// Any nonzero byte is stored as 1.0.
void SkinPrefs_SetThresholdOn(std::uint8_t on) { Prefs().thresholdOn = on ? 1.0 : 0.0; }
double SkinPrefs_GetThreshold() { return Prefs().threshold; }
void SkinPrefs_SetThreshold(double threshold) { Prefs().threshold = threshold; }
std::int32_t SkinPrefs_GetFalloff() { return Prefs().falloff; }
void SkinPrefs_SetFalloff(std::int32_t code) { Prefs().falloff = code; }
std::int32_t SkinPrefs_GetMaxInfluences() { return Prefs().maxInfluences; }
void SkinPrefs_SetMaxInfluences(std::int32_t most) { Prefs().maxInfluences = most; }
void SkinPrefs_Reset() { Prefs() = SkinPreferences{}; }

void SkinData_TakePreferences(SkinData* skin) {
  if (!skin) return;
  skin->thresholdOn = SkinPrefs_GetThresholdOn() ? 1 : 0;
  skin->threshold = SkinPrefs_GetThreshold();
  skin->falloff = SkinPrefs_GetFalloff();
  skin->maxInfluences = SkinPrefs_GetMaxInfluences();
}
