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

// The conversion; true when completed (the caller then drops the step).
// A missing image or shader leaves the step pending.
bool MapImportApplyLightWave(MapRecord& map, LightWavePathCache& paths, ImageMergeCache& merges,
                             const MapImportFolders& folders, const double ownerCentre[3],
                             const double ownerExtents[3], double ownerRadius);
