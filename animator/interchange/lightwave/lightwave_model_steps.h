#pragma once
// The steps of a LightWave scene import after the file was read: the
// models converted and loaded under their effectors, the items linked, the
// objects' settings applied, the elements finished and the bones built.
#include <string>

#include "base/files/fs_locator.h"

struct LightWaveImportState;

// Each object file found (in the scene's folder, the content folder, or a
// folder an earlier object was found in) and converted into the objects
// folder; one that is not found or fails is asked for until the user gives
// up, and those given up on are listed as missing.  False when a name has no
// components.
bool LightWaveConvertObjects(LightWaveImportState& state, const Atlas::FS_Locator& sceneFolder,
                             const Atlas::FS_Locator& contentFolder, const Atlas::FS_Locator& objectsFolder);
// Each converted model imported, its top groups put under the object's
// effector (objects listed as missing have none); false when one cannot be
// imported.
bool LightWaveLoadObjects(LightWaveImportState& state, const Atlas::FS_Locator& sceneFolder);
// Parents by item number.  A number outside the items read, or one that
// would make a cycle, leaves the item at the top and is noted for the report.
void LightWaveLinkItems(LightWaveImportState& state);
// What the scene gave each object that applies to its model's groups: the
// dissolve, the polygon edges drawn with their width and colour, the fog
// and camera switches and the shadow switches.
void LightWaveApplyImportAux(LightWaveImportState& state);
// The glowing groups gather in a selection set and the first glow layer;
// effectors move by minus their pivot point.
void LightWaveFinishElements(LightWaveImportState& state);
// The bones enter the scene under their object.
void LightWaveBuildBones(LightWaveImportState& state);

// The locate dialog for a model that was not found.
bool LightWaveLocateModel(const std::string& fileName, Atlas::FS_Locator& out);
