#pragma once
// Gathering rays from an HDR environment map (image-based lighting): the map
// is cut into one region per ray, more regions where it is bright, and each
// region becomes a ray toward it carrying its colour, brightness, share of
// area and the cone it covers.
#include <cstdint>

#include "renderer/services/math/Matrix.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/memory/TVector.h"

struct MapBuffer;
struct CBufferGI;
class CRayArray;
struct CRayInfo;
struct EnergySample;

// The environment map as the GI reads it: the loaded image (sides,
// rectangle, depth, HDR options) and how its pixels map to directions.
struct EnvironmentMapGI {
  MapBuffer* buffer;
  // 2, 10 cylinder; 3, 7, 8, 11 sphere (3, 7, 8 latitude weighted); 4, 9 cube; others plane.
  std::int32_t kind;
  float horizonCut;  // -1 or less: none
  float verticalCentre;
  float scaleU, scaleV;
  float orientation[3][3];  // rows
  RMatrix4 placement;
};

// One side's pixels (a budget block, owned), rows of the rectangle.
struct HDRISidePixels {
  LRect rect{};
  unsigned char* pixels = nullptr;
  HDRISidePixels() = default;
  HDRISidePixels(const LRect& r, unsigned char* p) : rect(r), pixels(p) {}
  HDRISidePixels(HDRISidePixels&& o) noexcept : rect(o.rect), pixels(o.pixels) { o.pixels = nullptr; }
  ~HDRISidePixels();
};

// One side's energy image (a budget block, owned: a float a pixel), its
// total energy and the rays it is given.
struct HDRISideEnergy {
  LRect rect{};
  float* energy = nullptr;
  float total = 0;
  std::int32_t rays = 0;
  HDRISideEnergy() = default;
  HDRISideEnergy(const LRect& r, float* e) : rect(r), energy(e) {}
  HDRISideEnergy(HDRISideEnergy&& o) noexcept : rect(o.rect), energy(o.energy), total(o.total), rays(o.rays) {
    o.energy = nullptr;
  }
  ~HDRISideEnergy();
};

// Builds every array of the list whose requested count is not 0 from the
// map; the map's options get modulate on with knee 1.  False when memory,
// a side's pixels or the map's pixel decoder is missing.
bool InitArrayHDRI(EnvironmentMapGI* map, TVector<CRayArray>& arrays, const CBufferGI* buffer);

// The side's energy image: per pixel the largest of red, green and blue,
// row weighted; null without memory.  The floor applies while it is built.
float* MkFloatBuf(const HDRISidePixels& side, const EnvironmentMapGI* map, std::int32_t sideIndex);
// Shares n rays among the sides by energy.
void SplitEnergy(TVector<HDRISideEnergy>& sides, std::int32_t n);
// The largest energy gathered in a cone of the given cosine around a ray;
// -1 with no record or no memory.
float GetEnergyUnit(const TVector<CRayInfo>& records, float coneCos);
// Appends a ray record per cell; false without memory.
bool OutRayInfo(const CRayArray* array, const EnvironmentMapGI* map, std::int32_t sideIndex,
                const HDRISidePixels& side, const EnergySample* cells, std::int32_t cellCount,
                TVector<CRayInfo>& records);
// Makes the record's direction current and marks it unusable when it leaves
// the array's hemisphere or cone.
void RayHDRI(const CRayArray* array, CRayInfo* ray);

// The direction (not normalised) of point (u, v) of cube side s, w x h.
void CubePoint2Vector(std::int32_t side, float u, float v, std::int32_t w, std::int32_t h, float out[3]);
// Sample k of n over a w x h image: x = w (k + 0.5) / n, y = h times the
// base-2 radical inverse of k.
void PlaneHammersley(std::int32_t k, std::int32_t n, std::int32_t w, std::int32_t h, float* x, float* y);
// The weight of image row i of a map of full height h (sine of its polar
// angle for latitude-weighted kinds, else 1).
float HDRIRowWeight(std::int32_t kind, std::int32_t row, std::int32_t h);
