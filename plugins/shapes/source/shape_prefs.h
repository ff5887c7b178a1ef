#pragma once
// The preferences file "Gandry6Prefs" ('pref', "prf") in the host's
// preferences folder.
#include <cstdint>

#include "plugins/shapes/source/shape_params.h"

inline constexpr std::size_t kShapePrefsSize = 533;

// The saved settings over the defaults; false (out untouched) when the
// file is missing, unreadable or short.
bool ReadShapePrefs(ShapeParams* out);
// Writes a new file beside the old one and puts it in the old one's place
// only when every byte was written; 0, or -1 with the old file kept.
std::int32_t WriteShapePrefs(const ShapeParams& p);
