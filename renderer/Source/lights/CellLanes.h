#pragma once
// What the weighing of a rectangular light's cells reads at every point and
// that no point changes, worked out once a frame for the cells of one
// record: their centres in eye space, their shares of the light's area,
// their brightest channels and the seed's steps to each, each kind in an
// array of its own on a line of its own, so that a block of cells loads
// its lanes straight; and the box the cells fill on the light.
#include <cstdint>

#include "renderer/services/memory/TVector.h"

struct TSample;

// Room in the store for `rows` rows of doubles of n values each, rounded
// to whole blocks of four and whole lines, each row starting a line: the
// first row, and the doubles between the starts of two rows in *stride;
// null without memory (or for n of 0 or too many).
double* LineRows(TVector<double>* store, std::uint32_t n, std::uint32_t rows, std::uint32_t* stride);

// A light's local frame in eye space: axes X, Y, Z and origin O.
struct CellFrame {
  double X[3], Y[3], Z[3], O[3];
};

class TCellLanes {
 public:
  // The lanes of the n cells seen through the frame, for a light of the
  // area; false without memory (the lanes are then empty and fit nothing).
  bool Build(const TSample* cells, std::uint32_t n, const CellFrame& frame, double area);
  // Whether the lanes were built from these cells, frame and area.
  bool Fits(const TSample* cells, std::uint32_t n, const CellFrame& frame, double area) const;
  void Free();

  // Cell i's centre O + x X + y Y + z Z (x, y, z its position), rounded as
  // the weighing rounds it; past the last cell, to a whole block of four,
  // the last one again.
  const double* Centre(int k) const { return mCentre[k]; }
  // 4 hx hy / area, 0 for a light of no area.
  const double* Share() const { return mShare; }
  // The cell's brightest channel.
  const double* Bright() const { return mBright; }
  // The seed before cell i's becomes Multiplier()[i] s + Increment()[i]
  // after its step: i + 1 steps from the point's seed s.  Like every row
  // here, they run on to a whole line, a block of eight cells.
  const std::uint32_t* Multiplier() const { return mMultiplier; }
  const std::uint32_t* Increment() const { return mIncrement; }
  // The box of the cells in the light's frame: the least and the greatest
  // x - hx, y - hy, z and x + hx, y + hy, z over them.
  const double* BoxLow() const { return mLow; }
  const double* BoxHigh() const { return mHigh; }

 private:
  TVector<double> mStore;
  const double* mCentre[3] = {nullptr, nullptr, nullptr};
  const double* mShare = nullptr;
  const double* mBright = nullptr;
  const std::uint32_t* mMultiplier = nullptr;
  const std::uint32_t* mIncrement = nullptr;
  double mLow[3] = {0, 0, 0}, mHigh[3] = {0, 0, 0};
  // What they were built from.
  const TSample* mCells = nullptr;
  std::uint32_t mCount = 0;
  CellFrame mFrame{};
  double mArea = 0;
};
