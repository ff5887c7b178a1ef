#pragma once
// The images the effects section names for the scene's camera, placed once
// the files are located.
#include "base/files/fs_locator.h"

struct LightWaveImportState;

// The background, and the foreground when it and its alpha image are both
// found; what cannot be found is listed as missing.
void LightWavePlaceCameraImages(LightWaveImportState& state, const Atlas::FS_Locator& sceneFolder,
                                const Atlas::FS_Locator& contentFolder);
