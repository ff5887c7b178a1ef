#pragma once
// The settings of one motion export: what the options dialog of its format
// edits and the writers read.
#include <cstdint>
#include <vector>

#include "base/fw_string.h"

struct Element;

inline constexpr std::int16_t kExportBVA = 1, kExportBVH = 2, kExportTWA = 3, kExportMaya = 4,
                              kExportUnwritten = 1000;

// Option bits.
inline constexpr std::uint32_t kExportOwnRotationOrder = 1u << 0, kExportLineFeedOnly = 1u << 1,
                               kExportCameraFOV = 1u << 16, kExportScaleChannels = 1u << 17;

// Selection modes.
inline constexpr std::int16_t kExportWholeList = 1, kExportSelected = 2;

struct MotionExportEntry {
  Element* element = nullptr;
  std::uint32_t channelGroups = 0;  // bit 0 position written, bit 1 rotation written
};

struct MotionExportSettings {
  std::int16_t format = 0;
  std::int32_t firstFrame = 1, lastFrame = 1, startFrame = 1;
  double scale = 1.0;  // lengths of the Maya ASCII export
  std::uint32_t options = 0;
  std::int16_t decimals = 6;
  FWStr<255> versionText{"1.0"};
  FWStr<31> versionCopy{"1.0"};  // the 32-byte copy the file header takes
  std::int16_t rotationOrder = 3;  // other elements, 1 to 12
  std::int16_t cameraRotationOrder = 3;  // cameras and lights, 1 to 12; 0 aim point and roll
  std::int16_t selectionMode = kExportSelected;
  std::vector<MotionExportEntry> entries;
  std::uint32_t changeStamp = 0, lastTakenStamp = 0;
};
