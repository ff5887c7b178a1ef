#pragma once
// The shadow-buffer part of a light: the map's projection, its tiles in the
// shadow cache and the filter settings, with one working record per render
// thread.
#include <cstdint>

struct CachePageEntry;
struct ShadowCacheEntry;

struct ShadowThreadState {
  double plane[3];        // receiver plane of the facet being drawn: depth(u, v) = a u + b v + c
  float previousPoint[2];
  float previousNeighbour[2];
  std::int32_t outsideLit;  // 1: the part of a footprint outside the map counts as lit
  std::int32_t keyX, keyY;  // the sample for which the previous points hold
};

struct LightShadowState {
  ShadowThreadState* threadStates;
  std::int32_t threadCount;
  ShadowCacheEntry* entry;
  double matrix[16];  // eye space to map space, row vectors: columns u, v and the depth w
  float near;
  float centre[2];
  float bias;
  float softness;
  float planeBias;
  float baseColour[3];
  float shadowColour[3];
  float limits[4];  // u from, u to, v from, v to
  float size[2];
  float footprintScale;
  float minFootprint;
  float depthMin, depthMax;
  CachePageEntry* pageRecords;
  std::int32_t tilesPerRow;
  std::int32_t bounds[4];  // 0, 0, height, width
  std::int64_t rowBytes, totalBytes;
  std::uint32_t minSamples, maxSamples;
  std::int32_t perspective;
  std::int32_t coloured;
};

// The texel (x, y) of a map in 128 x 128 tiles: the tile's page and the
// float's index in the page's data.
constexpr std::int32_t kShadowTile = 128;
inline std::int64_t ShadowTileIndex(std::int32_t x, std::int32_t y, std::int32_t tilesPerRow) {
  return std::int64_t(x / kShadowTile) + std::int64_t(y / kShadowTile) * tilesPerRow;
}
inline std::int32_t ShadowTexelIndex(std::int32_t x, std::int32_t y) {
  return (y % kShadowTile) * kShadowTile + (x % kShadowTile);
}
