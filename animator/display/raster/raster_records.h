#pragma once
// The records the display engine fills for the software rasteriser: one
// vertex, one primitive, one light, one texture unit.  Window coordinates grow
// to the right and downwards; eye space looks down +z.
#include <cstdint>

#include "base/color.h"
#include "base/int_rect.h"

// Rows top .. bottom - 1 and columns left .. right - 1 are inside.
using TriD_ZBox = IntRect;

// The rasteriser interpolates the coordinates of at most this many units.
constexpr int kZRasterMaxUnits = 8;

struct TriD_ZVertex {
  double windowX, windowY;  // written by the set-up
  double depth;             // -1 / eye z in perspective, eye z in orthographic views
  float eye[3];             // after the model-view transform
  float normal[3];
  float rgba[4];                       // 0..1
  float texture[kZRasterMaxUnits][3];  // s, t, r of each unit
  float mappedU[kZRasterMaxUnits];     // after the unit's mapping
  float mappedV[kZRasterMaxUnits];
};

// A point (1 vertex), line (2), triangle (3), quad (4) or a quad cut by the
// near plane (5).  Drawing writes into it (window coordinates, quad corners,
// lit colours, scratch), so a submitted primitive must not be drawn twice.
struct TriD_ZPolygon {
  float colour[4];  // red, green, blue, alpha: the base colour
  std::int32_t vertexCount;
  TriD_ZVertex vertices[5];  // wide points and lines use the first four as a quad
  float shadingPosition[3];  // eye position of the point being lit
  float shadingNormal[3];
  float lightVector[3];  // lighting scratch
  float materialColour[3];
  float lightDotNormal;
  std::int32_t backFacing;
};

// Light flags.
constexpr std::uint32_t kZLightDirectional = 1u << 30;
constexpr std::uint32_t kZLightSpot = 1u << 29;
constexpr std::uint32_t kZLightSegment = 1u << 28;
constexpr std::uint32_t kZLightAttenuated = 1u << 27;
constexpr std::uint32_t kZLightNoDiffuse = 1u << 26;
constexpr std::uint32_t kZLightNoSpecular = 1u << 25;
constexpr std::uint32_t kZLightHeadlight = 1u << 24;  // the light sits at the eye
constexpr std::uint32_t kZLightTwoSidedCone = 1u << 22;

constexpr int kZLightFalloffSteps = 64;

// Filled by the engine in eye space; ZRasterSetLights completes the derived
// members and never changes the engine's own, so a light may be set again.
struct TriD_ZLight {
  std::uint32_t flags;
  Atlas::ColorARGB colour;  // alpha unused
  float intensity;
  float position[3];  // segment start for a segment light
  float target[3];
  float segmentEnd[3];
  float innerCone, outerCone;  // full cone angles in degrees
  float coneExponent;
  float direction[3];         // derived: unit vector from target to position
  float segmentDirection[3];  // derived: unit vector from start to end
  float segmentLength;        // derived
  float colourIntensity[3];   // derived
  float range;                // attenuation distance
  std::int32_t radiusMode;
  float radius;
  float quadraticFactor;                   // quadratic falloff when not 0
  float falloff[kZLightFalloffSteps + 1];  // distances 0 .. radius
  float cosInner, cosOuter;                // derived: of the half cone angles
  std::int32_t segment;                    // derived: a segment light of non-zero length
};

// Texture unit addressing flags.
constexpr std::uint32_t kZTexClampV = 1u << 3;
constexpr std::uint32_t kZTexClampU = 1u << 4;
constexpr std::uint32_t kZTexMirrorV = 1u << 9;
constexpr std::uint32_t kZTexMirrorU = 1u << 10;
constexpr std::uint32_t kZTexNoRangeTest = 1u << 13;
constexpr std::uint32_t kZTexRepeatV = 1u << 14;
constexpr std::uint32_t kZTexRepeatU = 1u << 15;
// Sampler flag: the texels carry alpha.
constexpr std::uint32_t kZTexAlpha = 1u << 14;

// Texels are four bytes: red, green, blue, alpha.  Row 0 is the bottom row.
struct TriD_ZTextureUnit {
  double matrix[16];  // column-major, applied to s, t, r before the mapping
  float offset[3];
  float scale[3];  // the texture's width and height in texels, and 1
  float opacity;   // 0..1
  std::uint32_t addressing;
  std::uint32_t sampler;
  std::int32_t projection;
  std::int32_t rowBytes;
  const std::uint8_t* texels;
  IntRect crop;  // width, height: texels along u and v; top, left: a pending crop
  std::int32_t matrixActive;
  std::int32_t blendMode;  // 0 normal, else 0x8000 | mode << 8 (| 0x1000 for the grey sample)
  std::int32_t mapPerPixel;
  const float* coordinates;  // the engine's per-vertex coordinates of this unit
};

// The overlay's depth pattern: rows of 0xAA and 0x55, so overlay lines show
// through hidden surfaces on every other pixel.
extern const std::uint8_t kZRasterCheckerboard[128];
