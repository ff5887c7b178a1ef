#pragma once
// The options of the Shockwave 3D export: one record for the program,
// edited by the export dialog, stored in the project ('shwv') and copied
// for each export run.
#include <cstdint>

#include "base/fw_string.h"

// The eight name patterns, in the order the dialog, the project file and
// the scene builder list them.
enum ShockWavePattern : int {
  kShockWaveNodePattern = 0,
  kShockWaveBonePattern,
  kShockWaveViewPattern,
  kShockWaveLightPattern,
  kShockWaveStylePattern,
  kShockWaveShaderPattern,
  kShockWaveMotionPattern,
  kShockWaveMaterialPattern,
  kShockWavePatternCount
};

inline constexpr std::uint32_t kShockWavePatternLimit = 31;

struct ShockWaveSettings {
  std::int32_t normalsMode = 0;  // 0: the mesh's normals; 1: computed with creaseAngle
  double creaseAngle = 75.0;     // degrees
  std::int32_t textureQuality = 100;
  std::int32_t quality2 = 1000;  // geometry
  std::int32_t quality1 = 1000;  // animation
  bool exportActiveCamera = true;
  bool exportLights = true;
  bool exportAttachedGroups = false;
  bool exportTextures = true;
  bool exportAnimation = true;
  std::int32_t textureSizeChoice = 1;  // 0-3: 128 << choice; 4: customTextureSize
  std::int32_t customTextureSize = 256;
  bool writeNameList = true;
  bool useCustomNames = true;
  FWStr<kShockWavePatternLimit> patterns[kShockWavePatternCount] = {
      "*_node", "*_bone", "DefaultView", "*_light", "*_style", "*_shader", "*_motion", "*_material"};

  bool operator==(const ShockWaveSettings& other) const;
};

ShockWaveSettings ShockWaveDefaults();

inline ShockWaveSettings gShockWaveSettings;

// The document reset's part: the global record back to the defaults.
void ShockWaveSettingsReset();
// A typed pattern as the record keeps it: cut to 31 bytes on a character
// boundary.
void ShockWaveSetPattern(ShockWaveSettings& settings, int pattern, const FWString& text);
