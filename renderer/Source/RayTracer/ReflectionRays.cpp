// The start of a camera sample's ray state.
#include "renderer/Source/RayTracer/ReflectionRays.h"

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"

namespace {

void StartList(VolumeList* list, float index) {
  list->count = 0;
  list->entry[0] = VolumeEntry{nullptr, index};
}

}  // namespace

void BuildOriginVolumeList(ShaderVarsRec* v) {
  const std::int32_t limit = RendererPreferences().rtRecursion;
  for (RayDifferential& d : v->differential) {
    d = RayDifferential{};
    d.depthLimit = limit;
  }
  const float index = gRenderScene.background.scale;
  StartList(&v->originVolumes, index);
  StartList(&v->surfaceVolumes, index);
}
