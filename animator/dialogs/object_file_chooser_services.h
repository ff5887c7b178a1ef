#pragma once
// The open-file dialog for object files: true with the chosen file (or
// files), false when the user cancels.
#include <vector>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class ObjectFileChooserServices {
 public:
  virtual ~ObjectFileChooserServices() = default;
  virtual bool ObjectFileChooser(Atlas::FS_Locator* chosen) = 0;
  // Several files at once; the list is replaced on OK.
  virtual bool ObjectFilesChooser(std::vector<Atlas::FS_Locator>& chosen) {
    (void)chosen;
    return false;
  }
};

using ObjectFileChoosers = ServiceSlot<ObjectFileChooserServices>;
