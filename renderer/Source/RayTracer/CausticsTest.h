#pragma once
// The entries through which the renderer reaches the caustics of the
// photon-map stage: whether a frame needs caustics, the frame's run that
// builds the caustic maps of every light, and the caustic light one light
// brings to a shading sample.  The maps themselves, their building and their
// lookup belong to the photon-map stage, declared here until it lands.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupRec;
struct LightRec;
struct ShaderVarsRec;

// A caustic map of the photon-map stage: the caustic colour at a point of
// the group, false where the map holds no photons.
class CPhotonMap {
 public:
  LATER_STAGE bool Eval(const GroupRec* group, const double position[3], float colour[3], std::uint32_t thread);
};

// A group's list of the caustic maps that reach it, each with the light
// that made it.
struct PhotonMapNode {
  CPhotonMap* map;
  const LightRec* light;
  PhotonMapNode* next;
};

// The frame's caustics work record: the light being processed and the
// photon buffers of one run, freed with it.
class CCausticsManager {
 public:
  CCausticsManager() = default;
  ~CCausticsManager();
  CCausticsManager(const CCausticsManager&) = delete;
  CCausticsManager& operator=(const CCausticsManager&) = delete;

  // Builds the caustic maps of the stored light; false on failure.
  LATER_STAGE bool Exec();

  LightRec* light = nullptr;
  void** buffers = nullptr;   // memory-budget blocks
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
};

// The caustic falloff table (10001 doubles) for the constant; false when it
// cannot be allocated.
LATER_STAGE bool InitFilter(double constant);
// The frame's current photon-map pointer, which the caustics code links its
// maps into.
extern PhotonMapNode* gCurrentPhotonMap;

// Whether a light of the frame's first list, or else of its second, makes
// caustics and some kind of caustics has both a group casting and a group
// receiving it.
bool CheckCausticsPresent();
// Builds the frame's caustic maps when caustics are present: the falloff
// table, then every light of the first list and then of the second; the
// first failure ends the run.
bool RunCausticsLights(CCausticsManager* manager);
// The frame's caustics: true when nothing was needed, the maps were built or
// the job was aborted; false when building failed.
bool InitCausticsTest();
// Adds to the colour the caustic light the light brings to the sample: the
// sum of the maps of that light over the sample's group, times the surface
// colour; 0 (nothing added) for a black surface.
std::int32_t AddCausticsTest(ShaderVarsRec* sample, LightRec* light, float colour[3]);
