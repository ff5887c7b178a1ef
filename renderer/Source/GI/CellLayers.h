#pragma once
// In which layer a grid point meets a grid cell: every point has four layer
// slots, one per corner of the cells it is a corner of.
#include <cstdint>

struct CAPoint;

// A grid position tested against a closed cell [x0, x0 + size] x
// [y0, y0 + size], and the layer wanted there.
struct GICellTest {
  std::int32_t x = 0, y = 0;
  std::int32_t cellX = 0, cellY = 0;
  std::int32_t size = 1;
  std::uint16_t layer = 0;

  void Init(std::int32_t px, std::int32_t py, std::int32_t cx, std::int32_t cy, std::int32_t cellSize) {
    x = px, y = py, cellX = cx, cellY = cy, size = cellSize, layer = 0;
  }
  bool Inside() const { return x >= cellX && x <= cellX + size && y >= cellY && y <= cellY + size; }
  // The point's layer toward the cell; 0 outside it.
  std::uint16_t GetLayer(const CAPoint* p) const;
  // Outside the cell, whether the wanted layer is 0; inside, whether the
  // point's layer toward the cell is the wanted one.
  bool Matches(const CAPoint* p) const;
  // Stores the value in the slots that face the cell (nothing outside it);
  // false only when the layer store cannot grow.
  bool SetLayer(CAPoint* p, std::uint16_t value) const;
};

// The slot a position of the closed cell reads: 2 on the edges at the
// cell's smaller x or y, else 0.
std::int32_t ReadSlotGI(std::int32_t x, std::int32_t y, std::int32_t cellX, std::int32_t cellY, std::int32_t size);
