#pragma once
// The questions of the Select menu: the find text with its options and the
// label names.  The small dialogs fill the slot; with nothing installed the
// items asking them stay disabled.
#include <cstdint>

#include "base/service_slot.h"

class FWString;

class SelectDialogServices {
 public:
  virtual ~SelectDialogServices() = default;
  // Option bits: 0 the whole name, 1 case counts, 2 a wildcard pattern.
  // True on OK with the typed values; Cancel leaves them alone.
  virtual bool AskForFindObject(FWString& text, std::uint32_t& options, char& wildcard) = 0;
  virtual bool AskForLabelNames() = 0;
};

using SelectDialogs = ServiceSlot<SelectDialogServices>;
