#pragma once
// What the cloth shell uses of the simulation engine: the simulation record
// each tag carries, its life, and the object-table access the solver and the
// shell share.  CVXItem is the engine's object information record: Param1
// the mass, Param2 the friction (a deflector's one material value), Param3
// the drag; Model the stretch choice with its Model1*/2*/3* values;
// SecondModel the bend choice, pair m - 2 of SecondModelValues its
// (stiffness, damping); flag 0x2 self-collision, 0x4 and 0x8 the weight
// maps, 0x8000 read live from the host (as vx_item.h gives it).
#include <cstdint>
#include <vector>

#include "plugins/abi/plugin_records.h"
#include "plugins/cloth/engine/collision_mesh.h"
#include "plugins/kit/pstr255.h"
#include "plugins/kit/ui/drawing.h"

class CVeltrixTag;
class CMeshVec;
struct CMeshTW;
class CVXItem;

class VeltrixObject;
class SubstepIntegrator;

// The run's settings as the integrator reads them.
struct SimSettings {
  std::int32_t substeps = 10;
  std::int32_t maxRefinement = 4;
  Vec3 gravity{0, -500, 0};
  float collisionDistance = 3;
  float tolerance = 0.1f;
  std::int32_t collisionCheck = 1;
  std::int32_t reserved = 0;
  float scale = 1;
};

// Everything the engine reaches outside itself during a run: its objects,
// the tag's settings, the progress window's displays and the stop request.
class VeltrixConnection {
 public:
  virtual std::int32_t ObjectCount() = 0;
  virtual VeltrixObject* ObjectAt(std::int32_t i) = 0;
  virtual SimSettings* GetSettings(SimSettings* out) = 0;
  virtual void ShowMessage(const char* text) = 0;
  virtual void SetSubstepRange(std::int32_t first, std::int32_t last) = 0;
  virtual void SetSubstep(std::int32_t i) = 0;
  virtual void ShowCollisionCount(std::int32_t n) = 0;
  virtual void ShowIterationCount(std::int32_t n) = 0;
  virtual bool IsStopRequested() = 0;

 protected:
  ~VeltrixConnection() = default;
};

// The simulation record: the 'TINF' block of the run's frames, the set-up
// tick, the run state, the owning tag and the run's objects (owned by the
// run, which releases them).
struct VeltrixToTW final : VeltrixConnection {
  HostTimeInfoBlock timeInfo{};
  std::uint32_t setUpTick = 0;
  std::int32_t runState = 0;  // 0 idle, 1 running, negative an error
  CVeltrixTag* owner = nullptr;
  std::vector<VeltrixObject*> objects;
  SubstepIntegrator* integrator = nullptr;  // owned; built by set-up

  std::int32_t ObjectCount() override { return std::int32_t(objects.size()); }
  VeltrixObject* ObjectAt(std::int32_t i) override { return objects[std::size_t(i)]; }
  SimSettings* GetSettings(SimSettings* out) override;
  void ShowMessage(const char* text) override;
  void SetSubstepRange(std::int32_t first, std::int32_t last) override;
  void SetSubstep(std::int32_t i) override;
  void ShowCollisionCount(std::int32_t n) override;
  void ShowIterationCount(std::int32_t n) override;
  bool IsStopRequested() override;
};

// The 'TINF' rate truncated to whole frames (29.97 gives 29), as the frame
// duration and the objects' frame velocities both take it.  The host's
// double may be anything: no number or below 1 gives 0 (frames take no
// time), a rate past the 64-bit range saturates instead of overflowing.
inline float TruncatedFrameRate(double rate) {
  if (!(rate >= 1)) return 0;
  return rate < 9.2e18 ? float(std::int64_t(rate)) : 9.2e18f;
}

void SimulationInit(VeltrixToTW& record, CVeltrixTag* owner);
// Releases whatever a run left and returns the record to idle.
void SimulationClear(VeltrixToTW& record);
// Deletes the run's objects and integrator (already released).
void SimulationClearObjects(VeltrixToTW& record);

// The simulated object of a role (2 deflector, 3 cloth, 4 rigid) attached to
// the record with the object's id, or null for a role that does not take
// part.
using SimObjectFactory = VeltrixObject* (*)(std::int32_t role, VeltrixToTW& record, PlugInObjectId id);
VeltrixObject* CreateSimObject(std::int32_t role, VeltrixToTW& record, PlugInObjectId id);
// Creates, loads and registers the tag's objects; the run state is 1 when
// the run is ready, else the first error.
void SimSetUpObjects(VeltrixToTW& record, SimObjectFactory create = CreateSimObject);
// One frame; false with a negative run state when it was not simulated.
bool SimStepFrame(VeltrixToTW& record, std::int32_t frame);
void SimReleaseObjects(VeltrixToTW& record);

// The first entry whose host group id is id; null when none.
CMeshTW* FindClothObjectEntry(CMeshVec& table, PlugInObjectId id);
// The settings of the first selected row; null when none is selected.
CVXItem* CurrentClothObjectInfo(CMeshVec& table);
// The entry's object name, at most 253 characters and a zero after them.
PStr255 GetClothObjectName(const CMeshTW& entry);
// Copies a 'GETG' answer's head and transforms into the entry's mesh and
// makes item the entry's settings (each when given).
void SetClothObjectTransforms(CMeshTW& entry, const HostGroupBlock* group, CVXItem* item);
// Imports the entry's mesh (options 19, the item's weight maps, the source
// indices when it follows the host group).  A host failure stays in the
// current call's error.
void ImportClothObjectMesh(CMeshTW& entry);
bool ReadClothObjectVertices(CMeshTW& entry);

// The packed colour's bytes in memory order are alpha, red, green, blue;
// each colour byte b becomes b << 8 (0xFF gives 0xFF00).
RGB16* ColorToRGB16(RGB16* out, std::uint32_t color);
// A packed (alpha, hue, saturation, lightness) colour as (alpha, red, green,
// blue), the alpha byte kept.
std::uint32_t HSLToRGB(std::uint32_t color);

// The status of a long phase and its progress tick (always true: go on).
void SetStatusText(PStr255 text, std::int32_t total);
bool SimProgressTick(std::int32_t n);
