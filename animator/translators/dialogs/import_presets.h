#pragma once
// Import presets: a named set of mesh import options and the object-file
// destination, one key=value text file per preset in the format's preset
// folder, and "default_preset.txt" naming the preset loaded at start-up.
// Presets are written in the user's settings folder; those shipped beside
// the program are read when the user has none of that name.
#include <string>
#include <vector>

#include "animator/translators/mesh_import_options.h"
#include "base/files/fs_locator.h"

// ".../TW Presets/Import/<format>" in the user's settings folder, or beside
// the program when shipped is set.
void GetImportPresetFolder(const std::string& formatName, Atlas::FS_Locator& folder, bool shipped = false);
// The file of that preset: the user's, else the shipped one when only it exists.
Atlas::FS_Locator ImportPresetFile(const std::string& formatName, const std::string& name);

// Through a safe save: false, with the old file kept, when anything fails.
bool WritePresetFile(const Atlas::FS_Locator& file, const MeshImportOptions& options);
// True only for a complete, clean file; what was read stays stored either way.
bool ReadImportPreset(const Atlas::FS_Locator& file, MeshImportOptions& options);
bool WriteDefaultPresetName(const Atlas::FS_Locator& folder, const std::string& name);
bool ReadDefaultPresetName(const Atlas::FS_Locator& folder, std::string& name);
bool IsDefaultPresetFile(const std::string& fileName);
// A preset name is a file name: not empty, no "/" or NUL, not "." or "..".
bool IsValidPresetName(const std::string& name);
// The preset names of the folder (".txt" files but the default file),
// sorted without regard to case.
std::vector<std::string> ListImportPresets(const Atlas::FS_Locator& folder);
// The default preset of the format, when one is named, into the options.
void ImportPresetsLoad(MeshImportOptions& options, const std::string& formatName);
// Start-up: every registered importer's default preset.
bool ImportPresetsLoadAll();

// "1.0", "40.0", "0.25": six decimals without trailing zeros, "-0.0" as "0.0".
std::string PresetFloatText(float value);
