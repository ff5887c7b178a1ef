// The light list of a frame: each light record into a light of the frame's
// lists, with its glow, shadow and flare records, then the environment
// colour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameRecords.h"
#include "renderer/Source/LensFlares.h"
#include "renderer/Source/LightReading.h"
#include "renderer/Source/LightRec.h"
#include "renderer/services/math/VectorHelpers.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

// Turns the light records of the control file into LightRec blocks and sorts them into the frame's
// lists. ReadLights drives the loop; ReadLight reads one record field by field, then works out
// positions, directions, spot cone and flare in that order, because each of these steps uses the
// one before. The camera must have been read already, since its matrices, near distance and
// spot-angle factor go into the lights. A field that turns out to be unusable is still read in
// full, so that the file stays at the right place, and its flag is dropped afterwards.
constexpr ModuleTag kControlTag = Atlas::MakeFourCC("CTRL");

// The block is value-initialised, so pointers and flags start as null and zero unless the type
// says otherwise. A failure is reported here, and the caller only has to leave on null. Blocks go
// back through ReleaseMemoryBlock, without a destructor call.
template <class T>
T* NewBlock(std::int32_t code) {
  void* block = AllocateMemoryBlock(sizeof(T));
  if (!block) {
    UEMemoryError(kControlTag, code, sizeof(T), gControlFile);
    return nullptr;
  }
  return new (block) T{};
}

void Normalise(double v[3]) { Normalize(&v[0], &v[1], &v[2]); }

// Where the light is and which way it shines, from its two matrices.
void PositionsAndDirections(LightRec* l) {
  for (int k = 0; k < 3; ++k) {
    // Row 3 of a matrix is the translation and row 2 the z axis, which is negated for the
    // direction. ReadLight has already appended the camera matrices, so the results are in camera
    // space.
    l->position[k] = l->matrix[0][3][k];
    l->positionAtOther[k] = l->matrix[1][3][k];
    l->direction[k] = -l->matrix[0][2][k];
    l->directionAtOther[k] = -l->matrix[1][2][k];
  }
  Normalise(l->direction);
  Normalise(l->directionAtOther);
}

void ReadSpot(LightRec* l) {
  UFFileRec* f = gControlFile;
  float cone = ReadReal(f), edge = ReadReal(f);
  const float exponent = ReadReal(f);
  // The cone is limited before the edge, so the edge can never be wider: with a glow, a cone and
  // an edge of 180 both become 179.9.
  if (l->flags & (kLightGlow1 | kLightGlow2)) cone = std::min(cone, 179.9f);
  edge = std::min(edge, cone);
  const auto factor = static_cast<float>(gRenderScene.camera.spotAngleFactor);
  l->cone = cone * factor;
  l->edge = edge * factor;
  if (exponent == 1) {
    l->internalFlags &= ~kLightSpotExponent;
  } else {
    l->internalFlags |= kLightSpotExponent;
  }
  // Exponents below 1 are stored as their reciprocal with the flag cleared: 0.25 is kept as 4,
  // while 2 stays 2 with the flag set.
  if (exponent >= 1) {
    l->internalFlags |= kLightExponentAbove1;
    l->spotExponent = exponent;
  } else {
    l->internalFlags &= ~kLightExponentAbove1;
    l->spotExponent = 1 / exponent;
  }
}

// The fields of flags 0x1 to 0x20 in the order of the record.
void ReadConditionalFields(LightRec* l) {
  UFFileRec* f = gControlFile;
  RenderScene& s = gRenderScene;
  // The sign selects the falloff: -10 stores 100 and marks the light as inverse-square, 10 stores
  // 0.1, and 0 switches the range off.
  if (l->flags & kLightRange) {
    const float range = ReadReal(f);
    if (range < 0) {
      l->rangeValue = range * range;
      l->internalFlags |= kLightInverseSquare;
    } else if (range == 0) {
      l->flags &= ~kLightRange;
    } else {
      l->rangeValue = 1 / range;
    }
  }
  if (l->flags & kLightReciprocal) {
    const float v = ReadReal(f);
    if (v > 0) {
      l->shadowDistance = v;
      l->reciprocal40000 = 1 / v;
    } else {
      l->flags &= ~kLightReciprocal;
    }
  }
  if (l->flags & kLightAreaValue) {
    const float v = ReadReal(f);
    const std::int16_t first = ReadInt(f);
    // This value is not used, but it has to be read to reach the next field.
    ReadInt(f);
    // The soft radius is also the light's visible size, which its lens flare
    // samples; a parallel light's is an angle.
    if (v > 0 && !(l->flags & kLightParallel)) l->radius = v;
    // A radius whose disc or cells have no area as a float (too small, or
    // past a float) gives its samples no weight: the light is taken as a
    // point light instead of one that lights nothing.
    const float cell = v / float(std::max<std::int16_t>(first, 1));
    // A radius of 1e-20 squares to about 1e-40, below the smallest normal float, so it fails here.
    // Parallel lights skip the test, as their value is an angle.
    const bool cells = (l->flags & kLightParallel) || (std::isnormal(v * v) && std::isnormal(cell * cell));
    if (l->area && v > 0 && first != 0 && cells) {
      // With 8 as the first count this is 0.25; the test for zero above keeps the division valid.
      l->areaValue = 2.0f / first;
      l->softSize = v;
      l->softSamples = first;
    } else {
      l->flags &= ~kLightAreaValue;
    }
  }
  if (l->flags & kLightRayShadow) {
    if (ReadInt(f) != 0) {
      l->internalFlags |= kLightShortFlag;
    } else {
      l->internalFlags &= ~kLightShortFlag;
    }
  }
  // Six values of the record that are not used here; they are read to keep the file in step.
  if (l->flags & (kLightSpot | kLightParallel))
    for (int k = 0; k < 6; ++k) ReadReal(f);
  if (l->flags & kLightSpot) ReadSpot(l);
  if (l->flags & kLightGlow1) ReadLightGlow(l, 0);
  if (!UEAborted() && (l->flags & kLightGlow2)) ReadLightGlow(l, 1);
  if (UEAborted()) return;
  // A shadow record wins over ray-traced shadows: the ray flag is dropped even when
  // ReadLightShadow decides not to keep the record.
  if (l->flags & kLightShadowRecord) {
    ReadLightShadow(l);
    l->flags &= ~kLightRayShadow;
  } else if ((l->flags & kLightRayShadow) && s.rtShadows) {
    // The counter is raised before it is copied, so the index equals the number of ray-shadowed
    // lights so far, this one included. ReadLights takes the final count as rayShadowSources.
    l->rayShadowIndex = static_cast<std::int32_t>(++s.counters.rayTracedShadows);
    ++s.counters.shadows;
    s.rayTracerNeeded = true;
  } else {
    l->flags &= ~kLightRayShadow;
  }
  if (l->flags & kLightSeparate) l->separateWord = ReadLong(f);
  // The file holds the target as an offset from the light's first three parameters, so those must
  // be final by now.
  if (l->flags & kLightTarget)
    for (int k = 0; k < 3; ++k) l->target[k] = l->parameters[k] + ReadReal(f);
}

// Directions of aimed and moving lights, then the spot's cone about its
// direction.  The aim comes first: the cone is about the aimed direction.
void SetUpDirections(LightRec* l) {
  RenderScene& s = gRenderScene;
  // A parallel light has no use for a range, cone, glow or target, and leaves before any of them
  // is set up. The pending flare mark survives only if the light has a flare.
  if (l->kind == kLightParallelKind) {
    std::uint32_t dropped = kLightRange | kLightSpot | kLightGlow1 | kLightGlow2 | kLightTarget;
    if (!(l->flags & kLightFlare)) dropped |= kLightFlarePending;
    l->flags &= ~dropped;
    l->glow[0] = l->glow[1] = nullptr;
    return;
  }
  const bool glows = l->flags & (kLightGlow1 | kLightGlow2);
  if (l->flags & kLightTarget) {
    double t[3] = {l->target[0], l->target[1], l->target[2]};
    // The target is brought into camera space, where the position already is. For a light at (0,
    // 0, 10) and a target at (0, 0, 4) the length is 6, the direction (0, 0, 1) and the tube axis
    // (0, 0, -1).
    TransformXPoint(&t[0], &t[1], &t[2], &s.camera.viewMatrix);
    double d[3] = {l->position[0] - t[0], l->position[1] - t[1], l->position[2] - t[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A target on the light itself gives no direction and would divide by zero, so the matrix
    // direction stays.
    if (length == 0) {
      l->flags &= ~kLightTarget;
    } else {
      for (int k = 0; k < 3; ++k) {
        l->direction[k] = d[k] / length;
        l->tubeAxis[k] = -l->direction[k];
      }
      l->directionLength = length;
      l->tubeLength = static_cast<float>(length);
      l->flags |= kLightDirectionKept;
    }
  } else if (s.motionOn && (l->flags & kLightMotionDirection) && (l->flags & kLightDirectionKept) && glows) {
    // The direction follows the movement between the two matrices; its length is lost in the
    // normalising below.
    for (int k = 0; k < 3; ++k)
      l->direction[k] = (l->position[k] - l->positionAtOther[k]) * s.camera.shutterFraction;
    Normalise(l->direction);
    l->flags |= kLightTarget;
  }
  if (l->flags & kLightSpot) {
    // The camera's spot-angle factor has already made the angles radians:
    // the animation program writes it as its angle unit, pi / 180.
    const double c = std::cos(double(l->cone)), e = std::cos(double(l->edge));
    // From here on cone and edge hold cosines, no longer angles, so the narrower edge has the
    // larger number. A cone of 60 degrees is stored as 0.5, with 0.25 as its square.
    l->cone = static_cast<float>(c);
    l->edge = static_cast<float>(e);
    const double x = l->direction[0], y = l->direction[1], z = l->direction[2];
    // The first six values are the coefficients of the quadratic (p . d)^2 - c^2 |p|^2 for a point
    // p relative to the light; it is zero on the cone. Squaring loses the sign, so the mirrored
    // cone behind the light satisfies it too.
    const double k[9] = {x * x - c * c, y * y - c * c, z * z - c * c, 2 * x * y, 2 * x * z, 2 * y * z,
                         x * y,         x * z,         y * z};
    std::copy(k, k + 9, l->coneCoefficients);
    l->coneSquared = c * c;
    l->edgeSquared = e * e;
    l->depthTolerance = l->position[2] * 1e-9;
  }
  if (glows && !s.options.reducedMode) s.GlowPass = s.extraBuffers = true;
}

// The flare record: kept with the light unless the light cannot show one.
void ReadFlare(LightRec* l) {
  UFFileRec* f = gControlFile;
  RenderScene& s = gRenderScene;
  // Both records share one allocation, so a single release of the block frees them together.
  struct FlareBlock {
    LightFlareRec record;
    FlareRec samples;
  };
  auto* block = NewBlock<FlareBlock>(5);
  if (!block) return;
  LightFlareRec& r = block->record;
  if (l->flags & kLightFlareDistance) r.referenceDistance = ReadReal(f);
  r.fileIndex = ReadLong(f);
  ReadLong(f);
  ReadPluginControl(&r.control);
  if (UEAborted()) return;
  if (r.control.size != 0 && !r.control.block) {
    UEMemoryError(kControlTag, 6, r.control.size, f);
    return;
  }
  // In a view without perspective nearDistance is -1e99, so in practice no light counts as in
  // front.
  const bool inFront = l->position[2] <= s.camera.nearDistance;
  // This has to come before the light is linked below: ReadLights releases ambient lights, and
  // flareLights would keep a pointer to freed memory.
  if (l->kind == kLightAmbient || inFront || gJob.glowSourceFrame) {
    if (inFront) l->state |= kLightOccluded;
    l->flags &= ~(kLightFlare | kLightFlarePending);
    ReleaseMemoryBlock(r.control.block);
    ReleaseMemoryBlock(block);
    return;
  }
  l->flareRecord = &r;
  l->flare = &block->samples;
  ++s.counters.flares;
  if (l->flags & kLightFlarePending) {
    ++s.FlareCount;
    ++s.counters.visibleFlares;
  }
  if (l->flags & kLightFlareBehind) {
    ++s.counters.depthFlares;
    s.extraBuffers = s.perPixelBackground = true;
  }
  // The flare list has its own link, flareNext, so a light can be in it and in one of the main
  // lists at once. Adding at the end keeps the order of the records.
  LightRec** tail = &s.flareLights;
  while (*tail) tail = &(*tail)->flareNext;
  *tail = l;
}

void ReadColourAndIntensity(LightRec* l) {
  UFFileRec* f = gControlFile;
  ReadInt(f);
  std::uint16_t rgb[3];
  for (std::uint16_t& v : rgb) v = ReadUnsigned(f);
  for (int k = 0; k < 3; ++k) l->colour[k] = rgb[k] / 65535.0f;
  // The byte colour keeps the high byte of each component and is taken without the intensity,
  // which scales only the float colour: 32768 gives 128 here and about 0.5 there.
  l->colourBytes = ARGB{255, static_cast<std::uint8_t>(rgb[0] >> 8), static_cast<std::uint8_t>(rgb[1] >> 8),
                        static_cast<std::uint8_t>(rgb[2] >> 8)};
  l->intensity = ReadReal(f);
  if (l->intensity != 1)
    for (float& c : l->colour) c *= l->intensity;
  if (l->photonKind == 0 || UEAborted()) return;
  // An abort already raised by the callee is not reported a second time.
  if (!InitLightCausticsSpectrum(l) && !UEAborted())
    UEMemoryError(kControlTag, 8, (l->photonKind == 1 ? 3 : 6) * 12, f);
  ++gRenderScene.counters.photonLights;
}

// One light record; null for a light that is not kept (an ambient light) or
// after an error.
LightRec* ReadLight(std::int32_t index) {
  UFFileRec* f = gControlFile;
  const RenderScene& s = gRenderScene;
  auto* l = NewBlock<LightRec>(8);
  if (!l) return nullptr;
  // The light's answer at each render thread's shading point, each on its
  // own cache lines (the frame's memory goes with the frame).
  const std::uint64_t slots = std::uint64_t(std::max(1, RendererPreferences().threadCount)) * sizeof(LightPixel);
  void* block = AllocateMemoryBlock(slots + kCacheLine);
  if (!block) {
    UEMemoryError(kControlTag, 8, static_cast<std::int64_t>(slots), f);
    return nullptr;
  }
  const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(block) + kCacheLine - 1) & ~std::uintptr_t(kCacheLine - 1);
  l->threadSlots = reinterpret_cast<LightPixel*>(aligned);
  std::memset(l->threadSlots, 0, slots);
  l->index = index;
  ReadLightExtension(l);
  if (UEAborted()) return nullptr;
  for (int m = 0; m < 2; ++m) {
    ReadMatrix4(f, &l->matrix[m]);
    // The first matrix takes the light into the camera's view, the second into the blur view.
    AppendMatrix4(&l->matrix[m], m == 0 ? &s.camera.viewMatrix : &s.camera.blurViewMatrix);
  }
  for (double& p : l->parameters) p = ReadReal(f);
  l->secondary = ReadReal(f);
  l->kind = ReadLong(f);
  // The hand-off writes an area light as kind 2 with its 'AREA' sub-record;
  // a kind this reader does not know is read as a normal light.
  if (l->kind < kLightAtCamera || l->kind > kLightParallelKind) l->kind = kLightNormal;
  // Only the low three bits are kept, and they are merged in so that bits already set in the word
  // survive.
  l->internalFlags |= (static_cast<std::uint32_t>(ReadLong(f)) & 7) << kLightClassShift;
  l->flags = ReadUnsignedLong(f);
  // The parallel flag follows the kind, whatever the file's flag word says; ReadConditionalFields
  // relies on it.
  if (l->kind == kLightParallelKind) {
    l->flags |= kLightParallel;
  } else {
    l->flags &= ~kLightParallel;
  }
  // A light at the camera sits at the origin of camera space for both times. The parameters are
  // zeroed before the conditional fields, because the target is added to them.
  if (l->kind == kLightAtCamera) {
    l->matrix[0] = l->matrix[1] = kIdentityMatrix4;
    std::fill(l->parameters, l->parameters + 6, 0.0);
  }
  ReadColourAndIntensity(l);
  if (UEAborted()) return nullptr;
  ReadConditionalFields(l);
  if (UEAborted()) return nullptr;
  PositionsAndDirections(l);
  SetUpDirections(l);
  if (l->flags & kLightFlare) ReadFlare(l);
  if (UEAborted()) return nullptr;
  return l;
}

// The added light may itself head a chain, which is then joined whole, and a null leaves the list
// as it was.
void Append(LightRec*& head, LightRec* l) {
  LightRec** tail = &head;
  while (*tail) tail = &(*tail)->next;
  *tail = l;
}

}  // namespace

void ReadLightShadow(LightRec* l) {
  UFFileRec* f = gControlFile;
  RenderScene& s = gRenderScene;
  auto* shadow = NewBlock<ShadowRec>(2);
  if (!shadow) return;
  shadow->fileIndex = ReadLong(f);
  shadow->strength = ReadReal(f);
  float colour[3];
  for (float& c : colour) c = ReadReal(f);
  shadow->values[0] = std::fabs(ReadReal(f));
  shadow->values[1] = std::fabs(ReadReal(f));
  shadow->value3 = ReadReal(f);
  if (shadow->value3 < 0) shadow->value3 = 1;
  shadow->value4 = std::max(ReadReal(f), 1.01f);
  // The 64-bit type lets the absolute value below work for the smallest 32-bit number too.
  const std::int64_t samples = ReadLong(f);
  const std::int64_t size = ReadLong(f);
  if (UEAborted()) return;
  for (int k = 0; k < 3; ++k) {
    // With strength 1, a colour component of 0.25 keeps 0.75 and passes 0.25. Only a black shadow
    // at full strength gives 1 for all three and stays untinted.
    shadow->keep[k] = std::clamp(shadow->strength * (1 - colour[k]), 0.0f, 1.0f);
    shadow->pass[k] = 1 - shadow->keep[k];
    if (shadow->keep[k] != 1) shadow->tinted = true;
  }
  shadow->size = static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 1, 64));
  // The sign of the count is a switch, tested below, and its size is the number: -100 with size 8
  // gives 64 samples and no sampling, while 4 with size 16 is raised to 16.
  shadow->samples = std::max(static_cast<std::int32_t>(std::clamp<std::int64_t>(std::abs(samples), 1, 64)),
                             shadow->size);
  shadow->sampled = samples > 0 && !(l->flags & (kLightSpot | kLightSeparate));
  if (!s.shadowMaps || l->kind == kLightAmbient) {
    l->flags &= ~kLightShadowRecord;
    ReleaseMemoryBlock(shadow);
    return;
  }
  // The light gets its shadow only once the file reference is there; otherwise l->shadow stays
  // unset and ReadLights does not sort the light as a shadowed one.
  if (!UFGetReference(gControlFile, shadow->fileIndex, &shadow->file)) {
    UFReleaseFile(shadow->file);
    shadow->file = nullptr;
    ReleaseMemoryBlock(shadow);
    return;
  }
  l->shadow = shadow;
  ++s.counters.shadows;
  ++s.counters.shadowedLights;
}

void ReadLights() {
  if (UEAborted()) return;
  RenderScene& s = gRenderScene;
  // The lists are emptied first, because Append walks from these heads and would otherwise run
  // into the lights of an earlier frame.
  s.lights = s.firstShadowedLight = s.separateLights = s.flareLights = s.lightsWithMaps = nullptr;
  s.lightCount = 0;
  s.FlareCount = 0;
  for (float& c : s.ambientColour) c = 0;
  if (!InitLightCustomizeData()) {
    UEMemoryError(kControlTag, 47, 8, gControlFile);
    return;
  }
  InitPhotonManager();
  const std::int32_t count = ReadLong(gControlFile);
  LightRec* shadowed = nullptr;
  for (std::int32_t i = 0; i < count && !UEAborted(); ++i) {
    LightRec* l = ReadLight(i);
    if (!l) continue;
    // Counts records up to the last one read, ambient ones included: three records with one
    // ambient light give 3 here, while the lights counter rises by 2.
    s.lightCount = i + 1;
    if (l->kind == kLightAmbient) {
      // Ambient lights are only summed, with their intensity already in the colour, and then
      // released.
      for (int k = 0; k < 3; ++k) s.ambientColour[k] += l->colour[k];
      ReleaseMemoryBlock(l->glow[0]);
      ReleaseMemoryBlock(l->glow[1]);
      ReleaseMemoryBlock(l);
      continue;
    }
    ++s.counters.lights;
    // The separate flag is tested first, so a separate light with a shadow does not join the
    // shadowed list.
    if (l->flags & kLightSeparate) {
      Append(s.separateLights, l);
    } else if (l->shadow) {
      Append(shadowed, l);
    } else {
      Append(s.lights, l);
    }
  }
  // The shading code sees the normal lights first, the shadowed ones after.
  s.firstShadowedLight = shadowed;
  // Records N1, S1, N2, with S1 shadowed, end up as N1, N2, S1, and firstShadowedLight points into
  // that same chain at S1.
  Append(s.lights, shadowed);
  s.rayShadowSources = static_cast<std::int32_t>(s.counters.rayTracedShadows);
  LightRec** withMaps = &s.lightsWithMaps;
  for (LightRec* list : {s.lights, s.separateLights})
    for (LightRec* l = list; l; l = l->next)
      if (l->maps) {
        *withMaps = l;
        // Lights with maps are chained through mapsNext, which leaves their place in the main
        // lists untouched.
        withMaps = &l->mapsNext;
      }
  ARGB environment{};
  // The last four bytes are one colour; its alpha is not used here.
  ReadBlock(gControlFile, &environment, 4);
  s.environmentColour[0] = ByteToUnitTable[environment.red];
  s.environmentColour[1] = ByteToUnitTable[environment.green];
  s.environmentColour[2] = ByteToUnitTable[environment.blue];
}
