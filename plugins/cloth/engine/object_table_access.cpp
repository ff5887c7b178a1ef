// The object table as the solver and the shell reach it, the simulation
// record's life, and the status of long phases.
#include <cstring>

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/library_services.h"

void SimulationInit(VeltrixToTW& record, CVeltrixTag* owner) {
  record = VeltrixToTW{};
  record.owner = owner;
}

void SimulationClear(VeltrixToTW& record) { record.runState = 0; }

CMeshTW* FindClothObjectEntry(CMeshVec& table, PlugInObjectId id) {
  for (std::int32_t i = 0; i < table.Count(); ++i)
    if (table.At(i).mesh.groupBlock.group == id) return &table.At(i);
  return nullptr;
}

CVXItem* CurrentClothObjectInfo(CMeshVec& table) {
  const std::int32_t row = table.FirstSelected();
  return row >= 0 ? table.At(row).Settings : nullptr;
}

PStr255 GetClothObjectName(const CMeshTW& entry) { return entry.Settings ? entry.Settings->GetName() : PStr255{}; }

void SetClothObjectTransforms(CMeshTW& entry, const HostGroupBlock* group, CVXItem* item) {
  if (group) entry.mesh.SetGroupBlock(*group);
  if (item) entry.Settings = item;
}

void ImportClothObjectMesh(CMeshTW& entry) {
  const std::uint32_t flags = entry.Settings ? entry.Settings->Flags : 0;
  const std::int32_t weights[3] = {flags & kUseWeightMap1 ? 1 : -1, flags & kUseWeightMap2 ? 2 : -1, 0};
  const bool follow = (flags & kInheritedFlag) != 0;
  entry.sourceIndices.Free();
  ObjectMesh& mesh = entry.mesh;
  const HostGroupBlock block = mesh.groupBlock;
  // A failed import leaves the host's error as the call's last error: any
  // further host call (even an allocation) would overwrite it.
  if (!mesh.BuildObjectMesh(&block, weights, kSolverFacetOptions, follow ? &entry.sourceIndices : nullptr)) return;
  for (std::int32_t n = 0; n < 2; ++n)
    if (VertexMap* map = mesh.WeightMap(n)) mesh.MaxCornerValuesToVertices(*map);
  if (!follow) entry.rest = mesh.vertices;
}

bool ReadClothObjectVertices(CMeshTW& entry) {
  if (entry.Settings && (entry.Settings->Flags & kInheritedFlag))
    return entry.mesh.ReadHostGroupVertices(entry.sourceIndices);
  entry.mesh.vertices = entry.rest;
  return true;
}

void SetStatusText(PStr255 text, std::int32_t total) { LibraryStatus().SetText(text, total, false); }

bool SimProgressTick(std::int32_t) { return true; }
