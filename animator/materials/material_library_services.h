#pragma once
// The material dialog's library loader: a material file dragged from the
// materials palette loads into the element the material dialog shows, in
// one undo step.  Until the material dialog installs it, a drop loads
// nothing.
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class MaterialLibraryServices {
 public:
  virtual ~MaterialLibraryServices() = default;
  // False when the file could not be loaded (the element keeps its material).
  virtual bool LoadLibraryMaterial(const Atlas::FS_Locator& file) = 0;
};

using MaterialLibrary = ServiceSlot<MaterialLibraryServices>;
