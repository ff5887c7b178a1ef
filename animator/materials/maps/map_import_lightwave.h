#pragma once
// Maps an object file gives in the terms of the LightWave object format:
// the conversion of the settings blocks its FORMs carry into the map's own
// image or shader, role, projection, placement, sizes and animation once
// the image and the owner's size are known.
#include <cstdint>
#include <vector>

#include "animator/files/lightwave_map_blocks.h"
#include "animator/materials/maps/map_import_caches.h"
#include "animator/scene/map_record.h"

struct MapImportFolders;

// The conversion of the map's MapImportLightWave step; true when completed
// (the caller then drops the step).  A missing image or shader leaves the
// step pending.
bool MapImportApplyLightWave(MapRecord& map, LightWavePathCache& paths, ImageMergeCache& merges,
                             const MapImportFolders& folders, const double ownerCentre[3],
                             const double ownerExtents[3], double ownerRadius);

// Its parts.  The map's image: the step's image name cleaned of drive
// letters and separators, found through the path cache in the two folders,
// with a separate alpha image merged into it (the alpha flag then set);
// the size is the image's (height, width; 1 by 1 until known).  False, the
// map unchanged, when the image is not found or the surface block's
// texture type is above 5.
bool LightWaveMapImage(MapRecord& map, const MapImportLightWave& step, std::int32_t* height, std::int32_t* width,
                       bool* alphaFlag, LightWavePathCache& paths, ImageMergeCache& merges,
                       const MapImportFolders& folders);
// The map made a shader map of the shader library the procedural name
// gives ('STR#' 30000 item 43, the name again without white space), with
// the step's parameter values; size 1 by 1.  False when the library is
// missing, its template unreadable or a value refused by its parameter.
bool LightWaveShaderForMap(MapRecord& map, const MapImportLightWave& step, std::int32_t* height, std::int32_t* width);
// The map's channels made again from its values, and a role-1 map's
// surface velocity keyed as its position at the project's end.
void LightWaveStoreChannels(MapRecord& map, const MapImportLightWave& step);
