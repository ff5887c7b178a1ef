#pragma once
// The resolution preset of a size, preset 8 standing for the main screen.
#include <cstdint>

std::int32_t ResolutionPreset_Find(std::int32_t width, std::int32_t height);

class FWOpMenu;
// A popup menu of the presets' names, preset n at entry n - 1 (a preset that
// cannot be read keeps its place under an empty name); the caller owns it,
// null when it cannot be built.
FWOpMenu* ResolutionPreset_BuildMenu();
