#pragma once
// The caustics photon map: the photons one light threw through one creating
// group for one kind, sorted into cubes whose edge is the search radius, and
// looked up through the 27 cubes around a point with a per-thread cache of
// the last query cube.  Also the frame's filter table and map list.
#include <cstdint>

#include "renderer/services/memory/ChunkArray.h"
#include "renderer/services/memory/TVector.h"

struct GroupRec;
struct LightRec;

struct CausticPhoton {
  float position[3];
  float power[3];
};
static_assert(sizeof(CausticPhoton) == 24 && CChunkArray<CausticPhoton>::kPerChunk == 2729);

struct PhotonCube {
  std::int32_t x, y, z;
  std::uint32_t first, last;  // photon indices, inclusive
};
static_assert(sizeof(PhotonCube) == 20 && CChunkArray<PhotonCube>::kPerChunk == 3275);

// The 27 cubes around one query cube: the found ones first, in neighbour
// order, the rest negative.
struct CubeEnvironment {
  std::uint32_t found;
  std::int32_t key[3];
  std::int32_t index[27];
};

// Filter entries: entry i weighs a photon at i / 10000 of the squared radius.
constexpr std::uint32_t kFilterEntries = 10001;
// The frame's filter table (null until InitFilter), in the frame's memory.
extern double* gCausticFilter;

class CPhotonMap {
 public:
  // Empties the map and makes it the head of the frame's map list.  Kind 1
  // refraction, 2 reflection, 0 a probe (no group, no light).
  void Init(GroupRec* group, std::int32_t kind, LightRec* light, double radius);
  bool Store(const double position[3], const float power[3]);
  // Sorts the photons into cubes and sizes a cache for every render thread.
  bool Build();
  // The caustic colour at the point for the receiving group; false where
  // the map gives nothing.
  bool Eval(const GroupRec* group, const double position[3], float colour[3], std::uint32_t thread);
  // A probe map's mean filtered sum over the sample count; sets its
  // normalisation and maximum.
  double EvalProbe(std::int32_t samples);
  // Unlinks the map from the head of the list and frees its arrays.
  void Destroy();
  ~CPhotonMap() { Destroy(); }

  // The cube of a point.
  void CubeOf(double x, double y, double z, std::int32_t key[3]) const;
  // The index of the cube with the key among cubes [lo, lo + count), or -2.
  std::int32_t FindCube(const std::int32_t key[3], std::int32_t lo, std::int32_t count) const;
  void BuildEnvr(const std::int32_t key[3], CubeEnvironment* env) const;

  CChunkArray<CausticPhoton> photons;
  double radius = 0;
  double radiusSquared = 0;
  double normalisation = 0;
  double probeMaximum = 0;
  std::int32_t bounds[6] = {0, 0, 0, 0, 0, 0};
  CChunkArray<PhotonCube> cubes;
  TVector<CubeEnvironment> caches;
  GroupRec* group = nullptr;
  LightRec* light = nullptr;
  CPhotonMap* next = nullptr;
  double intensity = 1;
  double exponent = 1;
  std::int32_t kind = 0;
};

// The head of the frame's map list: the current map, into which photons
// are stored.
extern CPhotonMap* gCausticMaps;

// A group's list of the caustic maps that stored photons on it.
struct PhotonMapNode {
  CPhotonMap* map;
  PhotonMapNode* next;
};

// The filter table for the constant b: entry c = 1 - (1 - e^(b c / 10000))
// / (1 - e^b).  One table for the frame; false when it cannot be had.
bool InitFilter(double b);
// The frame's end: the table and the maps went with the frame's memory.
void FinishCaustics();
