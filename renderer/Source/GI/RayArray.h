#pragma once
// The GI's gathering rays: a stratified grid of directions over a cone about
// a point's normal (rings of equal cosine-weighted area cut into equal
// sectors, one jittered ray per cell, a two-level tree of sub-cells under
// every cell for the adaptive refinement), built once per frame and turned
// into each point's frame.  An array in HDRI mode holds world directions
// toward the bright parts of an environment image instead.
#include <cstdint>

#include "renderer/Source/GI/GlossyRays.h"
#include "renderer/services/memory/ChunkArray.h"
#include "renderer/services/memory/TVector.h"

struct HDROptions;
struct GIBufferSettings;
struct Facet;

struct CRayInfo {
  float worldDirection[3];
  float localDirection[3];  // world direction for HDRI rays
  float skyLight[3];
  float reverseLight[3];
  float weight;
  std::uint8_t rejected;  // unusable for the current point
  float hitDistance;
  float hdriColour[3];  // environment colour of the region the ray stands for
  float hdriWeight;     // luminance per unit of the region's area
  float hdriEnergy;     // the region's area over the mean of its side
  float hdriCorners[4][3];
  std::uint8_t hdriFourCorners;  // no corner collapsed into another
  float hdriConeCos, hdriConeSin;
};

// A cell of the ray grid; quadrants split its azimuth and F = sin^2 ranges
// at their midpoints (0 low phi low F, 1 high low, 2 high high, 3 low high).
struct CRayCell {
  float direction[3];  // local
  float sky[3];
  float colour[3];  // reverse light of the cell's sample
  float phi[2];
  float F[2];
  std::int32_t stamp;
  CRayCell* next;
  std::int32_t index;        // a top cell's ray index; a sub-cell's quadrant
  std::int32_t ownQuadrant;  // the child that holds this cell's direction
  std::uint8_t rejected;
  float hitDistance;
  CRayCell* children[4];
};

// What the refinement of one point's rays casts with: the cast flags and
// parameter of CastRayGI, the thread, and the point the rays leave.
struct CCellCalcInfo {
  std::uint32_t castFlags;
  float castParameter;
  std::int32_t thread;
  Facet* start;
  const double* origin;
};

// Whether the cell's valid children differ so much in one channel that the
// grandchildren are cast: the brightest above the threshold and the
// darkest below 1 / k^2 of it (k the frame's accuracy scale).
bool IsBigDiff(const CRayCell* cell, float threshold);

// The buffer's store of sub-cells (emptied with the buffer).
extern CChunkArray<CRayCell>* gRayCellStore;

using CRayRing = TVector<CRayCell>;

class CRayArray {
 public:
  std::int32_t requestedCount = 0;
  std::int32_t baseCount = 0;
  std::int32_t glossyCount = 0;
  CRayInfo* rays = nullptr;  // baseCount + glossyCount records, a budget block
  float frame[3][3] = {};    // rows: the world images of the local axes; local -y is the normal
  float geometricNormal[3] = {0, 0, 0};
  float shadingNormal[3] = {0, 0, 0};
  std::uint8_t hdriMode = 0;
  std::int32_t hdriSeed = 0;
  float hdriScale = 0;
  float hdriMinCos = 0;  // least cosine of an HDRI ray with the shading normal
  float hdriNormaliser = 0;
  HDROptions* hdriMap = nullptr;  // not owned
  std::int32_t threadIndex = 0;
  TVector<CRayRing> rings;
  float sectorStep = 0;
  std::int32_t stamp = -1;
  CGlossyRays glossy;

  CRayArray() = default;
  ~CRayArray() { Destroy(); }
  CRayArray(const CRayArray&) = delete;
  CRayArray& operator=(const CRayArray&) = delete;
  CRayArray(CRayArray&& other) noexcept;

  // Builds the grid for max(rays, 10) rays over the cone; the base ray
  // count, or 0 when an allocation failed.
  std::int32_t Init(std::int32_t rays, float coneAngle, const GIBufferSettings& settings);
  // Turns the array into a point's frame with a turn drawn from the seed.
  void InitRayMatr(std::int32_t* seed, const float shading[3], const float geometric[3]);
  // Ray i in the world; false when it may not be cast for the point.
  bool GetRayInfo(std::int32_t i, CRayInfo** ray);
  // Combines the cast rays into the irradiance and the light direction,
  // and the glossy colour when `glossy` is given.
  void Result(float colour[3], float direction[3], float glossy[3]);
  // An HDRI array's sky light through its map's highlight curve, at the
  // map's own scale.
  void CompressSky(float sky[3]) const;
  // After the base rays: casts the sub-cells of the cells whose reverse
  // light is bright against the point's mean light and of their bright
  // children's neighbours; each such ray's reverse light becomes the mean
  // of its sub-cells.
  void AdaptiveReversed(const CCellCalcInfo& info);
  // A deep copy for another thread, sub-cells included.
  bool CopyFrom(const CRayArray& source);
  void Destroy();
};
