#include "animator/palettes/modifier_key_state.h"

#include "animator/palettes/modifier_key_services.h"
#include "framework/platform_utilities.h"

namespace {

class FrameworkModifierKeys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return ::GetModifierKeyState(); }
};

}  // namespace

std::uint32_t GetModifierKeyState() {
  // The framework's F1 test answers for the right button too.
  struct Entry {
    std::uint16_t key;
    std::uint32_t bit;
  };
  static constexpr Entry kKeys[] = {
      {FWKey::kAlt, ModifierBit::kAlt},     {FWKey::kShift, ModifierBit::kShift},
      {FWKey::kControl, ModifierBit::kControl}, {FWKey::kF1, ModifierBit::kContext},
      {FWKey::kSpace, ModifierBit::kSpace}, {'O', ModifierBit::kKeyO},
      {'F', ModifierBit::kKeyF},
  };
  std::uint32_t state = 0;
  for (const Entry& e : kKeys)
    if (FWIsKeyDown(e.key)) state |= e.bit;
  return state;
}

void ModifierKeys_Install() {
  static FrameworkModifierKeys keys;
  ModifierKeys::Install(&keys);
}
