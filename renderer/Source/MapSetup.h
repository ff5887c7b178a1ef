#pragma once
// Setting up one texture or reflection map of a group from its description
// and option records: where its pixels come from, whether the frame renders
// it, the channel it drives and the attributes it may change, its projection
// constants.  A new record joins the group's attachments; an existing one
// (a plug-in group's map taken again from its override slots) is refilled in
// place.
#include <cstdint>

#include "renderer/Source/GroupOverrides.h"

struct GroupAttributes;
struct GroupRec;
struct TextureMapRec;

// A texture map when `attributes` is given (its 'TATR' record), else a
// reflection map.  The map takes the options' effect data, HDR settings and
// light matrix when it keeps them, clearing them in `options`; the caller
// releases what is left.  An existing map that is now rejected stays in the
// list, disabled.
void SetupMap(GroupRec* group, MapDescription* description, MapOptions* options, const GATRRecord* attributes,
              TextureMapRec* existing);
// Adds to the modify mask the attribute groups whose values the map's
// attribute block changes from the group's.
void SetMapAttributeFlags(const GroupAttributes* group, GroupAttributes* map, std::uint32_t* mask);
// Releases a map's files, per-thread states, effect data, attribute block and
// instance matrix (not the record).
void ReleaseMapBlocks(TextureMapRec* map);
