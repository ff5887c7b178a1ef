/*
 * Gathers the held modifier keys into a bit mask and turns that mask and the current tool code
 * into a drag handler code.
 */
#include "animator/scene/pick_drag_codes.h"

#include "framework/platform_utilities.h"

namespace {

// Windows key codes; the framework maps them to the platform's keys.
constexpr std::uint16_t kKeyShift = 0x10, kKeyCtrl = 0x11, kKeyAlt = 0x12, kKeyF1 = 0x70;

}  // namespace

std::uint32_t PickDragModifiers() {
  std::uint32_t m = 0;
  if (FWIsKeyDown(kKeyAlt)) m |= kPickDragAlt;
  if (FWIsKeyDown(kKeyF1)) m |= kPickDragF1;
  if (FWIsKeyDown(kKeyCtrl)) m |= kPickDragCtrl;
  if (FWIsKeyDown(kKeyShift)) m |= kPickDragShift;
  return m;
}

std::int32_t PickDragCode(std::int16_t toolCode, std::uint32_t modifiers) {
  // The mask is compared whole: Alt with F1 gives 24 for any tool, but with Shift added no case
  // matches and the tool code decides, as it does for Alt alone.
  switch (modifiers) {
    case kPickDragF1: return 27;
    case kPickDragAlt | kPickDragF1: return 24;
    case kPickDragF1 | kPickDragCtrl: return 25;
    case kPickDragAlt | kPickDragF1 | kPickDragCtrl: return 26;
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
