#pragma once
// The jolt question of the layout window's keys: amplitude, cycles and
// decay of a decaying oscillation, percent and invert, with a preview of
// the wave.
#include <cstdint>

#include "base/fw_string.h"

class ImageBuffer;

bool AskForJolt(const FWString& title, double& amplitude, double& cycles, double& decay, bool& percent,
                bool& invert);

// The preview into the whole image: grey, the centre line in black and the
// wave in red, cycles over the width, falling by (1 - t) ^ decay.  An image
// too narrow for a plot gets the grey and no wave.
void JoltPreview_Draw(ImageBuffer* image, double cycles, double decay, bool invert);

inline constexpr std::int32_t kJoltLayout = 372, kJoltTitle = 4, kJoltAmplitude = 5, kJoltCycles = 6,
                              kJoltDecay = 7, kJoltPercent = 8, kJoltInvert = 9, kJoltPreview = 10;
// The title's suffix in percent mode: entry 1 of this list.
inline constexpr std::int32_t kJoltStrings = 27003;
// The key dialogs' title: the caller's, with the suffix in percent mode.
FWDynamicString KeyDialogTitle(const FWString& title, bool percent);
