#pragma once
// The photon map: photons stored in chunk blocks and balanced into a
// left-balanced kd-tree kept as an implicit heap (node k's children are 2k
// and 2k + 1; slot 0 holds no photon).  Every photon carries the index of
// its light, so the photons of several lights share one tree.
#include <cstdint>

#include "renderer/Source/photons/PhotonLightEntry.h"
#include "renderer/Source/photons/PhotonRec.h"
#include "renderer/services/memory/ChunkArray.h"
#include "renderer/services/memory/TVector.h"

class PhotonMap {
 public:
  PhotonMap() = default;
  // The blocks come from the frame's memory, which the frame's sweep takes
  // back; a map ends its frame with Finish.
  ~PhotonMap();
  PhotonMap(const PhotonMap&) = delete;
  PhotonMap& operator=(const PhotonMap&) = delete;
  // Empties the map and its light table and fills the direction tables.
  // What an earlier frame held went with that frame's memory.
  void Init();
  // Releases the photons and the light table with its files and search blocks.
  void Finish();
  // Reserves n photons at heap indexes Stored() + 1 .. for the caller to fill.
  bool AllocPhotons(std::uint32_t n);
  // Stores one photon; safe on several threads at once.  False without memory.
  bool Store(const std::uint8_t power[4], const double position[3], const double direction[3],
             const float normal[3], std::uint32_t light, bool firstHit);
  // Balances the stored photons into the tree; false without memory or on abort.
  bool Balance();
  // Frees the photons (between baked lights); the light table stays.
  void ClearPhotons();

  // The searches from heap index k at q, pruned at maxDist2, into the
  // lists of the thread's blocks of the lights whose photons they meet.
  // The filtered search weights photons by the query surface; the raw one
  // takes every photon inside a list's radius with weight 1.
  void locate_photons(std::uint32_t k, const float q[3], float maxDist2, std::uint32_t thread);
  void locate_raw_photons(std::uint32_t k, const float q[3], float maxDist2, std::uint32_t thread);

  PhotonRec& Photon(std::uint32_t heapIndex) { return mBlocks[heapIndex]; }
  const PhotonRec& Photon(std::uint32_t heapIndex) const { return mBlocks[heapIndex]; }
  std::uint32_t Stored() const { return mStored; }
  std::uint32_t Half() const { return mHalf; }
  const float* BoxMin() const { return mBox; }
  const float* BoxMax() const { return mBox + 3; }
  std::uint32_t ChunkCount() const { return static_cast<std::uint32_t>(mBlocks.ChunkCount()); }

  TVector<PhotonLightEntry>& Lights() { return mLights; }
  const TVector<PhotonLightEntry>& Lights() const { return mLights; }

 protected:
  CChunkArray<PhotonRec> mBlocks;  // its count is the reserved slots, slot 0 included
  std::uint32_t mStored = 0;
  std::uint32_t mHalf = 0;
  float mBox[6] = {0, 0, 0, 0, 0, 0};
  TVector<PhotonLightEntry> mLights;
  std::int32_t mLock = 0;  // guards the reservation of Store
};
