#pragma once
// Resolution presets: resources 'RSOL' 1 to n of the application's resource
// file, offered by the render and camera dialogs.  Preset 8 stands for the
// main screen: wherever sizes are compared it takes the screen's size.
//
// 'RSOL' data, big-endian: 32 bytes name (a length byte and up to 31
// characters), 16-bit width, 16-bit height, 16-bit signed pixel aspect x 10000.
#include <cstdint>

#include "base/fw_string.h"

constexpr std::int32_t kScreenPreset = 8;
constexpr std::uint32_t kResolutionPresetSize = 38;

struct ResolutionPreset {
  FWStr<31> name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int16_t aspect = 0;  // pixel aspect x 10000
};

// The presets' count: the 'RSOL' resources with ids 1 to 10000.
std::int32_t ResolutionPreset_Count();
// False when the resource is missing or too short.
bool ResolutionPreset_Read(std::int32_t preset, ResolutionPreset* out);
bool ResolutionPreset_Aspect(std::int32_t preset, double* aspect);
// The stored size (preset 8 too).
bool ResolutionPreset_Size(std::int32_t preset, std::int32_t* width, std::int32_t* height);
// The preset of that size, else the nearest (width decides, height breaks
// ties, the lower number wins among equals); 0 when none can be read.
// Preset 8 is compared with the screen's size given (ResolutionPreset_Find
// gives the main screen's).
std::int32_t ResolutionPreset_FindForScreen(std::int32_t width, std::int32_t height, std::int32_t screenWidth,
                                            std::int32_t screenHeight);
