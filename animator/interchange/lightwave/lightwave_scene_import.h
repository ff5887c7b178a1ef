#pragma once
// Importing a LightWave scene ("LWSC") into the open project: objects
// become effectors carrying their converted models, with hierarchy, pivots
// and bones; the frame range goes to the project.  Converted files go into
// a folder beside the target (the project file); files that could not be
// found are listed in a report beside it.
#include <string>

#include "base/files/fs_locator.h"

// The first word of the file is "LWSC"; false for any other file or error.
bool LightWaveSceneProbe(const Atlas::FS_Locator& file);

// The whole import; false when the scene is missing, a section could not be
// read (its message shown), the user cancelled, or an object could not be
// loaded.  Elements made before a failure stay in the scene.  A project
// never saved (an empty target) puts them beside the scene.  A file that
// is no scene, and a folder that cannot be made, raise their errors.
bool LightWaveSceneImport(const Atlas::FS_Locator& scene, const Atlas::FS_Locator& target);

// The folder for the converted files beside the target: "<stem>", or when
// that exists the first "<stem>_NNN" (001 to 999) that does not exist yet;
// the target's folder when none is free or the folder cannot be made.  A
// name over 29 characters is asked for (the target's folder on a cancel).
Atlas::FS_Locator LightWaveMakeImportFolder(const Atlas::FS_Locator& target);

// The report's name beside the target.
std::string LightWaveReportName();
