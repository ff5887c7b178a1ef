#pragma once
// The channel ids a map keeps of its owner's channels: forgetting them
// (after a copy or a read that brought ids from elsewhere) and finding the
// map that owns a channel.
#include "animator/scene/map_record.h"

struct Channel;
struct Element;

// The map's folder, the nine parameter ids, the HDR ids and the eight
// placement ids.
void MapRecordClearChannelIds(MapRecord& map);
// The projection folder and, by role and projection, its slots.
void MapRecordClearProjectionChannelIds(MapRecord& map);
// Both, deleting no channel.
void MapRecordForgetChannels(MapRecord& map);

// The first map of the element's list whose folder is the channel or one
// of its ancestors; null when none is.
MapRecord* MapRecordFindByChannel(const Element* element, const Channel* channel);
