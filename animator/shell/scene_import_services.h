#pragma once
// Scenes of other formats read into the open scene.  With no importer
// installed every import fails.
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class SceneImportServices {
 public:
  virtual ~SceneImportServices() = default;
  // The FBX importer set up, the scene imported and the importer released;
  // false when any step failed.  Merged: into the open scene; motion only:
  // the motion onto the scene's elements.
  virtual bool ImportFbxScene(const Atlas::FS_Locator& scene, bool merge, bool motionOnly) = 0;
  virtual bool ImportLightWaveScene(const Atlas::FS_Locator& scene, const Atlas::FS_Locator& project) = 0;
  // The file holds a LightWave scene.
  virtual bool IsLightWaveScene(const Atlas::FS_Locator& file) = 0;
};

using SceneImports = ServiceSlot<SceneImportServices>;
