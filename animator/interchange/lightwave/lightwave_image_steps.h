#pragma once
// The images a LightWave scene names, and the texture maps of its objects
// once their models are loaded: each file looked for where the scene's
// other files are, the ones found nowhere listed for the report and their
// maps dropped.
#include "base/files/fs_locator.h"

struct LightWaveImportState;

// Each image of the scene's image table that is neither beside the scene
// nor in the content folder is listed as missing.
void LightWaveCheckImages(LightWaveImportState& state, const Atlas::FS_Locator& sceneFolder,
                          const Atlas::FS_Locator& contentFolder);

// Each map of every group and effector: its pending import completed and
// its files found beside the scene, in the content folder or in the images
// folder (an image and alpha pair merged once for the whole import, into
// the images folder), or its names listed as missing images and the map
// removed with its channels and freed.  Each group below an
// effector that still has maps then gets a map without image, placed at
// the origin, in its list's order.
void LightWaveResolveTextureMaps(LightWaveImportState& state, const Atlas::FS_Locator& sceneFolder,
                                 const Atlas::FS_Locator& contentFolder, const Atlas::FS_Locator& imagesFolder);
