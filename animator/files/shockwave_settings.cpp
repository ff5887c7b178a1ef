/*
 * Gives the export record its comparison, its reset and the one bounded way to store a pattern.
 */
#include "animator/files/shockwave_settings.h"

#include "base/platform_text.h"

// All fields take part, including writeNameList, which the project file doesn't store. creaseAngle
// is compared exactly, with no tolerance.
bool ShockWaveSettings::operator==(const ShockWaveSettings& o) const {
  for (int i = 0; i < kShockWavePatternCount; ++i)
    if (patterns[i] != o.patterns[i]) return false;
  return normalsMode == o.normalsMode && creaseAngle == o.creaseAngle && textureQuality == o.textureQuality &&
         quality2 == o.quality2 && quality1 == o.quality1 && exportActiveCamera == o.exportActiveCamera &&
         exportLights == o.exportLights && exportAttachedGroups == o.exportAttachedGroups &&
         exportTextures == o.exportTextures && exportAnimation == o.exportAnimation &&
         textureSizeChoice == o.textureSizeChoice && customTextureSize == o.customTextureSize &&
         writeNameList == o.writeNameList && useCustomNames == o.useCustomNames;
}

// The defaults are the member initialisers of the struct, so a new default is set there and
// reaches the reset through here.
ShockWaveSettings ShockWaveDefaults() { return ShockWaveSettings(); }

void ShockWaveSettingsReset() { gShockWaveSettings = ShockWaveDefaults(); }

void ShockWaveSetPattern(ShockWaveSettings& settings, int pattern, const FWString& text) {
  // An index outside 0 to 7 is ignored and leaves the record unchanged.
  if (pattern < 0 || pattern >= kShockWavePatternCount) return;
  // A plain cut at 31 bytes could split a character and store a broken name.
  settings.patterns[pattern].Set(text.Data(), FWWholeCharsWithin(text.Data(), text.Length(), kShockWavePatternLimit));
}
