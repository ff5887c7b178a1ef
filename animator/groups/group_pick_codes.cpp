/*
 * Folds the keys held down into one bit word, then maps that word and a tool code to a drag
 * handler's number. Key combinations are tried first; the tool code decides when none matches.
 */
#include "animator/groups/group_pick_codes.h"

#include "framework/platform_utilities.h"

namespace {

// Windows key codes; the framework maps them to the platform's keys.
constexpr std::uint16_t kKeyShift = 0x10, kKeyCtrl = 0x11, kKeyAlt = 0x12, kKeyF1 = 0x70;

}  // namespace

std::uint32_t GroupPickModifiers() {
  std::uint32_t m = 0;
  if (FWIsKeyDown(kKeyAlt)) m |= kGroupPickAlt;
  if (FWIsKeyDown(kKeyF1)) m |= kGroupPickF1;
  if (FWIsKeyDown(kKeyCtrl)) m |= kGroupPickCtrl;
  if (FWIsKeyDown(kKeyShift)) m |= kGroupPickShift;
  return m;
}

std::int32_t GroupPickCode(std::int16_t toolCode, std::uint32_t modifiers) {
  // The whole word is compared, so Shift counts too: F1 alone is 2 and gives 27, while F1 with
  // Shift is 10, matches no case and leaves the choice to the tool code.
  switch (modifiers) {
    case kGroupPickF1: return 27;
    case kGroupPickAlt | kGroupPickF1: return 24;
    case kGroupPickF1 | kGroupPickCtrl: return 25;
    case kGroupPickAlt | kGroupPickF1 | kGroupPickCtrl: return 26;
    default: break;
  }
  switch (toolCode) {
    case 1: return 27;
    case 2: return 32;
    case 10: return 5;
    case 11: return 6;
    case 12: return 7;
    case 13: return 24;
    case 14: return 25;
    case 15: return 26;
    case 16: return 33;
    case 17: return 34;
    case 18: return 35;
    default: return 1;
  }
}
