/*
 * Makes the export's names by putting an element's unique name, with a suffix for bones and
 * materials, into a pattern. The built-in patterns hold until a settings record with custom names
 * replaces the whole set.
 */
#include "animator/interchange/shockwave/shockwave_naming.h"

ShockWaveNaming::ShockWaveNaming() {
  const ShockWaveSettings defaults = ShockWaveDefaults();
  for (int i = 0; i < kShockWavePatternCount; ++i) patterns_[i] = defaults.patterns[i];
}

void ShockWaveNaming::TakePatterns(const ShockWaveSettings& settings) {
  if (!settings.useCustomNames) return;
  for (int i = 0; i < kShockWavePatternCount; ++i) patterns_[i] = settings.patterns[i];
}

std::string ShockWaveNaming::ElementName(const Element* element) {
  FWDynamicString name;
  if (lookupOnly)
    Element_ExportNameKnown(elementNames_, element, name);
  else
    Element_ExportName(elementNames_, element, name);
  return name.CString();
}

// Each wildcard is replaced, so "*-*" with subject "Arm" gives "Arm-Arm". A pattern without one
// gives the same name for every subject.
std::string ShockWaveNaming::Expand(int pattern, const std::string& subject) const {
  std::string out;
  const FWString& p = patterns_[pattern];
  for (std::uint32_t i = 0; i < p.Length(); ++i) {
    if (p[i] == wildcard)
      out += subject;
    else
      out += p[i];
  }
  return out;
}

std::string ShockWaveNaming::BoneName(const Element* group, const Element* bone) {
  return Expand(kShockWaveBonePattern, ElementName(group) + "_" + ElementName(bone));
}

// The index keeps one element's materials apart: "Arm" with index 2 gives the subject "Arm_2".
std::string ShockWaveNaming::MaterialName(const Element* e, std::uint32_t index) {
  return Expand(kShockWaveMaterialPattern, ElementName(e) + "_" + std::to_string(index));
}
