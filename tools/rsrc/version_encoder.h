#pragma once
// Source form of the version resource ('vers'):
//
//   resource 'vers' 1 {
//       version 1.2.3          # major 0-99, minor and bug-fix 0-9
//       stage release          # development, alpha, beta or release
//       prerelease 0
//       region 0
//       short "1.2.3"
//       long "1.2.3, Orvane"
//   }
//
// Bytes: major and minor/bug-fix in binary-coded decimal, the stage
// (0x20, 0x40, 0x60, 0x80), the pre-release number, the 16-bit region code,
// then the two counted strings.
#include "base/files/resource_source.h"

void RegisterVersionEncoder(Atlas::ResourceEncoderRegistry& registry);
