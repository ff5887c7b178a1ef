#pragma once
// The radiosity scene export the radiosity render command hands the scene
// to: writes the scene with the settings (the caller's copy, which it keeps
// only on success) into the file, false (after its own alert) when it could
// not.  The scene interchange fills the slot;
// without it nothing is exported.
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

struct RadiositySettings;

class RadiositySceneServices {
 public:
  virtual ~RadiositySceneServices() = default;
  virtual bool RadiosityWriteScene(RadiositySettings& settings, const Atlas::FS_Locator& file) = 0;
};

using RadiosityScene = ServiceSlot<RadiositySceneServices>;
