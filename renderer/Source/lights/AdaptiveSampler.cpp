// The energy-driven cells of an area light's texture map.
#include "renderer/Source/lights/AdaptiveSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/GI/EnergySplit.h"
#include "renderer/Source/GI/HDRIRays.h"
#include "renderer/Source/UMemory.h"

// Both pointers stay null until a SetPixels succeeds, so a sampler that never took a map releases
// nothing.
CAdaptiveSampler::~CAdaptiveSampler() {
  if (mPixels) ReleaseMemoryBlock(mPixels);
  if (mEnergy) ReleaseMemoryBlock(mEnergy);
}

bool CAdaptiveSampler::SetPixels(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right,
                                 const float* rgb, const MapPlacement& placement) {
  // An empty or inverted rectangle is refused too, before anything held is touched.
  if (right <= left || bottom <= top) return false;
  const std::uint64_t count = std::uint64_t(right - left) * std::uint64_t(bottom - top);
  auto* pixels = static_cast<float*>(AllocateMemoryBlock(count * 3 * sizeof(float)));
  auto* energy = pixels ? static_cast<float*>(AllocateMemoryBlock(count * sizeof(float))) : nullptr;
  if (!energy) {
    if (pixels) ReleaseMemoryBlock(pixels);
    return false;
  }
  std::memcpy(pixels, rgb, count * 3 * sizeof(float));
  for (std::uint64_t i = 0; i < count; ++i)
    energy[i] = std::max({pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]});
  // The old blocks go only once the new ones are filled, so a failed call leaves the earlier map
  // whole and usable.
  if (mPixels) ReleaseMemoryBlock(mPixels);
  if (mEnergy) ReleaseMemoryBlock(mEnergy);
  mPixels = pixels, mEnergy = energy;
  mTop = top, mLeft = left, mBottom = bottom, mRight = right;
  mWidth = right - left, mHeight = bottom - top;
  mPlacement = placement;
  return true;
}

bool CAdaptiveSampler::Exec(TSamplesVec* samples) const {
  const std::int32_t N = std::int32_t(samples->Count());
  if (N == 0) return true;
  // The two blocks are set together, so this one test covers mPixels as well.
  if (!mEnergy) return false;
  CEnergySplit split;
  LRect rect;
  // The split works in block coordinates from 0; mLeft and mTop come back in only when positions
  // are turned into light units.
  SetLRect(&rect, 0, 0, mWidth, mHeight);
  if (!split.SetImage(mEnergy, rect)) return false;
  CEnergyRegion* root = split.MakeRootRegion();
  if (!root || !root->SetPointCount(N)) return false;
  for (std::int32_t i = 0; i < N; ++i) {
    EnergySample& p = root->points[i];
    PlaneHammersley(i, N, mWidth, mHeight, &p.x, &p.y);
    p.energy = p.share = -1;
  }
  // The loop below reads N cells, so a shorter output must stop here.
  if (!split.SplitRegions() || split.OutputCount() < N) return false;
  const EnergySample* out = split.Output();
  const MapPlacement& m = mPlacement;
  double total[3] = {0, 0, 0};
  for (std::int32_t i = 0; i < N; ++i) {
    const EnergySample& e = out[i];
    TSample& s = (*samples)[std::uint32_t(i)];
    double sum[3] = {0, 0, 0};
    // Bounds are cut to whole rows and clamped to the block: y 2.5 with halfHeight 1.5 spans 1 to
    // 4 and sums rows 1, 2 and 3. A cell inside one row, 2.25 to 2.75, gives r0 = r1 and sums
    // none.
    const std::int32_t r0 = std::max(0, std::int32_t(e.y - e.halfHeight)), r1 = std::min(mHeight, std::int32_t(e.y + e.halfHeight));
    const std::int32_t c0 = std::max(0, std::int32_t(e.x - e.halfWidth)), c1 = std::min(mWidth, std::int32_t(e.x + e.halfWidth));
    for (std::int32_t r = r0; r < r1; ++r)
      for (std::int32_t c = c0; c < c1; ++c)
        for (int k = 0; k < 3; ++k) sum[k] += mPixels[(std::size_t(r) * std::size_t(mWidth) + std::size_t(c)) * 3 + k];
    // The cell's light is weighed by its area: its colour is the mean of its
    // pixels.  (Sums would weigh the area twice, and cells of equal energy
    // would all give one light, whatever the map shows.)
    const double pixels = double(std::max(0, r1 - r0)) * double(std::max(0, c1 - c0));
    // The total takes the cell's sum, not its mean, so large cells count by their pixels in the
    // colour scale.
    for (int k = 0; k < 3; ++k) {
      s.mColor[k] = pixels > 0 ? float(sum[k] / pixels) : 0.0f;
      total[k] += sum[k];
    }
    // Block row r holds the map's texel row top + r (rows count upward).
    s.mPos[0] = (float(mLeft) + e.x - m.centreX) / m.scaleX;
    // Undoes the map's placement: mTop 10, e.y 2.5, centreY 8 and scaleY 2 give (12.5 - 8) / 2 =
    // 2.25.
    s.mPos[1] = (float(mTop) + e.y - m.centreY) / m.scaleY;
    s.mPos[2] = 0;
    // A mirrored map has a negative scale, which may flip the position but not the half size.
    s.mHalf[0] = e.halfWidth / std::abs(m.scaleX);
    s.mHalf[1] = e.halfHeight / std::abs(m.scaleY);
  }
  // 0.9 of the brightest channel's mean over the pixels.
  samples->mColorScale = float(0.9 * std::max({total[0], total[1], total[2]}) / (double(mWidth) * mHeight));
  return true;
}
