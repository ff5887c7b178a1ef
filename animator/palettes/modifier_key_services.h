#pragma once
// The keys held down now as the palettes count them: bit 0 Alt, 1 Shift,
// 2 Control, 3 F1, 4 Space, 6 the O key, 7 the F key.
#include <cstdint>

#include "base/service_slot.h"

class ModifierKeyServices {
 public:
  virtual ~ModifierKeyServices() = default;
  virtual std::uint32_t GetModifierKeyState() = 0;
};

using ModifierKeys = ServiceSlot<ModifierKeyServices>;

// The keys held now, none without the service.
inline std::uint32_t ModifierKeysHeld() {
  ModifierKeyServices* keys = ModifierKeys::Get();
  return keys ? keys->GetModifierKeyState() : 0;
}
