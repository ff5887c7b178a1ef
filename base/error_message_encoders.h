#pragma once
// Source forms of the error-message tables (error_messages.h) for the
// resource compiler:
//
//   resource 'MERU' 128 { "error ^0 occurred" }
//   resource 'MERR' 128 {
//       range -49 -33 "the disk could not be used"
//   }
//   resource 'MERC' 128 {
//       code -108 "there is not enough memory"
//   }
//
// Texts hold at most 63 bytes; ranges are given lowest first.
#include "base/files/resource_source.h"

void RegisterErrorMessageEncoders(Atlas::ResourceEncoderRegistry& registry);
