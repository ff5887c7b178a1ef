// The run's object services over the tag: load, refresh and rebuild one
// object by its group id, with host errors kept as the run state.
#include "plugins/cloth/baked_frames.h"
#include "plugins/cloth/run_errors.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

void KeepFirstError(VeltrixToTW& bridge, std::int32_t state) {
  if (bridge.runState >= 0) bridge.runState = state;
}

std::int32_t LastError() {
  PlugInCallContext* call = PlugInShell_Current();
  return call ? call->lastError : 0;
}

}  // namespace

CMeshTW* LoadClothObjectMesh(CVeltrixTag& tag, PlugInObjectId id) {
  CMeshTW* entry = LookupClothObject(tag, id);
  if (!entry) return nullptr;
  ImportClothObjectMesh(*entry);
  if (const std::int32_t e = LastError(); e != 0) {
    KeepFirstError(tag.Bridge, HostErrorToRunState(e));
    return nullptr;
  }
  // A position that is no number, or too large for the engine's floats,
  // would reach the forces and the collision trees of every object: the
  // run stops on it, with its message, whatever the object's role.
  if (!entry->mesh.CheckVertexPositions()) {
    KeepFirstError(tag.Bridge, kRunMeshInconsistent);
    return nullptr;
  }
  if (entry->Settings && entry->Settings->IsDynamic()) {
    if (const std::int32_t r = WriteObjectFrame(tag, *entry, true); r != 0) {
      KeepFirstError(tag.Bridge, r);
      return nullptr;
    }
  }
  return entry;
}

CMeshTW* RefreshClothObjectGeometry(CVeltrixTag& tag, PlugInObjectId id) {
  CMeshTW* entry = LookupClothObject(tag, id);
  if (!entry) return nullptr;
  if (!ReadClothObjectVertices(*entry))
    KeepFirstError(tag.Bridge, HostErrorToRunState(LastError()));
  else if (!entry->mesh.CheckVertexPositions())
    KeepFirstError(tag.Bridge, kRunMeshInconsistent);
  return tag.Bridge.runState < 0 ? nullptr : entry;
}

std::int32_t RebuildClothObjectGroup(CVeltrixTag& tag, PlugInObjectId id) {
  CMeshTW* entry = LookupClothObject(tag, id);
  if (!entry) return kRunNoSuchObject;
  if (!entry->Settings || !entry->Settings->IsDynamic()) return 0;
  ObjectMesh& mesh = entry->mesh;
  if (!mesh.CheckVertexPositions() || !mesh.CheckIndices()) return kRunMeshInconsistent;
  mesh.ComputeVertexNormals();
  HostGeneratedGroupBlock block{};
  block.group = mesh.groupBlock.group;
  if (!CallHost(kHost_DELG, sizeof block, &block)) return HostErrorToRunState(LastError());
  tag.GroupsRebuilt = 1;
  if (const std::int32_t e = mesh.WriteMeshToHost(); e != 0)
    return e == kRunMeshInconsistent ? e : HostErrorToRunState(e);
  return WriteObjectFrame(tag, *entry, false);
}
