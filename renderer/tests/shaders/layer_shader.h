#pragma once
// The test layer shader's parameter data, shared by the library and the
// tests (native-order memory).
#include <cstdint>

struct LayerShaderParameters {
  std::uint32_t resultFlags = 0x200000 | 0x400000 | 0x800000;  // fills, slab entries, post-processes
  std::int32_t initResult = 0;   // TWShaderInitLayers answers this
  std::int32_t procResult = 0;   // TWShaderProcLayers answers this
  std::int32_t maskGroups = 8;   // bit layers asked of the mask carrier
  // The post-processed layer's colour (alpha, red, green, blue).
  std::uint8_t processed[4] = {255, 0, 255, 0};
  std::int32_t colourId = 0;     // set by the shader: the colour layer's ID
  std::int32_t slabId = 0;       // and the layer its slab entry writes
};
