#pragma once
// The names of one export: one unique name per element (the element naming
// table) and the eight patterns whose wildcard is replaced by a subject.
#include <cstdint>
#include <string>

#include "animator/files/shockwave_settings.h"
#include "animator/scene/element_find.h"
#include "base/fw_string.h"

struct Element;

class ShockWaveNaming {
 public:
  // The built-in patterns; a settings record with useCustomNames replaces
  // them.
  ShockWaveNaming();
  void TakePatterns(const ShockWaveSettings& settings);

  // false: an element's unique name is registered on first request; true:
  // names are only looked up (an unregistered element gives "").
  bool lookupOnly = false;
  char wildcard = '*';

  std::string ElementName(const Element* element);
  std::string Expand(int pattern, const std::string& subject) const;

  std::string NodeName(const Element* e) { return Expand(kShockWaveNodePattern, ElementName(e)); }
  std::string LightName(const Element* e) { return Expand(kShockWaveLightPattern, ElementName(e)); }
  std::string ViewName(const Element* e) { return Expand(kShockWaveViewPattern, ElementName(e)); }
  std::string StyleName(const Element* e) { return Expand(kShockWaveStylePattern, ElementName(e)); }
  std::string ShaderName(const Element* e) { return Expand(kShockWaveShaderPattern, ElementName(e)); }
  std::string MotionName(const Element* e) { return Expand(kShockWaveMotionPattern, ElementName(e)); }
  std::string BoneName(const Element* group, const Element* bone);
  std::string MaterialName(const Element* e, std::uint32_t index);

 private:
  ExportNameTable elementNames_;
  FWStr<63> patterns_[kShockWavePatternCount];
};
