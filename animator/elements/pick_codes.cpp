/*
 * Works in two steps: the tool in force may replace the hit's code, then an exact combination of
 * held keys overrides whatever the tool chose.
 */
#include "animator/elements/pick_codes.h"

#include "framework/platform_utilities.h"
#include "framework/window_system.h"

std::int32_t ElementPickCode(std::int32_t code, std::int32_t tool, std::uint32_t keySet) {
  switch (tool) {
    case 10: code = 5; break;
    case 11: code = 6; break;
    case 12: code = 7; break;
    case 1: code = 27; break;
    case 2: code = 32; break;
    case 13: code = 24; break;
    case 14: code = 25; break;
    case 15: code = 26; break;
    case 16: code = 33; break;
    case 17: code = 34; break;
    case 18: code = 35; break;
    default: break;
  }
  // The whole set is compared, not single bits: F1 with Control (2 + 4) gives 25, but Shift as
  // well makes 14 and the tool's code stands.
  switch (keySet) {
    case 2: return 27;
    case 3: return 24;
    case 6: return 25;
    case 7: return 26;
    default: return code;
  }
}

std::uint32_t ElementHeldKeySet() {
  std::uint32_t set = 0;
  if (FWIsKeyDown(FWKey::kAlt)) set |= 1u;
  if (FWIsKeyDown(FWKey::kF1)) set |= 2u;
  if (FWIsKeyDown(FWKey::kControl)) set |= 4u;
  if (FWIsKeyDown(FWKey::kShift)) set |= 8u;
  return set;
}
