#pragma once
// The random offset question of the layout window's keys: the largest
// offset (a percentage in percent mode) and the seed of the sequence.
#include <cstdint>

#include "base/fw_string.h"

// The seed is shown and returned as a whole number.
bool AskForRandom(const FWString& title, double& amplitude, double& seed, bool& percent);

inline constexpr std::int32_t kRandomLayout = 371, kRandomTitle = 4, kRandomPercent = 6, kRandomSeed = 7,
                              kRandomAmplitude = 8;
