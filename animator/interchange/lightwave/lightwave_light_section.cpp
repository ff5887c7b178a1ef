// The light, camera and effects sections.
#include "animator/interchange/lightwave/lightwave_envelopes.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/interchange/lightwave/lightwave_lights.h"
#include "animator/interchange/lightwave/lightwave_scene_reader.h"

bool LightWaveReadAmbient(LightWaveSceneReader& r, const std::string& k) {
  if (k == "AmbientColor") {
    std::uint8_t c[3];
    r.ColorBytes(c);
    return true;
  }
  if (k == "AmbIntensity" || k == "AmbientIntensity") return LightWaveSkipValue(r), true;
  return false;
}

void LightWaveReadLightSection(LightWaveSceneReader& r) {
  r.RunSection(kLWLightSection, [&](const std::string& k) { return LightWaveReadAmbient(r, k); });
}

void LightWaveReadCameraSection(LightWaveSceneReader& r) {
  r.RunSection(kLWCameraSection, [](const std::string&) { return false; });
}

void LightWaveReadEffectsSection(LightWaveSceneReader& r) {
  r.RunSection(kLWEffectsSection, [](const std::string&) { return false; });
}
