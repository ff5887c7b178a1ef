#pragma once
// The string lists the radiosity export and read-back show.
#include <cmath>
#include <cstdint>

#include "base/fw_string.h"

inline constexpr std::int16_t kRadiosityAlertList = 25102, kRadiosityQuestionList = 25103,
                              kRadiosityStatusList = 25107, kRadiosityUnitList = 25108,
                              kRadiosityTitleList = 25109, kRadiosityPromptList = 25126,
                              kRadiosityDialogList = 25520;
// 25102: the writer's checks, its failure, the gone output folder, a failed load,
// a render copy that could not be written.
inline constexpr std::int16_t kRadiosityNoResultName = 159, kRadiosityFolderGone = 160, kRadiosityNoObjects = 161,
                              kRadiosityNoExportedObject = 162, kRadiosityNoLights = 163,
                              kRadiosityNoExportedLight = 164, kRadiosityWriteFailed = 165,
                              kRadiosityLoadFailed = 251, kRadiosityRenderCopyFailed = 254;
inline constexpr std::int16_t kRadiosityLoadStatus = 10, kRadiosityWriteStatus = 11;
inline constexpr std::int16_t kRadiosityWriteUnit = 7, kRadiosityLoadUnit = 12;
inline constexpr std::int16_t kRadiosityLoadTitle = 26, kRadiosityWriteTitle = 28;

inline FWDynamicString RadiosityText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text;
}

// Seconds to ticks, to the nearest tick.
inline std::int32_t RadiosityIntervalTicks(float seconds) {
  return std::int32_t(std::floor(double(seconds) * 60.0 + 0.5));
}
