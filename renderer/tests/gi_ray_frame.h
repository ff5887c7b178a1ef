#pragma once
// The ray tracer's frame for one render thread, as the GI point tests use
// it: a pool of records four deep, the thread's switches, and the blur
// set-up.
#include <cstdint>
#include <vector>

#include "renderer/Source/RayTracer/RayPool.h"

struct OneThreadRayFrame {
  std::vector<RayRecord> pool;
  RayRecord* poolTable[1] = {};
  std::uint32_t depth[1] = {};
  std::uint8_t blur[1] = {};
  std::uint8_t gi[1] = {};

  // Installs the pool and the switches in the frame (after the BSP tree).
  void Arm();
};

struct GIBufferSettings;
// GI settings of an open sky of colour 1 seen with `rays` rays a point.
void SkyOfOne(GIBufferSettings* s, std::int32_t rays);
