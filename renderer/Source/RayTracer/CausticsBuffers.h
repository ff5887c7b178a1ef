#pragma once
// The light-space coverage buffers of the caustics creators: a grid of
// parallel cells under a parallel light, a sphere of angular cells (two
// halves) under any other light.  Each cell keeps the facet the light
// reaches first through it, until another group hides it.
#include <cstdint>

#include "renderer/Source/RayTracer/CausticsGeometry.h"
#include "renderer/services/memory/ChunkArray.h"

struct Facet;
struct GroupRec;

struct ParCellEntry {
  double depth;        // light-space z of the creator at the cell's sample point
  Facet* facet;        // null once hidden
  ParCellEntry* other; // the cell's entry of the other depth sign
};
static_assert(sizeof(ParCellEntry) == 24);

struct ParallelBuffer {
  double box[6] = {0, 0, 0, 0, 0, 0};
  ParCellEntry** grid = nullptr;
  CChunkArray<ParCellEntry> entries;
  std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  std::uint32_t width = 0, height = 0;
  std::uint32_t covered = 0;
  GroupRec* group = nullptr;
  ParallelBuffer* next = nullptr;
  ParallelBuffer* selectedNext = nullptr;
  std::uint32_t selected = 0;

  // Lays out the grid over the box; false when it cannot be had (also for a
  // grid beyond 2^31 cells).
  bool Init(double cell);
  bool Contains(std::int32_t i, std::int32_t j) const { return i >= x0 && i <= x1 && j >= y0 && j <= y1; }
  std::uint64_t CellIndex(std::int32_t i, std::int32_t j) const {
    return std::uint64_t(std::int64_t(j) - y0) * width + std::uint64_t(std::int64_t(i) - x0);
  }
  // Keeps the nearer of the stored depth and z on z's side of the plane.
  bool StoreDepth(std::uint64_t cell, double z, Facet* facet);
  // True when z hides the cell's entry of its side.
  bool Overlap(std::uint64_t cell, double z);
  // The cell's entries that still hold a facet: 0, 1 or 2.
  std::int32_t GetCellEntries(std::int32_t i, std::int32_t j, ParCellEntry* out[2]) const;
  void Destroy();
};

struct RadCellEntry {
  double distance;
  Facet* facet;  // null once hidden
};
static_assert(sizeof(RadCellEntry) == 16);

struct RadialRow {
  double firstAzimuth;
  double azimuthStep;
  RadCellEntry** cells;
  std::int32_t count;
};

// One half of a radial buffer.
struct RadialZBuffer {
  double step = 0;
  std::uint32_t cells = 0;
  std::uint32_t covered = 0;
  std::int32_t firstRow = 0, lastRow = -1;
  RadialRow* rows = nullptr;
  SphereBox box{-1, -1, -1, -1, -1, -1};
  CChunkArray<RadCellEntry> entries;

  // Rows of angular cells spanning `cell` at distance D, up to the polar
  // limit; false when they cannot be had.
  bool Init(double cell, double D, double polarLimit);
  RadialRow* Row(std::int32_t i) { return rows + (std::int64_t(i) - firstRow); }
  bool ScanFacet(const LightFacet& facet, const SphereBox& b);
  void OverlapFacet(const LightFacet& facet, const SphereBox& b);
  void Destroy();
};

struct RadialBuffer {
  RadialZBuffer half[2];
  GroupRec* group = nullptr;
  RadialBuffer* next = nullptr;
  RadialBuffer* selectedNext = nullptr;
  std::uint32_t firstFacetBox = 0;
};
