#pragma once
// The skin commands of the Skin & IK menu and the context menus: taking the
// skins off the selection and opening the skin dialog.  The skin dialog
// installs them; while nothing is installed their items are disabled.
#include "base/service_slot.h"

struct Element;

class SkinCommandServices {
 public:
  virtual ~SkinCommandServices() = default;
  // One undo step for the whole selection.
  virtual void Skin_RemoveFromSelection() = 0;
  virtual void SkinDialog_Open(Element* element) = 0;
};

using SkinCommands = ServiceSlot<SkinCommandServices>;
