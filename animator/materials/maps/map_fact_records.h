#pragma once
// A map record in the renderer's and plug-ins' form: the FACT map attribute
// record ('TMAP', 'RMAP', 'BMAP') with its placement matrices and texture
// vectors, and the extension record ('TMEI', 'RMEI', 'BMEI') beside it; and
// the way back from such a pair to a map record.
#include <cstdint>

#include "animator/scene/fact_records.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix4.h"

struct Element;
struct MaterialAttributes;

// The attribute record's defaults: identity matrices, texture scale
// (1, 1, 1), bump scale 1, 'mmap' amount 1, frame index 1, frame time 0 and
// face vectors alternating (0, 0, 0) and (1, 1, 1).
void MapAttributeRecordDefaults(MapRecordBody* record);
// The extension record's defaults: zeros, sizes (1, 1, 1, 0).
void MapExtensionRecordDefaults(MapExtraRecord* record);

// Resets each given record, then, with a map, evaluates it at the time and
// fills them.  `exportElement` is the element the map is written for (its
// owner when null); `extra` places the map for another element, `base` is
// the owner's transform as the caller has it.
void MapRecordToFACT(const Element* exportElement, MapRecord* map, const Atlas::Matrix4* extra,
                     const Atlas::Matrix4* base, MapRecordBody* attributes, MapExtraRecord* extension,
                     MaterialAttributes* textureAttributes, const MapTime& time);

// Initialises the map for the role, type and channel use and fills it from
// the pair (the extension may be null: its fields keep their defaults).
void MapRecordFromFACT(MapRecord& map, const MapRecordBody& attributes, const MapExtraRecord* extension,
                       std::int16_t role, std::int16_t mapType, std::int16_t channelUse);

// The placement and texture matrices by role and projection.
void MapRecordPlacementMatrices(const Atlas::Matrix4* base, Atlas::Matrix4* placement, Atlas::Matrix4* texture,
                                const Atlas::Matrix4* extra, const Element* exportElement,
                                const MapRecord& map, const MapTime& time);
// Texture origin, scale and face vectors from the crop width, height and
// centre.
void MapTextureVectors(const MapRecord& map, float w, float h, float cx, float cy, MapRecordBody* out);
// The same as a reflection or environment map (role 2) has them, whatever
// the map's role: its image looked up by direction.
void MapEnvironmentVectors(const MapRecord& map, float w, float h, float cx, float cy, MapRecordBody* out);

// False for the map's own owner; else true, with the matrix that places the
// map for `element` (roles 1 and 2; other roles need none and leave `out`).
bool MapRecordElementMatrix(const MapRecord& map, const Element* element, Atlas::Matrix4* out);
