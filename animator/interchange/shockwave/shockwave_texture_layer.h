#pragma once
// Which of a group's texture maps go out as texture layers, and the layer
// of one map: its image read, sized and prepared as a texture of the
// export, its blend settings and its projection.
#include <vector>

#include "animator/files/shockwave_settings.h"
#include "animator/interchange/shockwave/shockwave_materials.h"

struct Element;
struct MapRecord;
class ShockWaveSceneBuilder;

// Switched on, an image map (no shader map) naming a file, and either a
// colour or specular surface map or a reflection map that is no
// environment sphere or cube of the world (projections 4 and 5).
bool ShockWaveTextureFilter(const MapRecord* map);

// Appends the map's layer; a map whose file is missing adds nothing and
// says nothing.  An image that cannot be read raises code 12 with the
// file's leaf name.
void ShockWaveMakeTextureLayer(const ShockWaveSettings& settings, ShockWaveSceneBuilder& builder, Element* group,
                               MapRecord& map, std::vector<ShockWaveTextureLayer>& layers);

// The layers of the group's exported maps, in its map list's order; the
// first 16 of them.
std::vector<ShockWaveTextureLayer> ShockWaveTextureLayers(const ShockWaveSettings& settings,
                                                          ShockWaveSceneBuilder& builder, Element* group);
