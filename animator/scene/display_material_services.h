#pragma once
// The display engine's material records that groups keep for their
// primitives.  Built with the scene drawing; callers skip it while the slot
// is empty.
#include "base/service_slot.h"

struct DisplayMaterialRecord;

class DisplayMaterialServices {
 public:
  virtual ~DisplayMaterialServices() = default;
  // A record built from the default material, and its deletion.
  virtual DisplayMaterialRecord* DisplayMaterial_NewDefault() = 0;
  virtual void DisplayMaterial_Delete(DisplayMaterialRecord* record) = 0;
};

using DisplayMaterials = ServiceSlot<DisplayMaterialServices>;
