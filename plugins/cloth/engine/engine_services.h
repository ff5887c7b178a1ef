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

#include "plugins/abi/plugin_records.h"
#include "plugins/kit/pstr255.h"

class CVeltrixTag;
class CMeshVec;
struct CMeshTW;
class CVXItem;

// The simulation record: the 'TINF' block of the run's frames, the set-up
// tick, the run state and the owning tag.
struct VeltrixToTW {
  HostTimeInfoBlock timeInfo{};
  std::uint32_t setUpTick = 0;
  std::int32_t runState = 0;  // 0 idle, 1 running, negative an error
  CVeltrixTag* owner = nullptr;
};

void SimulationInit(VeltrixToTW& record, CVeltrixTag* owner);
void SimulationClear(VeltrixToTW& record);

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

// A drawing colour as the host takes it.
struct RGB16 {
  std::uint16_t red = 0, green = 0, blue = 0;
};
// The packed colour's bytes in memory order are alpha, red, green, blue;
// each colour byte b becomes b << 8 (0xFF gives 0xFF00).
RGB16* ColorToRGB16(RGB16* out, std::uint32_t color);
// A packed (alpha, hue, saturation, lightness) colour as (alpha, red, green,
// blue), the alpha byte kept.
std::uint32_t HSLToRGB(std::uint32_t color);

// The status of a long phase and its progress tick (always true: go on).
void SetStatusText(PStr255 text, std::int32_t total);
bool SimProgressTick(std::int32_t n);
