#include "renderer/Source/MapGroups.h"

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeSky.h"

GroupRec* NewMapGroup() {
  RenderScene& s = gRenderScene;
  GroupRec* first = s.firstGroup;
  GroupRec* last = s.lastGroup;
  const std::uint32_t created = s.counters.groupsCreated;
  GroupRec* g = InitGroup(-1, nullptr, false);
  s.firstGroup = first;
  s.lastGroup = last;
  s.counters.groupsCreated = created;
  if (last) last->next = nullptr;
  if (!g) return nullptr;
  g->next = g->previous = nullptr;
  if (g->parent) {
    --g->parent->referenceCount;
    g->parent = nullptr;
  }
  g->shadingMode = 3;
  return g;
}

void EvalMapGroup(GroupRec* holder, const float* direction, float out[4], std::uint32_t channels, std::int32_t mode,
                  const double* coordinates, std::uint32_t thread, std::uint32_t* seed, float strength) {
  static constexpr float kUncovered[4] = {0, 0, 0, 0};
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!holder) return;
  float planar[3] = {0, 0, 0};
  if (coordinates) {
    // Mode 2 hands only the two coordinates of the light plane.
    const int n = mode == 2 ? 2 : 3;
    for (int k = 0; k < n; ++k) planar[k] = static_cast<float>(coordinates[k]);
  }
  ShadeCompositeRT(holder, kUncovered, direction, out, static_cast<std::int32_t>(channels), mode,
                   coordinates ? planar : nullptr, static_cast<std::int32_t>(thread), seed ? *seed : 0, strength);
  // The walk blends each layer over what lay below, so the colour it leaves
  // is weighted by the coverage; the caller mixes by the coverage itself.
  if (out[0] > 0)
    for (int k = 1; k < 4; ++k) out[k] /= out[0];
}
