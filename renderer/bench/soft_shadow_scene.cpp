/*
 * Sets up a complete one-thread ray-tracing state around a single floor and area light, ready for
 * points to be sampled. The constructor fills the global scene and frame, builds the tree, then
 * prepares the light and the shading record; the caller still sets the record's position. Because
 * the globals point into the object's members, only one such scene may exist at a time.
 */
#include "renderer/bench/soft_shadow_scene.h"

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/services/errors/UError.h"

SoftShadowScene::SoftShadowScene(std::uint32_t secondFlags, const std::function<void(RayScene&)>& more) {
  UEInitialize();
  InitMemory(1ull << 30);
  gRenderScene = RenderScene{};
  RendererPreferences().threadCount = 1;
  theRayFrame = RayTracerFrame{};
  scene = std::make_unique<RayScene>();
  floor = scene->AddGroup();
  floor->attributeFlags = kBenchCastsShadows;
  floorFacet = scene->AddFacet(floor, {{-10, 3, -10}, {10, 3, -10}, {10, 3, 10}, {-10, 3, 10}});
  if (more) more(*scene);
  scene->Finish();
  stack.reset(new TraversalEntry[kTraversalDepth]());
  stackTable[0] = stack.get();
  RayTracerFrame& f = theRayFrame;
  f.traversalStacks = stackTable;
  BuildBSPTree();
  // One record more than the recursion depth of 2 set below.
  pool.assign(3, RayRecord{});
  poolTable[0] = pool.data();
  path = std::make_unique<DistanceList>();
  pathTable[0] = path.get();
  f.recursionDepth = 2;
  f.threadCount = 1;
  f.rayPools = poolTable;
  f.poolDepth = depth;
  f.distanceLists = pathTable;
  gRenderScene.RayTracingActive = true;

  const double m[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) light.matrix[0].m[r][c] = m[r][c];
  // The direction field points against the light's travel: -y for a light shining along +y.
  light.direction[1] = -1, light.direction[2] = 0;
  for (float& c : light.colour) c = 1;
  light.intensity = 1;
  light.flags = kLightRayShadow;
  light.secondFlags = secondFlags;
  light.threadSlots = &slot;
  // Has to come before light.area is used below.
  AllocateSoftShadowData(&light);
  options.mWidth = options.mHeight = 4;
  options.mNumSamples = options.mNumSecondary = 100;
  FinishAreaOptions(&options);
  // Stores a pointer, so options is a member that lives as long as the light.
  light.area->records[0].mOptions = &options;
  ready = SetupAreaLight(&light);

  // The light is at y = 0 and the floor at y = 3, so -y is the side facing it.
  v.normal[1] = -1;
  v.facet = floorFacet;
  v.group = floor;
  v.attributes = &floor->attributes;
  v.opacity = 1;
  BuildOriginVolumeList(&v);
}

SoftShadowScene::~SoftShadowScene() {
  // Runs before the members are destroyed, so the global frame is never left pointing at freed
  // tables.
  theRayFrame = RayTracerFrame{};
  PurgeMemoryBlocks(nullptr);
}
