#pragma once
// Finding the files of a map an import brought: the names its import kind
// goes by (the image and second image; a shader map's shader file; a
// LightWave-style map's image and alpha names) and, for the ones not where
// the map says, the places a caller's search finds them.
#include <functional>
#include <string>
#include <vector>

#include "animator/scene/map_record.h"
#include "base/files/fs_locator.h"

// Answers where the file of that name is on this machine; false when it is
// nowhere the caller looks.
using MapFileFinder = std::function<bool(const std::string& name, Atlas::FS_Locator& found)>;

// The names of the map's files, empty ones left out: a file the map names
// by locator goes by its path.
std::vector<std::string> MapRecordImportFileNames(const MapRecord& map);

// True when each of the map's files is where the map names it or where the
// finder finds it, found ones taking the finder's place; false, the map
// unchanged, when one is found nowhere.  A map without files is resolved.
bool TextureMapResolve(MapRecord& map, const MapFileFinder& find);
