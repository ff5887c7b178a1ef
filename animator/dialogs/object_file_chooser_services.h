#pragma once
// The open-file dialog for object files: true with the chosen file, false
// when the user cancels.
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class ObjectFileChooserServices {
 public:
  virtual ~ObjectFileChooserServices() = default;
  virtual bool ObjectFileChooser(Atlas::FS_Locator* chosen) = 0;
};

using ObjectFileChoosers = ServiceSlot<ObjectFileChooserServices>;
