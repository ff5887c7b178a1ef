#pragma once
// What a plain point's sample of a cell adds to the diffuse sum when its
// shadow ray brings the cell's own colour back: the weighing works it out
// for every cell in its lanes, so that such a sample only adds.  The cells'
// colours (per frame) and the products (per point) each in an array of
// their own on a line of their own, whole blocks of four.
#include <cstdint>

#include "renderer/services/memory/TVector.h"

struct TSample;

class TCellProducts {
 public:
  // Rows for the n cells; false without memory or for a colour that is not
  // finite (they then fit nothing).
  bool Build(const TSample* cells, std::uint32_t n);
  // Whether the rows were built for these cells.
  bool Fits(const TSample* cells, std::uint32_t n) const;
  void Free();

  // Channel k of each cell's colour, past the last cell to a whole block
  // of four the last one again.
  const double* Colour(int k) const { return mColour[k]; }
  // At the point, for a cell of the colour c, weight w (its emission
  // weight, with no dropoff), cosine x and direction D: channel k of
  // float(float(c w) |x|), and D_k times the greatest of float(c w).
  float* Light(int k) { return mLight[k]; }
  const float* Light(int k) const { return mLight[k]; }
  double* Direction(int k) { return mDirection[k]; }
  const double* Direction(int k) const { return mDirection[k]; }

 private:
  TVector<double> mStore;
  const double* mColour[3] = {nullptr, nullptr, nullptr};
  float* mLight[3] = {nullptr, nullptr, nullptr};
  double* mDirection[3] = {nullptr, nullptr, nullptr};
  const TSample* mCells = nullptr;
  std::uint32_t mCount = 0;
};
