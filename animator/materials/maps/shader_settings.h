#pragma once
// A shader map's own settings: the shader plug-in's dialog (layout 21000 of
// its resource file) on the map's value list, with a live preview, the
// animated values keyed into their channels on OK.
#include <cstdint>

#include "animator/scene/map_record.h"

// Runs the dialog of a shader map of role 1 or 2; its result (non-zero on
// OK).  0 without a dialog: for other maps, and after the alert that says
// the shader's resource file does not open or the dialog failed.  The OK
// is one undo step.
std::int32_t ShaderSettingsDialog(MapRecord& map);
// ShaderSettingsDialog for a shader map whose file is a classic shader
// plug-in; nothing for other maps.
void MapRecordOpenShaderSettings(MapRecord& map);

// The alerts' texts: 'STR#' 25128 items 7 and 8 (1-6 are the library palettes' titles).
constexpr std::int16_t kShaderSettingsAlerts = 25128;
constexpr std::int16_t kShaderResourcesMissing = 7;  // ^0 the resource file's leaf name
constexpr std::int16_t kShaderLoadError = 8;
