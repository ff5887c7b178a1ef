#pragma once
// The program-wide display settings of the 3-D views: loaded and saved with
// the project and edited in the preferences dialog.
#include <cstdint>

struct DisplaySettings {
  std::int32_t defaultShadeMode = 8;
  std::int32_t defaultEngineKind = 2;  // 1 z-buffer, 2 OpenGL
  bool displayFlagBit0 = false;        // display boxes of groups that ask for them
  bool displayFlagBit1 = false;        // back-face culling of every group
  bool lightingModeOverride = true;
  bool backingStore = false;
  bool transparencyDisplay = false;
  // Scales the colours given to new elements: 1 leaves them, 0 or less gives
  // black.  No preference sets it.
  double brightness = 1.0;
};

DisplaySettings& GetDisplaySettings();
// Back to the defaults above.
void DisplaySettings_Init();
