#pragma once
// Copying one setting of a dialog's element to other elements of its kind
// (or of any kind):
// which ones follows the modifier keys or the contextual apply-to menu.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

// Copies the setting of the dialog item from the shown element to another.
using CopySettingFunction = void (*)(Element* shown, Element* other, std::int32_t item);

class ApplyToOthersServices {
 public:
  virtual ~ApplyToOthersServices() = default;
  virtual void ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t modifiers, Element* shown,
                                     std::int32_t item) = 0;
  // The same over elements of every kind (the targets' kinds may differ).
  virtual void ApplyToOthersAnyKind(CopySettingFunction copy, std::uint32_t modifiers, Element* shown,
                                    std::int32_t item) = 0;
};

using ApplyToOthers = ServiceSlot<ApplyToOthersServices>;
