#pragma once
// A light of the frame, as the light reader makes it from its light record,
// with the blocks it owns: glow, shadow and flare records.  All come from the
// memory budget after the frame's marker and go with the frame.
#include <cstdint>

#include "renderer/Source/ShadingStage.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/math/Matrix.h"

struct FlareRec;
struct UFFileRec;
struct GroupRec;
struct AreaLightRec;
struct DropoffRec;
struct LightPixel;
struct LightCustomCurve;

// Bits of LightRec::flags, the light flags word of the record.
constexpr std::uint32_t kLightRange = 0x1;
constexpr std::uint32_t kLightSpot = 0x2;
constexpr std::uint32_t kLightGlow1 = 0x4;
constexpr std::uint32_t kLightGlow2 = 0x8;
constexpr std::uint32_t kLightShadowRecord = 0x10;
constexpr std::uint32_t kLightTarget = 0x20;
constexpr std::uint32_t kLightFlare = 0x40;
constexpr std::uint32_t kLightFlarePending = 0x80;  // the lens flare is visible, still to be tested for occlusion
constexpr std::uint32_t kLightFlareOnScreen = 0x200;  // the flare (or its samples) hidden outside the render area
constexpr std::uint32_t kLightFlareFog = 0x400;       // fog dims the flare
constexpr std::uint32_t kLightFlareDistance = 0x800;  // the flare dims with distance against a reference distance
constexpr std::uint32_t kLightFlareFollowsLight = 0x1000;  // its strength follows the light's intensity and falloff
constexpr std::uint32_t kLightFlareBehind = 0x2000;   // the flare is drawn behind the scene
constexpr std::uint32_t kLightFlareCone = 0x8000;     // a spot light's cone dims the flare
constexpr std::uint32_t kLightSeparate = 0x4000;
constexpr std::uint32_t kLightRayShadow = 0x10000;
constexpr std::uint32_t kLightParallel = 0x20000;    // forced by kind 3
constexpr std::uint32_t kLightReciprocal = 0x40000;
constexpr std::uint32_t kLightAreaValue = 0x80000;
constexpr std::uint32_t kLightGlow2Fade = 0x200000, kLightGlow2Noise = 0x800000, kLightGlow2Shadow = 0x2000000;
constexpr std::uint32_t kLightGlow1Fade = 0x400000, kLightGlow1Noise = 0x1000000, kLightGlow1Shadow = 0x4000000;
constexpr std::uint32_t kLightGlow2RGB = 0x8000000;
constexpr std::uint32_t kLightGlow1RGB = 0x10000000, kLightGlow1Adds = 0x80000000;
// Inside volumes a point counts as lit when it is not nearer than the map's depth.
constexpr std::uint32_t kLightInvertedVolumeShadows = 0x100000;
constexpr std::uint32_t kLightMotionDirection = 0x20000000;
constexpr std::uint32_t kLightDirectionKept = 0x40000000;
// How light evaluation reads three of these bits: the second end of flag
// 0x20 makes a tube; a light with 0x20000000 gives no diffuse light, one
// with 0x40000000 (every tube) no specular light.
constexpr std::uint32_t kLightTube = kLightTarget;
constexpr std::uint32_t kLightNoDiffuse = kLightMotionDirection;
constexpr std::uint32_t kLightNoSpecular = kLightDirectionKept;

// Bits of LightRec::internalFlags.
constexpr std::uint32_t kLightFlareHidden = 0x2;    // the lens flare is hidden for this frame
constexpr std::uint32_t kLightInverseSquare = 0x4;
constexpr std::uint32_t kLightSpotExponent = 0x8;   // the exponent is not 1
constexpr std::uint32_t kLightExponentAbove1 = 0x10;
constexpr std::uint32_t kLightShortFlag = 0x20;     // the short of flag 0x10000 was not 0
constexpr std::uint32_t kLightClassShift = 6;       // the class's low three bits

// Bits of LightRec::state.
constexpr std::uint32_t kLightOccluded = 2;
constexpr std::uint32_t kLightBehindCamera = 4;

// Light kinds of the record.
enum LightKind : std::int32_t { kLightAtCamera = 0, kLightAmbient = 1, kLightNormal = 2, kLightParallelKind = 3 };

// A glow record.  Colours as reals, also as hue (0..6), saturation, value.
struct GlowRec {
  std::uint32_t flags;        // falloff bits 0x1000000 .. 0x18000000, option 0x200000
  float alpha1;
  float colour1[3], hsv1[3];
  float colour2[3], hsv2[3];
  float radius[2];            // the larger first
  float falloffA, falloffB;
  float fadeInverse, fadeSquared;
  std::int32_t shadowFile;    // the shadow-map file index of the shadow option
  float shadowValue;
  std::int32_t noiseWords[5];
  float noiseReals[7];
  Matrix4 noiseMatrix;        // in camera space
};

// Bits of GlowRec::flags: the falloff bits as read, and the light's options
// of the record folded in once it is read.  As a volume: a falloff a of 0
// is a ring, a negative a a range volume (both negative: a camera ray that
// stops at its end point), a not 1 an exponent on the range factor.
constexpr std::uint32_t kGlowFade = 0x100000;         // slab attenuation
constexpr std::uint32_t kGlowShadowValue = 0x200000;  // density exponent
constexpr std::uint32_t kGlowNoise = 0x400000;        // smoke
constexpr std::uint32_t kGlowShadow = 0x800000;       // shadows inside the volume
constexpr std::uint32_t kGlowBFlipped = 0x1000000;
constexpr std::uint32_t kGlowAFlipped = 0x2000000;
constexpr std::uint32_t kGlowAZero = 0x4000000;
constexpr std::uint32_t kGlowAInverted = 0x8000000;
constexpr std::uint32_t kGlowAAbove1 = 0x18000000;
constexpr std::uint32_t kGlowAPower = 0x10000000;     // the range factor t becomes t^a, else 1 - (1 - t)^a
constexpr std::uint32_t kGlowRGB = 0x20000000;        // colours interpolate in RGB, else in HSV
constexpr std::uint32_t kGlowAdds = 0x80000000;       // glows add up, else the brightest stays

// The shadow record of a light.  The render threads take their own copies of
// these values when the shading code sets its per-thread slots up.
struct ShadowRec {
  std::int32_t fileIndex;
  UFFileRec* file;            // the shadow-map file
  float strength;
  float keep[3];              // k = clamp(s x (1 - colour), 0..1) per channel
  float pass[3];              // 1 - k
  bool tinted;                // some k is not exactly 1
  float values[2];            // kept as absolute values
  float value3;               // a negative value becomes 1
  float value4;               // at least 1.01
  std::int32_t samples;       // 1..64, at least the size
  std::int32_t size;          // 1..64
  bool sampled;               // the samples word was positive and the light neither spot nor separate
  struct LightShadowState* state;  // the shadow buffer's set-up, from the frame's first use
};

// The flare record of a light: the flare plug-in's file and control block.
struct LightFlareRec {
  float referenceDistance;    // with flag 0x800
  std::int32_t fileIndex;
  PluginControlRecord control;
};

struct LightRec {
  LightRec* next = nullptr;            // the list the light is in
  double position[3] = {0, 0, 0};      // eye space, at the frame time
  std::uint32_t flags = 0;
  std::int32_t index = 0;              // position in the frame's light records
  float radius = 0;                    // above 0: a light with a visible size
  std::uint32_t state = 0;
  LightRec* visibilityNext = nullptr;  // link of the flare visibility list
  FlareRec* flare = nullptr;           // flare sample record, for a light with a lens flare

  std::int32_t kind = kLightNormal;
  std::uint32_t internalFlags = 0;
  std::uint32_t secondFlags = 0;       // 'LFL2'
  std::int32_t separateWord = -1;      // the word of flag 0x4000
  std::int32_t photonMapIndex = -1;
  std::int32_t rayShadowIndex = 0;     // from 1 for a ray-traced shadow
  Matrix4 matrix[2];                   // light to camera, at the frame time and at the other end of the shutter
  double parameters[6] = {0, 0, 0, 0, 0, 0};
  float secondary = 0;
  float colour[3] = {0, 0, 0};         // times the intensity
  ARGB colourBytes{255, 0, 0, 0};
  float intensity = 1;
  float rangeValue = 0;                // 1 / range, or range squared with the inverse-square flag
  float reciprocal40000 = 0;           // of flag 0x40000
  float areaValue = 0;                 // 2 / first short of flag 0x80000
  double positionAtOther[3] = {0, 0, 0};
  double direction[3] = {0, 0, 1};     // towards where the light shines from, unit
  double directionAtOther[3] = {0, 0, 1};
  double directionLength = 0;          // of an aimed light
  double target[3] = {0, 0, 0};
  // Spot light: cosines of the cone and edge angles once the light is read,
  // the exponent (or its reciprocal), and the cone coefficients about the
  // direction (x, y, z) with cosine c: x² - c², y² - c², z² - c², 2xy, 2xz,
  // 2yz, xy, xz, yz.
  float cone = 0, edge = 0, spotExponent = 1;
  double coneCoefficients[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double coneSquared = 0, edgeSquared = 0;
  double depthTolerance = 0;
  GlowRec* glow[2] = {nullptr, nullptr};
  ShadowRec* shadow = nullptr;
  LightFlareRec* flareRecord = nullptr;
  LightRec* flareNext = nullptr;       // the frame's flare list
  LightRec* mapsNext = nullptr;        // the frame's lights with maps
  GroupRec* maps = nullptr;            // holder of the maps and shaders of 'RMAP', 'RMMN' and 'SHAD'
  AreaLightRec* area = nullptr;
  DropoffRec* dropoff = nullptr;
  const LightCustomCurve* directCurve = nullptr;  // 'CSTD'
  std::int32_t bouncedEntry = -1;      // 'CSTB': its entry in every render thread's bounced list
  float photonReals[2] = {0, 0};       // 'PHOT'
  std::uint8_t photonKind = 0;
  float* photonColours = nullptr;      // three or six colour rows, built by the ray tracer
  LightPixel* threadSlots = nullptr;   // the light's answer at each render thread's shading point
  LightRec* rayBufferNext = nullptr;   // link of the list of every light of the frame
  // A tube light (flag 0x20) runs from `position` along the unit axis to its second end.
  double tubeAxis[3] = {0, 0, 0};
  float tubeLength = 0;
  float shadowDistance = 0;            // the longest shadow ray (flag 0x40000)
  float softSize = 0;                  // soft-shadow radius; for a parallel light its angular size in degrees
  std::int32_t softSamples = 0;        // soft-shadow samples per side of radial and parallel lights
};

// The distance at which a light with flag 0x1 ends (not for inverse square).
inline double LightRange(const LightRec* light) {
  return light->rangeValue > 0 ? 1.0 / light->rangeValue : 0.0;
}
