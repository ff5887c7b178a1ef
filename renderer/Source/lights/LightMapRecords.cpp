// A light's 'RMAP', 'RMMN' and 'SHAD' records: the group overrides' map and
// shader records, kept on the light's own map group (its light texture).
#include "base/fourcc.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/MapGroups.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"

void ReadLightMap(std::uint32_t code, LightRec* light) {
  RenderScene& s = gRenderScene;
  // The override readers set a map up only for a frame that reflects by
  // rays; a light's map is looked up by direction whatever the frame does.
  const bool reflections = s.rtReflections;
  s.rtReflections = true;
  if (!light->maps) light->maps = NewMapGroup();
  if (light->maps) {
    switch (code) {
      case Atlas::MakeFourCC("RMAP"):
        ReadOverrideReflection(light->maps, false, 0);
        break;
      case Atlas::MakeFourCC("RMMN"):
        ReadOverrideReflection(light->maps, true, 0);
        break;
      case Atlas::MakeFourCC("SHAD"):
        ReadOverrideTWShader(light->maps);
        break;
      default:
        break;
    }
  }
  s.rtReflections = reflections;
}
