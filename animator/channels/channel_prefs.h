#pragma once
// The animation preference words that channel creation and editing read.
// The shell's preferences file stores and restores them (its 'keyf' block);
// the two real-valued animation preferences are in animation_prefs.h.
#include <cstdint>

struct AnimationPrefWords {
  std::int32_t defaultInterpolation = 0;  // CurveType of new channels
  std::int32_t speedOnNewChannels = 1;    // new channels get a speed curve
  std::int32_t allChannelsLocked = 0;     // every channel takes values without keys
  std::int32_t newChannelsUnlocked = 1;   // off: new channels start locked
  std::int32_t newPositionMode = 1;       // 1 one vector channel, 2 three components
  std::int32_t newRotationMode = 1;
  // Words kept for their readers outside the channel layer: the second of
  // them is the second-point mode of new elements (0 none, 1 vector, 2 three
  // components).
  std::int32_t furtherWord1 = -1;
  std::int32_t newSecondPointMode = 0;
  std::int32_t furtherWord3 = 0;
};

AnimationPrefWords& AnimationPrefs();
// Every word back to its default (the two real-valued preferences stay).
void AnimationPrefs_Reset();
