/*
 * Holds the one settings object; a reset assigns in place, so references to it stay valid.
 */
#include "animator/views/display_settings.h"

namespace {
DisplaySettings gSettings;
}

DisplaySettings& GetDisplaySettings() { return gSettings; }

void DisplaySettings_Init() { gSettings = DisplaySettings{}; }
