#pragma once
// A double of the sky shading for the tests of the sky look-ups: it records
// its calls and gives a fixed colour, or one as bright as the direction's z.
#include <cstdint>
#include <vector>

struct GroupRec;

struct SkyShadingDouble {
  struct Call {
    GroupRec* group;
    std::int32_t mode;
    float weight;
  };
  std::vector<Call> calls;
  bool byDirection = false;
  float colour[4] = {1, 0, 1, 0};  // alpha, red, green, blue
};
extern SkyShadingDouble gSkyShading;
