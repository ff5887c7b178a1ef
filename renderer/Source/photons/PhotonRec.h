#pragma once
// The stored photon of the photon maps with its packed power and direction
// bytes, and the progress record of the photon maps' long loops.
#include <cstdint>

#include "renderer/services/memory/ChunkArray.h"

// The stored photon: 24 bytes, 2729 to a block.
struct PhotonRec {
  float position[3];
  // Bits 0-12 light index, 13 first hit, 14-15 split axis, 16-23 phi and
  // 24-31 theta of the direction of travel.
  std::uint32_t flags;
  std::uint8_t power[4];  // RGBE: red, green, blue mantissas, exponent
  // Bits 16-23 phi and 24-31 theta of the surface normal where it was stored.
  std::uint32_t normal;
};
static_assert(sizeof(PhotonRec) == 24);
static_assert(CChunkArray<PhotonRec>::kPerChunk == 2729);

constexpr std::uint32_t kPhotonLightMask = 0x1fff;
constexpr std::uint32_t kPhotonLightLimit = kPhotonLightMask + 1;  // 13 bits of light index
constexpr std::uint32_t kPhotonFirstHit = 0x2000;
constexpr std::uint32_t kPhotonAxisShift = 14;

inline std::uint32_t PhotonLight(const PhotonRec& p) { return p.flags & kPhotonLightMask; }
inline bool PhotonFirstHit(const PhotonRec& p) { return (p.flags & kPhotonFirstHit) != 0; }
inline std::uint32_t PhotonAxis(const PhotonRec& p) { return (p.flags >> kPhotonAxisShift) & 3; }

// RGBE power of a colour of non-negative channels, and back.
void EncodePower(const float colour[3], std::uint8_t out[4]);
void DecodePower(const std::uint8_t power[4], float colour[3]);

// Theta and phi bytes of a unit vector, as the upper 16 bits of a word.
std::uint32_t DirectionBits(double x, double y, double z);
// The unit vector of the upper 16 bits of a flags or normal word.
void PhotonDirection(std::uint32_t word, float out[3]);
// Fills the direction tables (once per frame, before any search).
void FillDirectionTables();

// The progress record of every long loop of the photon maps.
struct ProgressCounter {
  std::uint64_t scale;
  std::uint64_t lastShown;
  std::uint64_t total;
  std::uint64_t current;
};
// Shows floor(scale x current / total) when it changed (nothing for a total
// of 0) and gives the host its turn; false once the render is aborted.
bool ProgressTick(ProgressCounter* counter);
