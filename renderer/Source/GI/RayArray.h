#pragma once
// The GI's gathering rays: one record per ray and the array that holds them.
// Only what the environment-map rays fill and read is here so far.
#include <cstdint>

struct HDROptions;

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

struct CRayArray {
  std::int32_t requestedCount = 0;
  std::int32_t baseCount = 0;
  std::int32_t glossyCount = 0;
  CRayInfo* rays = nullptr;  // baseCount + glossyCount records, a budget block
  float geometricNormal[3] = {0, 0, 0};
  float shadingNormal[3] = {0, 0, 0};
  std::uint8_t hdriMode = 0;
  float hdriScale = 0;
  float hdriMinCos = 0;  // least cosine of an HDRI ray with the shading normal
  float hdriNormaliser = 0;
  HDROptions* hdriMap = nullptr;  // not owned

  CRayArray() = default;
  ~CRayArray();
  CRayArray(const CRayArray&) = delete;
  CRayArray& operator=(const CRayArray&) = delete;
  CRayArray(CRayArray&& other) noexcept;
};
