#pragma once
// What makes a skin's bone records again from its bones: the weights when
// they are stale, and the bones' moves since the bind now.  The bones'
// owner installs it; the display meshes and the deformer stream use it.
#include "base/service_slot.h"

struct SkinData;

class SkinRecordServices {
 public:
  virtual ~SkinRecordServices() = default;
  virtual void Skin_UpdateRecords(SkinData* skin) = 0;
};

using SkinRecords = ServiceSlot<SkinRecordServices>;
