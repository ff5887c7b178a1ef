#pragma once
// Source form of the resolution presets ('RSOL') for the resource compiler:
//
//   resource 'RSOL' 5 {
//       name "HD 1080" width 1920 height 1080 aspect 10000
//   }
#include "base/files/resource_source.h"

void RegisterResolutionPresetEncoder(Atlas::ResourceEncoderRegistry& registry);
