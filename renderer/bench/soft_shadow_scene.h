#pragma once
// The soft-shadow benchmarks' scene: a floor at y = 3 lit from a 4 x 4 area
// light at the origin shining along +y with 100 samples, in one thread's
// ray-tracer frame (ray records, traversal stack, distance list).  The
// caller's groups join the floor before the tree is built.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/tests/ray_scene.h"

constexpr std::uint32_t kBenchCastsShadows = 0x200;  // attribute flags

struct SoftShadowScene {
  // The light takes the second flags given; `ready` says whether its set-up
  // succeeded.  The point's record lies on the floor, facing up.
  SoftShadowScene(std::uint32_t secondFlags, const std::function<void(RayScene&)>& more);
  ~SoftShadowScene();
  SoftShadowScene(const SoftShadowScene&) = delete;
  SoftShadowScene& operator=(const SoftShadowScene&) = delete;

  std::unique_ptr<RayScene> scene;
  std::vector<RayRecord> pool;
  RayRecord* poolTable[1] = {};
  std::uint32_t depth[1] = {};
  std::unique_ptr<DistanceList> path;
  DistanceList* pathTable[1] = {};
  std::unique_ptr<TraversalEntry[]> stack;
  TraversalEntry* stackTable[1] = {};
  LightRec light{};
  LightPixel slot{};
  AreaOptions options;
  ShaderVarsRec v{};
  GroupRec* floor = nullptr;
  Facet* floorFacet = nullptr;
  bool ready = false;
};
