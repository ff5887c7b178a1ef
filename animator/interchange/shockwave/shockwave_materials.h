#pragma once
// A group's materials and shaders, one per face colour: colours from the
// group's surface channels at time 0, the texture layers on every shader.
#include <cstdint>
#include <vector>

#include "animator/display/drawing/projection_params.h"
#include "animator/interchange/u3d/u3d_scene.h"

struct Element;
class ShockWaveColourTable;
class ShockWaveSceneBuilder;

// One per exported texture map, in the group's map order.
struct ShockWaveTextureLayer {
  std::uint32_t textureId = 0;
  std::uint32_t flagBits = 0x10002;
  std::int32_t blendFunction = 1;
  std::int32_t blendSource = 1;
  std::int32_t textureMode = 0;
  std::uint8_t repeat = 0;
  float intensity = 1.0f;
  float blendConstant = 1.0f;
  // How the mesh's texture coordinates are projected from its positions.
  ProjectionParams projection;
};

// The shader ids, by material index.
std::vector<std::uint32_t> ShockWaveMaterials(ShockWaveSceneBuilder& builder, Element* group,
                                              const ShockWaveColourTable& table,
                                              const std::vector<ShockWaveTextureLayer>& layers);
