// The sky's reflection-map look-up for one thread's record.
#include "renderer/Source/MapColourBlend.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/ReflectionLookup.h"
#include "renderer/Source/ShadeSky.h"
#include "renderer/Source/TextureMap.h"

void LookupReflectionMap(SkyThreadRecord* record) {
  TextureMapRec* map = record->map;
  if (!map) return;
  if (!ReflectionLookupRT(map, record->position, record->direction, record->lookupValue, &record->seed,
                          record->lookup))
    return;
  // Taken when both low bits of the blend word are clear: 4 is blended, while 5 leaves the running
  // colour alone and the result in record->lookup.
  if ((map->blend & 3) == 0) BlendMapColour(record->running, record->lookup, map->blend);
}
