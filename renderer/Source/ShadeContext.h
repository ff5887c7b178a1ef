#pragma once
// The records that carry a facet through the shading pass: the variables of
// one sample (ShaderVarsRec: the record that the shading pass, the surface
// shading functions, the ray tracer, GI and shader plug-ins share; one flat
// record, the reactive map state comes with the stage that uses it), the
// per-thread shading context with its frame-buffer window, and the steppers
// that interpolate what varies over a facet.
#include <atomic>
#include <cstdint>

#include "renderer/Source/FacetParams.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayRecord.h"
#include "renderer/services/math/ValueHelpers.h"

struct Matrix4;
struct PageSet;
struct TextureMapRec;

struct ShaderVarsRec {
  double blockCorners[4][3];  // origin, one step up, diagonal, one step left
  double position[3];         // eye-space point of the sample
  double leftPosition[3];
  double upPosition[3];
  double seedPosition[3];
  double leftFine[3];
  double upFine[3];
  float distance;             // eye to position
  float view[3];              // unit vector towards the eye
  float normal[3];            // shading normal
  float baseNormal[3];        // interpolated normal before perturbation
  float leftNormal[3];
  float upNormal[3];
  float facetNormal[3];
  float ambient[3];
  float indirect[3];          // light added through the ambient colour
  float alpha;
  float colour[3];
  float transmission[3];
  float reflection[3];
  float opacity;
  float sampleX, sampleY;
  std::int32_t pixelX, pixelY;
  GroupRec* groupPointers[2];
  const Matrix4* cameraToModel;
  float samplingGridF;
  float specular[3];
  float highlightCutoff;
  float diffuseLight[3];
  float volumeDistance;
  std::uint32_t volumeSegments;
  float transmissionScale;
  std::uint32_t recursionThread;
  std::int32_t recursionDepth;
  std::uint32_t recursionWord;
  const double* parentPosition;  // null for a camera sample
  float transmitted[3];
  std::int32_t blockX, blockY;
  float depth;                   // distance; 0 for an unlit sample
  GroupAttributes* attributes;   // the working copy the shading functions change
  ShaderVarsRec* parent;
  std::uint8_t* sampleMask;
  GroupRec* group;
  Facet* facet;
  std::uint32_t groupFlags;
  float coverage;
  float transmissionWeights[3];
  float efxScale[3];
  double footprintRight[3];     // the sample's tangent-plane footprint (CalcPositionVectors)
  double footprintDown[3];
  TextureMapRec* currentMap;
  float mapAlpha;
  float mapColour[3];
  struct EfxContribution {
    float weight;
    std::uint32_t words[2];
  } efx[3];
  float efxValue;
  std::uint32_t firstLayer;
  std::int32_t lastBlockX, lastBlockY;
  std::uint8_t footprint;
  std::uint8_t lightsOn;
  std::int32_t efxOrigin[2];  // top row, left column of the frame's subpixel rectangle
  LRect frameRect;            // the frame's subpixel rectangle
  LRect slabRect;             // the slab being rendered, in subpixels
  std::uint32_t threadIndex;
  std::uint32_t seed;
  float mapExposure;
  // The ray state: the two neighbour rays (x, y) and the volume lists of the
  // point itself and of a point just beyond the surface.
  RayDifferential differential[2];
  VolumeList originVolumes;
  VolumeList surfaceVolumes;
  // Where translucent shadow rays add the thickness of the point's own
  // object (null: not measured).
  struct ThicknessRec* thickness;
  // Set at a ray hit from the chain of rays that reached it: 0x100 or 0x200
  // for a reflection chain, 0x400 or 0x800 for a refraction chain.
  std::uint32_t visibility;
  // The share of its pixel that a ray from this camera sample stands for
  // (0 counts as 1: the whole pixel).
  float raySampleWeight;
  // Reactive maps: the results of source maps by channel slot (amount, red,
  // green, blue; slot 32 the base colour), one mask bit per filled slot.
  std::uint32_t reactiveMask;
  float reactiveSources[33][4];
  // The pages the sample's texture maps of one image hold together, so that
  // the image is locked once a sample (null: each map operation holds its
  // own).
  PageSet* mapPages = nullptr;
};

// One interpolant over a facet: constant (flag 0) or varying (flag 1).  At
// facet parameters (u, v) it yields a; a + b u + c v for a triangle;
// a + b u + (c u + d) v for a quadrilateral.  The three steppers of a vector
// follow one another.
struct Stepper {
  std::uint32_t flag;
  float a, b, c, d;
};
static_assert(sizeof(Stepper) == 20);

// The per-thread window onto the frame buffers: a rectangle and row lists
// (entry k holds row k of the window).  Each band of the parallel pass has
// its own copy.
struct DeepScanList {
  std::uint32_t bytesPerPixel;
  unsigned char** rows;  // one row per pixel row
};
constexpr std::uint32_t kMaxDeepScanLists = 10;

// The per-thread shading context.  The parallel pass gives every band a copy;
// a copy is used by one thread at a time.
struct ShadeContext {
  ScreenFacet screenFacet;      // the current facet, for the band
  UVData facetParam;            // its parametrisation
  GroupAttributes attributes;   // working copy of the current group's attributes
  ShaderVarsRec vars;
  float neighbourUV[4];         // (u, v) of the left and the upper neighbour
  float facetColour[4];         // the facet's own alpha, red, green, blue (0 to 1)
  Facet* facet;
  GroupRec* group;              // null until the first facet
  float* motionRow;             // the motion-vector row being painted, or null
  unsigned char* rowCachePrev;  // neighbour row cache entries: one step left, current
  unsigned char* rowCacheCur;
  // The thread's neighbour row cache: one entry per subpixel column of the
  // frame plus N, indexed by x + N - frame left; each entry a row number,
  // the facet that wrote it and `rowCacheSlots` float triples (slot 0 the
  // normal, slot 1 the position, then the coordinates of the maps and
  // shaders that keep them).
  unsigned char* rowCache;
  std::uint32_t rowCacheEntryBytes;
  std::uint32_t rowCacheSlots;
  std::uint32_t outColour;       // packed results of the last CalcColor
  std::uint32_t outTransmission;
  std::int32_t stepperCount;
  // The thread's stepper array (the frame set-up sizes it per frame).
  Stepper* steppers;
  std::int32_t stepperLimit;
  // Per facet.
  std::uint8_t stepperVaries, lit, normalsVary, vertexColours, needNeighbourCoords, useRowCache, hasMaps,
      perSampleMaps, bumpFrames;
  // Per sample.
  std::uint8_t neighbourDiffs, recomputeLeft, recomputeUp, leftValid, upValid;

  // The band and its buffers.
  LRect SubpixelRect;             // the slab or band, in subpixels
  LRect PixelRect;                // the same in image pixels
  std::uint32_t SlabRowCount;     // rows allocated per row list
  std::uint32_t FacetRowBytes;    // subpixel width x 8
  std::uint32_t ColorRowBytes;    // subpixel width x 4, x 8 with depth output
  // 8 bytes per subpixel: the front facet; bit 0 once painted.
  unsigned char** FacetRows;
  unsigned char** FrontFacetRows;   // the previous transparency layer's facets
  unsigned char** ColorRows;        // colour words: coverage, red, green, blue
  unsigned char** TransmissionRows; // flag byte, red, green, blue transmission
  std::uint32_t DeepScanCount;
  DeepScanList DeepScanLists[kMaxDeepScanLists];
  bool HasFacets;
  bool ClearTransmission;
};

// Entries of a row of the facet and colour row lists.
inline std::uintptr_t* FacetRow(unsigned char** list, std::uint32_t k) {
  return reinterpret_cast<std::uintptr_t*>(list[k]);
}
inline std::uint32_t* ColorRow(unsigned char** list, std::uint32_t k) {
  return reinterpret_cast<std::uint32_t*>(list[k]);
}
inline Facet* EntryFacet(std::uintptr_t entry) { return reinterpret_cast<Facet*>(entry & ~std::uintptr_t(3)); }
// A facet cell as the shading pass reads and marks it: the facets of a band
// are painted on several threads at once, and a facet's walk reads the cells
// of its neighbours, which their painters mark.
inline std::uintptr_t LoadFacetCell(std::uintptr_t& cell) {
  return std::atomic_ref<std::uintptr_t>(cell).load(std::memory_order_relaxed);
}
inline void StoreFacetCell(std::uintptr_t& cell, std::uintptr_t entry) {
  std::atomic_ref<std::uintptr_t>(cell).store(entry, std::memory_order_relaxed);
}

// Appends a stepper for a value given at the facet's 1 to 4 vertices (any
// count above 3 is a quadrilateral); 1 when it varies over the facet.  A
// varying stepper sets the context's stepperVaries.  Comparisons are exact:
// a NaN makes the stepper vary.  Nothing is appended beyond the limit.
std::int32_t AddStepper(ShadeContext* ctx, std::int32_t vertices, float q0, float q1, float q2, float q3);
// The stepper's value at facet parameters (u, v), in the triangle form or
// the quadrilateral form.
float EvalStepper(const Stepper& s, bool triangle, float u, float v);
// The three steppers from `first` on, at (u, v), by the facet's form.
void EvalStepperVector(const ShadeContext* ctx, std::int32_t first, float u, float v, float out[3]);
// Scales a vector to unit length by a reciprocal square root with one Newton step.
void NormalizeStepped(float n[3]);
