#pragma once
// A double of the map look-ups the sky makes, so that the sky's tests choose
// what a map gives: it records each reflection-map look-up and gives a fixed
// colour, or one as bright as the direction's z.
#include <cstdint>
#include <vector>

#include "thread_shared_value.h"

struct TextureMapRec;

struct SkyShadingDouble {
  struct Call {
    TextureMapRec* map;
    std::int32_t mode;   // the sky call's shading kind
    float weight;        // its look-up value
    float direction[3];
  };
  std::vector<Call> calls;
  // The last planar sample's u and v (a frame's shading threads write them).
  ThreadSharedValue<float> planar[2] = {0.0f, 0.0f};
  bool byDirection = false;
  float colour[4] = {1, 0, 1, 0};  // alpha, red, green, blue
};
extern SkyShadingDouble gSkyShading;
