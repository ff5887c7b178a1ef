#pragma once
// Copying one setting of a dialog's element to other elements of its kind
// (or of any kind):
// which ones follows the modifier keys or the contextual apply-to menu.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

// Copies the setting of the dialog item from the shown element to another.
using CopySettingFunction = void (*)(Element* shown, Element* other, std::int32_t item);
// The data form, for the link dialog: the second data pointer is null.
using CopyDataFunction = void (*)(Element* source, Element* target, void* data, void* data2);

class ApplyToOthersServices {
 public:
  virtual ~ApplyToOthersServices() = default;
  virtual void ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t modifiers, Element* shown,
                                     std::int32_t item) = 0;
  // The same over elements of every kind (the targets' kinds may differ).
  virtual void ApplyToOthersAnyKind(CopySettingFunction copy, std::uint32_t modifiers, Element* shown,
                                    std::int32_t item) = 0;
  // The same with the caller's data instead of an item; its scopes 2 to 4
  // keep to the source's kind list and its hierarchy.
  virtual void ApplyToOthersWithData(CopyDataFunction copy, std::uint32_t modifiers, Element* shown,
                                     void* data) = 0;
};

using ApplyToOthers = ServiceSlot<ApplyToOthersServices>;
