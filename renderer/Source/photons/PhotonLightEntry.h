#pragma once
// One light of the photon manager's table: its 'PHMP' settings and the
// search blocks of every render thread.
#include <cstdint>

#include "renderer/Source/photons/PhotonSearch.h"
#include "renderer/services/memory/TVector.h"

struct LightRec;
struct UFFileRec;

// Bits of the entry's flags ('PHMP').
constexpr std::int32_t kPhotonMode2 = 0x2;
constexpr std::int32_t kPhotonMode3 = 0x4;
constexpr std::int32_t kPhotonTempFile = 0x8;
constexpr std::int32_t kPhotonNamedFile = 0x10;
constexpr std::int32_t kPhotonShadowCone = 0x20;
constexpr std::int32_t kPhotonStoreDirect = 0x40;
constexpr std::int32_t kPhotonRadiosityEnergy = 0x80;
constexpr std::int32_t kPhotonFileMismatchError = 0x100;
constexpr std::int32_t kPhotonBaked = 0x400;
constexpr std::int32_t kPhotonBakedDataBase = 0x800;

struct PhotonLightEntry {
  PhotonLightEntry() = default;
  ~PhotonLightEntry();
  PhotonLightEntry(const PhotonLightEntry&) = delete;
  PhotonLightEntry& operator=(const PhotonLightEntry&) = delete;
  PhotonLightEntry(PhotonLightEntry&& other) noexcept;
  PhotonLightEntry& operator=(PhotonLightEntry&& other) noexcept;

  bool Baked() const { return (flags & kPhotonBaked) != 0; }

  // Appends the two lists of a thread's block with the radius pair (each
  // raised to at least 0.00001).
  static bool SetupDistBlock(CPhotonDistBlock* block, float radius[2]);
  // The light's photon density and the list sizes it calls for.  False
  // without memory; a density that is not finite or a list above 2^31 - 1
  // entries is reported here ('PHMP' 3 with the light's number).
  bool SetupRadii();
  // The solid angle of the shadow cone's rectangle.
  double Shadow2Solid() const;
  // Prepares both lists of the thread's block and raises *maximum to their
  // radius squared; InitSearch2 sizes them by their second size.
  void InitSearch(std::uint32_t thread, float* maximum);
  void InitSearch2(std::uint32_t thread, float* maximum);
  // The baker's front/back estimate of the thread's lists.
  void IrradDbl(float frontBack[6], std::uint32_t thread) const;
  // The block estimate of both lists over the points from `first`.
  void IrradDblMulti(CPoint* first, std::uint32_t thread);

  LightRec* light = nullptr;
  UFFileRec* file = nullptr;
  std::int32_t flags = 0;
  std::int32_t photonCount = 0;
  float nearDistance = 0;
  std::int32_t bounces = 0;
  float energyBias = 0;
  float coneAngle = 0, sizeU = 0, sizeV = 0;
  std::int32_t photonsInFile = 0;
  TVector<CPhotonDistBlock> blocks;  // one per render thread
  unsigned char groupName[32] = {0};
};
