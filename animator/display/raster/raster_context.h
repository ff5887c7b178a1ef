#pragma once
// The software rasteriser's context: one per display engine.  The engine
// creates it with ZRasterCreate, changes it through the setters (and the few
// plain members noted below) and draws through ZRasterDrawPolygon.
#include <array>
#include <cstdint>
#include <memory>

#include "animator/display/raster/raster_records.h"
#include "base/int_rect.h"

// Material values taken from a material attribute record (ZRasterSetMaterial).
struct TriD_ZMaterial {
  float colour[4];    // red, green, blue, alpha: replaces the primitive colour under flag bit 7
  float diffuse[3];   // factors of ambient and material colour
  float specular[3];  // weight of the highlight
  float emission[3];
  float filter[3];        // multiplies the base colour
  float translucency[3];  // weight of light from behind the surface
  float edgeAmount, edgeExponent;
  float threshold;  // knee of the lit-colour curve; 1 is the plain product
  float selfIllumination;
  float shininess;
  float diffuseExponent;
  float specularIntensity;
  std::uint16_t flags, flags2;
  // Derived.
  std::int32_t hasSpecular, hasEmission, hasTranslucency, hasFilter, hasFactors, overridesColour;
  float specularThreshold;  // R.V below it gives no highlight
};

constexpr std::uint16_t kZMaterialOverride = 0x80;         // flags
constexpr std::uint16_t kZMaterialTintedHighlight = 0x04;  // flags2
constexpr std::uint16_t kZMaterialTintedEmission = 0x40;   // flags2

struct TriD_ZFog {
  std::int32_t enabled, mode;
  float colour[3];
  float nearDistance, farDistance;
  float minimum, range;  // amount: minimum + range * the mode's curve
  float origin[3];
  float reciprocal;  // 1 / (far - near)
};

struct TriD_ZRaster {
  IntRect port;    // as created
  IntRect buffer;  // the window rectangle that row 0 and column 0 of the buffers stand for
  IntRect clip;    // what drawing and clears touch (always within the buffer)

  std::unique_ptr<std::uint8_t[]> rowLocks;  // one byte per row, set while a row is written
  std::unique_ptr<float[]> depth, depthBacking;
  std::int32_t depthStride;  // bytes
  std::uint8_t* colour;      // the engine's 32-bit image: blue, green, red, alpha
  std::unique_ptr<std::uint8_t[]> colourBacking;
  std::int32_t colourStride;
  std::unique_ptr<std::uint32_t[]> accumulation;  // alpha, red, green, blue sums, 16.16 fixed point
  std::int32_t accumulationStride;

  std::int32_t perspective;
  // The engine stores half its line width and point size here, at least 0.5.
  float halfLineWidth, halfPointSize;
  float nearPlane;
  float focalLength, scale;
  float focalScale, focalScaleReciprocal;
  float centreX, centreY;
  float xScale, yScale, xScaleReciprocal, yScaleReciprocal;
  std::int32_t cullEnabled, cullSide;
  std::int32_t depthFunction;  // stored by the engine: 0-7, see ZRasterDepthTest
  std::int32_t blendMode;      // stored by the engine: 0 replace, 1 add, 2 alpha
  std::int32_t lightCount;
  TriD_ZLight* lights;
  float colourOffset[3];
  float ambient[3];
  std::int32_t perPixelShading, smoothShading, flatLighting, unitMaterialColour;
  std::int32_t interpolateNormals, vertexColours, colourMaterial, texturing;
  TriD_ZMaterial material;
  TriD_ZTextureUnit* textureUnits;
  std::int32_t textureUnitCount;
  TriD_ZFog fog;
  std::int32_t textureBlend;
};

// i / 255.
inline constexpr std::array<float, 256> kZByteToFloat = [] {
  std::array<float, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = float(i) * (1.0f / 255.0f);
  return table;
}();
