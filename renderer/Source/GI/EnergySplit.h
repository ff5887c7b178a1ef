#pragma once
// The median-cut energy split of an environment image for the GI's HDRI
// rays: regions cut so that each holds close to a whole number of energy
// units (one unit per sample point), the points moved along with them, and
// one record per point of the region it ends in.  Memory comes from the
// renderer's budget; every failure answers false or null.
#include <cstdint>

#include "renderer/services/math/ValueHelpers.h"

// Six floats.  In: x, y (pixel coordinates), two fields left as they are,
// -1, -1.  Out: the region's centre x and y, half width, half height,
// energy, and energy / energy unit.
struct EnergySample {
  float x, y, halfWidth, halfHeight, energy, share;
};

class CEnergySplit;

struct CEnergyRegion {
  LRect rect;  // top, left, bottom, right, width, height
  float* rowSums;
  std::int32_t rowCapacity;
  float* columnSums;
  std::int32_t columnCapacity;
  EnergySample* points;
  std::int32_t pointCount;
  std::int32_t pointCapacity;
  CEnergyRegion* next;
  CEnergyRegion* previous;
  CEnergySplit* owner;
  std::int32_t serial;

  // Room for n points, the count n; false without memory.
  bool SetPointCount(std::int32_t n);
};

// The result of splitting one axis's sums.
struct EnergyCut {
  std::int32_t position;  // index of the first entry above the cut
  float below, above;     // energies of the entries below and from the cut on
  float error;            // how far below is from a whole number of units
};

class CEnergySplit {
 public:
  CEnergySplit() = default;
  ~CEnergySplit();
  CEnergySplit(const CEnergySplit&) = delete;
  CEnergySplit& operator=(const CEnergySplit&) = delete;

  // Keeps the image (not owned: rect.width floats a row, rect.height rows)
  // and builds its 64-pixel block tables.
  bool SetImage(const float* image, const LRect& rect);
  // The region of the whole image with its sums; the output is emptied.
  CEnergyRegion* MakeRootRegion();
  // Cuts the active regions until none is left.
  bool SplitRegions();

  const EnergySample* Output() const { return output_; }
  std::int32_t OutputCount() const { return outputCount_; }
  float EnergyUnit() const { return unit_; }

  // The steps, public for their tests.
  CEnergyRegion* NewRegion();
  bool FinishRegion(CEnergyRegion* r);
  void GetActiveImageRect(CEnergyRegion* r);
  static EnergyCut SplitEnergy(std::int32_t start, std::int32_t end, const float* sums, float unit);
  bool SplitRows(CEnergyRegion* r, std::int32_t row, CEnergyRegion* q);
  bool SplitColumns(CEnergyRegion* r, std::int32_t column, CEnergyRegion* q);
  // Energy of one image row over columns [c0, c1), and of one column over
  // rows [r0, r1), in image coordinates.
  float RowSum(std::int32_t row, std::int32_t c0, std::int32_t c1) const;
  float ColumnSum(std::int32_t column, std::int32_t r0, std::int32_t r1) const;

 private:
  bool ComputeRowSums(CEnergyRegion* r);
  bool ComputeColumnSums(CEnergyRegion* r);
  void Unlink(CEnergyRegion* r);
  static void FreeList(CEnergyRegion* list);

  LRect rect_{};
  CEnergyRegion* finished_ = nullptr;
  CEnergyRegion* active_ = nullptr;
  const float* image_ = nullptr;
  std::int32_t rowBlocks_ = 0;
  std::int32_t columnBlocks_ = 0;
  float* rowTable_ = nullptr;
  float* columnTable_ = nullptr;
  EnergySample* output_ = nullptr;
  std::int32_t outputCount_ = 0;
  std::int32_t outputCapacity_ = 0;
  float unit_ = 0;
};
