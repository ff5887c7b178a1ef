#pragma once
// The light and camera sections, and the ambient light keywords the object
// section shares with the light section.
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"

class LightWaveSceneReader;
struct Element;
struct LightWaveImportState;

// "AmbientColor", "AmbIntensity", "AmbientIntensity": true when the keyword
// was one of them (its values read).
bool LightWaveReadAmbient(LightWaveSceneReader& reader, const std::string& keyword);

// The ambient light of the import, made on first need (outside the scene).
Element* LightWaveAmbientLight(LightWaveImportState& state);
// "ShowObject", "ShowLight", "ShowCamera", "ShowBone": LightWave's colour
// number as the element's label.
void LightWaveSetLabel(Element* element, std::int32_t colour);

// The scene's lights named "Light", when there are several, take numbered names.
void LightWaveNumberDefaultLights(const LightWaveImportState& state);
// One ambient light, before the scene's first light, with the ambient colour
// the scene gave.
void LightWaveAddAmbientLight(LightWaveImportState& state);
// Projection images that cannot be found are listed as missing.
void LightWaveCheckProjectionImages(LightWaveImportState& state, const Atlas::FS_Locator& sceneFolder,
                                    const Atlas::FS_Locator& contentFolder);
