#pragma once
// The resolution preset of a size, preset 8 standing for the main screen.
#include <cstdint>

std::int32_t ResolutionPreset_Find(std::int32_t width, std::int32_t height);
