// The volume lists of a sample: which closed objects contain the point and
// a point just beyond its surface.
#include "renderer/Source/RayTracer/ReflectionRays.h"

#include <algorithm>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"

namespace {

// Keeps the stack of closed objects that a ray point lies in, so refraction knows which medium is
// on each side of a surface. Entry 0 is the outside medium with no group, entries 1 to count run
// from outermost to innermost, and the arrays hold kMaxVolumes + 1 entries. A camera sample starts
// with count 0; crossing a surface toggles its group in a copy of the origin list.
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

void CopyVolume(VolumeList* target, const VolumeList* source) {
  const std::uint32_t n = std::min(source->count, kMaxVolumes);
  target->count = n;
  std::copy(source->entry, source->entry + n + 1, target->entry);
}

std::int32_t AddVolume(VolumeList* list, GroupRec* group) {
  std::uint32_t n = std::min(list->count, kMaxVolumes);
  for (std::uint32_t i = 1; i <= n; ++i) {
    if (list->entry[i].group != group) continue;
    std::copy(list->entry + i + 1, list->entry + n + 1, list->entry + i);
    list->count = n - 1;
    return 1;
  }
  // With every slot taken, entries 2 to n slide down over entry 1, so the innermost media and
  // entry 0 survive.
  if (n == kMaxVolumes) {
    std::copy(list->entry + 2, list->entry + n + 1, list->entry + 1);
    --n;
  }
  list->entry[n + 1] = VolumeEntry{group, group->attributes.word[37]};
  list->count = n + 1;
  return 0;
}

void BuildSurfaceVolumeList(ShaderVarsRec* v) {
  CopyVolume(&v->surfaceVolumes, &v->originVolumes);
  if (v->group) AddVolume(&v->surfaceVolumes, v->group);
}
