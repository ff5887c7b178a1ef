#pragma once
// Source form of the film formats ('Cine') for the resource compiler, sizes
// in millionths of the unit:
//
//   resource 'Cine' 5 {
//       name "35 mm full aperture" width 24892000 height 18669000
//   }
//
// The two further words may follow as "third n fourth n"; they default to 0.
#include "base/files/resource_source.h"

void RegisterCineEncoder(Atlas::ResourceEncoderRegistry& registry);
