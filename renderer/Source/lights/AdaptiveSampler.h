#pragma once
// Cells of an area light placed by the energy of its texture map: the map's
// pixels under the light are cut into as many rectangles of equal energy as
// the light has samples, so bright parts of the map get small cells.
#include <cstdint>

#include "renderer/Source/lights/AreaLight.h"

// Where the map lies under the light: the texel (x right, y up) at the
// light's centre and the texels per light unit along x and y, as the
// light-plane look-up of the map reads them.
struct MapPlacement {
  float centreX = 0, centreY = 0;
  float scaleX = 1, scaleY = 1;
};

class CAdaptiveSampler {
 public:
  CAdaptiveSampler() = default;
  ~CAdaptiveSampler();
  CAdaptiveSampler(const CAdaptiveSampler&) = delete;
  CAdaptiveSampler& operator=(const CAdaptiveSampler&) = delete;

  // Takes a copy of the map's pixels (red, green, blue floats, rows of
  // right - left pixels) over [left, right) x [top, bottom), and their
  // energy, the brightest channel of each; false without memory.
  bool SetPixels(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right, const float* rgb,
                 const MapPlacement& placement);
  // Places and colours the samples (their count unchanged): each cell takes
  // the mean colour of its pixels, and the samples' colour scale is 0.9 of
  // the brightest channel's mean over all the pixels.  False without memory.
  bool Exec(TSamplesVec* samples) const;

 private:
  std::int32_t mTop = 0, mLeft = 0, mBottom = 0, mRight = 0, mWidth = 0, mHeight = 0;
  float* mPixels = nullptr;
  float* mEnergy = nullptr;
  MapPlacement mPlacement;
};
