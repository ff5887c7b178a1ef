#pragma once
// The layout window's reactions to change codes 19 to 34.
#include <cstdint>

#include "base/service_slot.h"

class LayoutNoticeServices {
 public:
  virtual ~LayoutNoticeServices() = default;
  virtual void Layout_ChangeNotice(std::int32_t code, const void* object) = 0;
};

using LayoutNotices = ServiceSlot<LayoutNoticeServices>;
