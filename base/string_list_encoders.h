#pragma once
// Source forms of the string lists ('STR#') and number tables ('TABL') for
// the resource compiler:
//
//   resource 'STR#' 14 {          resource 'TABL' 128 {
//       "first string"                default -1
//       "second string"               entries 10 20 30
//   }                             }
#include "base/files/resource_source.h"

void RegisterStringListEncoders(Atlas::ResourceEncoderRegistry& registry);
