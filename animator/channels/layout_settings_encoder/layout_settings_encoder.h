#pragma once
// Source form of the layout settings ('ALYT', read by Layout_ReadSettings):
//
//   resource 'ALYT' 128 {
//       words 9 9 0 15 18 31 62 18 18
//   }
//
// Bytes: the nine words w0 to w8, big-endian 32-bit.
#include "base/files/resource_source.h"

void RegisterLayoutSettingsEncoder(Atlas::ResourceEncoderRegistry& registry);
