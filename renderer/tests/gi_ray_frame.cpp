/*
 * Fills a one-thread ray tracing frame and a white-sky settings record for the tests. The frame
 * keeps pointers into the OneThreadRayFrame that armed it, so that object must stay in place for
 * as long as the frame is used.
 */
#include "gi_ray_frame.h"

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"

void OneThreadRayFrame::Arm() {
  pool.assign(5, RayRecord{});
  poolTable[0] = pool.data();
  RayTracerFrame& f = theRayFrame;
  f.recursionDepth = 4;
  f.threadCount = 1;
  f.rayPools = poolTable;
  f.poolDepth = depth;
  BlurRayActive = blur;
  GIRayActive = gi;
  InitReflectionBlur();
}

void SkyOfOne(GIBufferSettings* s, std::int32_t rays) {
  *s = GIBufferSettings{};
  s->enabled = 1;
  s->rayCount = rays;
  s->coneAngle = 180;
  s->skyEnabled = 1;
  s->skyIntensity = 1;
  s->colorFrom = 1;
  s->diffuseBias = s->luminanceBias = s->saturation = 1;
  s->skyColor = ARGB{0, 255, 255, 255};
}
