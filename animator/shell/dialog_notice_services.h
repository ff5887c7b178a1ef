#pragma once
// The open dialogs' reactions to change codes 11 to 18, installed with the
// dialog change notices.
#include <cstdint>

#include "base/service_slot.h"

class DialogNoticeServices {
 public:
  virtual ~DialogNoticeServices() = default;
  virtual void Dialog_ChangeNotice(std::int32_t code, const void* object) = 0;
};

using DialogNotices = ServiceSlot<DialogNoticeServices>;
