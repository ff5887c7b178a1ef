#pragma once
// The frame's caustics work for one light at a time: which groups join
// in, the coverage buffers of the creators, the photons emitted through
// their covered cells and the caustics maps built from them.
#include <cstdint>

#include "renderer/Source/RayTracer/CausticsBuffers.h"
#include "renderer/Source/RayTracer/CausticsGeometry.h"
#include "renderer/Source/photons/PhotonRec.h"
#include "renderer/services/memory/ChunkArray.h"

struct GroupRec;
struct LightRec;
class CPhotonMap;

// A group's caustics values, from its attribute words.
namespace caustics {
constexpr int kRefractionIntensity = 65, kRefractionSize = 66, kRefractionExponent = 67, kRefractionReceive = 68;
constexpr int kReflectionIntensity = 69, kReflectionSize = 73, kReflectionExponent = 74, kReflectionReceive = 75;
constexpr int kRefractionIndex = 37, kDispersion = 97, kFlagWord = 55;
constexpr std::uint32_t kSurfaceColourReflection = 0x100;  // reflection caustics take the surface colour
constexpr std::uint32_t kFresnelRefraction = 0x200;        // refraction caustics also follow the reflection
}  // namespace caustics

// Kind 1 refraction, 2 reflection, 3 either, 4 both.
bool IsGroupIlluminated(const GroupRec* group, const LightRec* light);
bool IsCausticsCreator(const GroupRec* group, std::int32_t kind);
bool IsCausticsReceiver(const GroupRec* group, std::int32_t kind);
bool IsCausticsLight(const LightRec* light);
// 20 x the kind's photon size (20 for other kinds).
double GetPhotonRadius(const GroupRec* group, std::int32_t kind);
// A creator of the kind whose photon size gives a radius above 0: only
// those make maps and photons.
bool MakesCausticsMap(const GroupRec* group, std::int32_t kind);

// The one progress record of every caustics phase, and its step.
extern ProgressCounter CausticsProgress;
bool CausticsProgressStep();

class CCausticsManager {
 public:
  CCausticsManager() = default;
  ~CCausticsManager();
  CCausticsManager(const CCausticsManager&) = delete;
  CCausticsManager& operator=(const CCausticsManager&) = delete;

  // Builds the caustics maps of the stored light; false on a failed
  // allocation or an abort.
  bool Exec();

  // The steps of Exec.
  void BuildActualLight();
  bool BuildBuffersList();
  bool EvalBuffersBoxes();
  bool AllocateBuffers();
  bool FillBuffers();
  bool ScanOverlapping();
  bool CreatePhotons();
  void CalcCountsInfo();
  void DestroyBuffers();

  bool EvalBoxPar(ParallelBuffer* buffer);
  bool ScanGroupPar(ParallelBuffer* buffer);
  bool ScanOverlapPar(GroupRec* group);
  bool EvalBoxRad(RadialBuffer* buffer);
  bool ScanGroupRad(RadialBuffer* buffer);
  bool ScanOverlapRad(GroupRec* group);
  CPhotonMap* Init1PhotonMap(GroupRec* group, std::int32_t kind);
  bool CreatePhotonsPar(ParallelBuffer* buffer, std::int32_t kind);
  bool CreatePhotonsRad(RadialZBuffer* half, std::int32_t kind);
  // The normalisation of a map of the photon size's radius; false when the
  // probe cannot be had.
  bool BuildProbe(double size, double* normalisation);

  ParallelBuffer* parallelBuffers = nullptr;
  RadialBuffer* radialBuffers = nullptr;
  LightRec* light = nullptr;
  LightFrame frame{};
  double cellSize = 0;
  double cellSizeOverPi = 0;
  double polarLimit = 0;
  std::uint32_t mapsToBuild = 0;
  std::uint32_t photonsToCreate = 0;
  std::uint32_t facetsToScan = 0;
  CChunkArray<SphereBoxPair> facetBoxes;
  CPhotonMap* firstMapOfLight = nullptr;  // the list head before this light's maps
};
