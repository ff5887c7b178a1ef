#pragma once
// The skin preferences: the settings new skin data starts from (threshold
// switch and threshold, falloff code, most bones per point).  The
// preferences file keeps them in its first 'skin' block.
#include <cstdint>

struct SkinData;

bool SkinPrefs_GetThresholdOn();
void SkinPrefs_SetThresholdOn(std::uint8_t on);
double SkinPrefs_GetThreshold();
void SkinPrefs_SetThreshold(double threshold);
std::int32_t SkinPrefs_GetFalloff();
void SkinPrefs_SetFalloff(std::int32_t code);
std::int32_t SkinPrefs_GetMaxInfluences();
void SkinPrefs_SetMaxInfluences(std::int32_t most);
// Falloff 3, threshold on, 5 bones a point, threshold 0.0001.
void SkinPrefs_Reset();
// The four settings of new skin data.
void SkinData_TakePreferences(SkinData* skin);
