#include "gi_ray_frame.h"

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
