// Doubles of render stages built later, for the map loading tests: the
// environment-map conversion entry.
#include "stage_doubles.h"

#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"

StageDoubleCounts gStageDoubles;

bool ConvertMap(TextureMapRec* map, bool convert) {
  ++gStageDoubles.convertCalls;
  if (!convert) return true;
  bool ok = true;
  if (map->projection == kProjectionAngular) {
    ++gStageDoubles.conversions;
    ok = ConvertAngular(&map->buffer);
  } else if (map->projection == kProjectionVerticalCross) {
    ++gStageDoubles.conversions;
    ok = ConvertVCross(&map->buffer);
  }
  return ok;
}
