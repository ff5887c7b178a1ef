#pragma once
// What a shadowed sample's target is jittered from, for the cells of one
// record: their positions and halves on the light, each in a row of its
// own, so that a block of cells loads its lanes straight; and the rows the
// point's targets are written into, a block at a time, for its samples to
// read back.  Built with the record's cell lanes, once a frame.
#include <cstddef>
#include <cstdint>

#include "renderer/services/memory/TVector.h"

struct TSample;

class TCellTargets {
 public:
  // The rows of the n cells; false without memory (the rows are then empty
  // and fit nothing).
  bool Build(const TSample* cells, std::uint32_t n);
  // Whether the rows were built from these cells.
  bool Fits(const TSample* cells, std::uint32_t n) const { return mCount != 0 && cells == mCells && n == mCount; }
  void Free();

  // Cell i's position x, y, z and halves hx, hy on the light; past the
  // last cell, to a whole block of eight, the last one again.
  const float* Position(int k) const { return mPosition[k]; }
  const float* Half(int k) const { return mHalf[k]; }
  // A point's targets in eye space, four doubles a cell (the fourth
  // unused), so that a sample's ray is aimed at its cell's straight; and
  // each cell's random state after their two steps; a whole number of
  // blocks of eight cells.
  double* Targets() { return mTarget; }
  const double* Target(std::size_t i) const { return mTarget + 4 * i; }
  std::uint32_t* Rand() { return mRand; }
  const std::uint32_t* Rand() const { return mRand; }

 private:
  TVector<double> mStore;
  const float* mPosition[3] = {nullptr, nullptr, nullptr};
  const float* mHalf[2] = {nullptr, nullptr};
  double* mTarget = nullptr;
  std::uint32_t* mRand = nullptr;
  // What they were built from.
  const TSample* mCells = nullptr;
  std::uint32_t mCount = 0;
};
