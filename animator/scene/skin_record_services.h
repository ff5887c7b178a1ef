#pragma once
// What makes a skin's bone records again from its bones: the weights when
// they are stale, and the bones' moves since the bind now.  The bones'
// owner installs it; the display meshes and the deformer stream use it.
#include <cstdint>

#include "base/service_slot.h"

struct SkinData;

// Where the bones stand for the records: as evaluated now, or at the
// motion-blur sample the frame's evaluation kept (a render's second stream).
enum class SkinPose : std::uint8_t { kNow, kBlurSample };

class SkinRecordServices {
 public:
  virtual ~SkinRecordServices() = default;
  virtual void Skin_UpdateRecords(SkinData* skin, SkinPose pose) = 0;
};

using SkinRecords = ServiceSlot<SkinRecordServices>;
