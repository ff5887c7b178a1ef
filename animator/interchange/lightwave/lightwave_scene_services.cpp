/*
 * Offers the scene import and its probe to the program through one static object placed in the
 * scene import slot.
 */
#include "animator/interchange/lightwave/lightwave_scene_services.h"

#include "animator/interchange/lightwave/lightwave_scene_import.h"
#include "animator/shell/scene_import_services.h"

namespace {

class LightWaveSceneImports final : public SceneImportServices {
 public:
  // The program reads no FBX scenes yet.
  bool ImportFbxScene(const Atlas::FS_Locator&, bool, bool) override { return false; }
  bool ImportLightWaveScene(const Atlas::FS_Locator& scene, const Atlas::FS_Locator& project) override {
    return LightWaveSceneImport(scene, project);
  }
  bool IsLightWaveScene(const Atlas::FS_Locator& file) override { return LightWaveSceneProbe(file); }
};

LightWaveSceneImports gImports;

}  // namespace

void LightWaveScene_Install() { SceneImports::Install(&gImports); }

void LightWaveScene_Uninstall() {
  // Clears the slot only while it still holds this object, so an importer installed over it stays
  // in place.
  if (SceneImports::Get() == &gImports) SceneImports::Install(nullptr);
}
