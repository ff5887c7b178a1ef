#include "animator/interchange/lightwave/lightwave_camera_images.h"

#include <string>

#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/interchange/lightwave/scene_file_table.h"
#include "animator/scene/elements_services.h"

void LightWavePlaceCameraImages(LightWaveImportState& state, const Atlas::FS_Locator& sceneFolder,
                                const Atlas::FS_Locator& contentFolder) {
  const LightWaveImportState::CameraImages& images = state.cameraImages;
  ElementsServices* elements = Elements::Get();
  const auto locate = [&](const std::string& name, Atlas::FS_Locator& found) {
    return LocateReferencedFile(SceneFile_LocatorText(name), sceneFolder, contentFolder, found);
  };
  const auto add = [&](std::int32_t kind, const Atlas::FS_Locator& file) {
    if (images.camera && elements) elements->Camera_AddImage(images.camera, kind, file);
  };
  if (!images.background.empty()) {
    Atlas::FS_Locator found;
    if (locate(images.background, found))
      add(1, found);
    else
      state.missingImages.FindOrAdd(images.background);
  }
  if (images.foreground.empty()) return;
  Atlas::FS_Locator foreground, alpha;
  const bool haveForeground = locate(images.foreground, foreground);
  const bool haveAlpha = images.foregroundAlpha.empty() || locate(images.foregroundAlpha, alpha);
  if (haveForeground && haveAlpha) {
    // No image engine here merges the alpha image into the foreground: the
    // foreground goes alone, as when a merge fails.
    add(2, foreground);
    return;
  }
  // Half a pair would show the foreground without its mask: neither goes.
  state.missingImages.FindOrAdd(images.foreground);
  if (!images.foregroundAlpha.empty()) state.missingImages.FindOrAdd(images.foregroundAlpha);
}
