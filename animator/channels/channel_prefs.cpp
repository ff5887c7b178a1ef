/*
 * Holds the one set of preference words, built on first use.
 */
#include "animator/channels/channel_prefs.h"

AnimationPrefWords& AnimationPrefs() {
  static AnimationPrefWords words;
  return words;
}

void AnimationPrefs_Reset() { AnimationPrefs() = AnimationPrefWords(); }
