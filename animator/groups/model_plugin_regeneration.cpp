/*
 * Brings a plug-in group's geometry up to date in a fixed order: a reset if one is due, 'SETM',
 * then 'GENM' if the geometry is dirty, and last the mesh, extent and dependants. The instance's
 * stateFlags drive the steps and are read again after calls that may change them. A file-wide
 * guard keeps regenerations from nesting, and a scope object restores the guard, the flags and the
 * change queue on every way out.
 */
#include "animator/groups/model_plugin_regeneration.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/groups/model_plugin_marks.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/group_element.h"
#include "plugins/abi/plugin_records.h"

namespace {

constexpr std::uint32_t Bit(int n) { return 1u << n; }
constexpr int kGeometryDirty = 0, kSetModelDue = 2, kResetDue = 3, kGenerationFailed = 4;
constexpr int kDisabled = 28, kGenerating = 29, kRequested = 30, kOnRequestOnly = 31;
constexpr int kUpdateChannelsFirst = 4;  // dependency bit
constexpr std::int16_t kGenerateCursor = 5000;
constexpr std::int32_t kGenerateCursorTicks = 60;

bool gGuard = false;

// Everything a regeneration holds, given back on every way out, an
// exception included: the guard, the instance's generating bit, the change
// queue's suspension, the count callback and the progress display its reset
// armed (left armed, the next plug-in's 'STAT' would open a display nobody
// closes).
class RegenerationHold {
 public:
  RegenerationHold(PlugInInstance* instance, GroupCountCallback callback) : instance_(instance) {
    ChangeQueue_SuspendPush();
    gGuard = true;
    instance_->stateFlags |= Bit(kGenerating);
    callback_.emplace(callback);
  }
  ~RegenerationHold() {
    // The display is closed while the count callback is still in place. The queue is released
    // last, after the guard and the generating bit are cleared.
    PlugInStatusClose();
    callback_.reset();
    gGuard = false;
    instance_->stateFlags &= ~Bit(kGenerating);
    ChangeQueue_SuspendPop();
  }
  RegenerationHold(const RegenerationHold&) = delete;
  RegenerationHold& operator=(const RegenerationHold&) = delete;
  void DropCallback() { callback_.reset(); }

 private:
  struct Scope {
    explicit Scope(GroupCountCallback c) : scope(c) {}
    CountCallbackScope scope;
  };
  PlugInInstance* instance_;
  std::optional<Scope> callback_;
};

class BusyCursorHold {
 public:
  // The pointer is kept so that the pop goes to the same service as the push; without a service
  // both are skipped.
  BusyCursorHold() : cursor_(BusyCursor::Get()) {
    if (cursor_) cursor_->User_PushCursorAnimated(kGenerateCursor, kGenerateCursorTicks);
  }
  ~BusyCursorHold() {
    if (cursor_) cursor_->User_PopCursor();
  }
  BusyCursorHold(const BusyCursorHold&) = delete;
  BusyCursorHold& operator=(const BusyCursorHold&) = delete;

 private:
  BusyCursorServices* cursor_;
};

bool IsRebuildOnMoveLibrary(const PlugInInstance* instance) {
  // Byte for byte: no case folding, no locale.
  const FWDynamicString& leaf = instance->location.Leaf();
  // The lengths are compared first, so memcmp reads no more than the 12 bytes both names have. A
  // leaf of "quorrin2.plm" fails on its first byte.
  return leaf.Length() == std::strlen(kRebuildOnMoveLibrary) &&
         std::memcmp(leaf.Data(), kRebuildOnMoveLibrary, leaf.Length()) == 0;
}

bool IsFinite(const VertexList& list, std::int32_t i) {
  double v[4];
  list.Get(i, v);
  // Only x, y and z decide; the fourth value is ignored.
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The group's box from the plug-in's vertices. A vertex a plug-in placed at
// NaN or infinity is left out, so it cannot make the box, and with it the
// picks and the scene's bounds, NaN or endless; no finite vertex leaves the
// box empty.
void ExtentOfVertices(RegionBox* extent, const VertexList& vertices, const Atlas::Matrix4* placement) {
  std::int32_t finite = 0;
  for (std::int32_t i = 0; i < vertices.Count(); ++i) finite += IsFinite(vertices, i) ? 1 : 0;
  // The usual case uses the plug-in's list directly, with no copy.
  if (finite == vertices.Count()) return RegionFromVertexList(extent, 1, &vertices, placement);
  if (finite == 0) {
    RegionInit(extent, 1);
    return;
  }
  // The list is made to the exact count: with 8 vertices of which one is NaN, finite is 7 and k
  // fills slots 0 to 6.
  std::unique_ptr<VertexList> kept = VertexList_New(vertices.ElementSize(), finite);
  for (std::int32_t i = 0, k = 0; i < vertices.Count(); ++i) {
    if (!IsFinite(vertices, i)) continue;
    double v[4];
    vertices.Get(i, v);
    kept->Set(k++, v);
  }
  RegionFromVertexList(extent, 1, kept.get(), placement);
}

}  // namespace

bool ModelPlugInRegenerating() { return gGuard; }

void ResetModelPlugInGeometry(Element* group) {
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  if (!instance) return;
  PlugInResetCallState(instance);
  HostResetBlock block{instance};
  PlugInHostCallbackModel(kHost_RSET, sizeof block, &block);
  PlugInResetCallState(instance);
}

void FinishModelPlugInGeneration(Element* group, bool discard) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  if (GroupDisplayMesh* mesh = g->mesh) {
    if (discard) MeshFreeParts(mesh);
    else MeshRefreshDerived(mesh);
  }
  const GroupDisplayMesh* mesh = g->mesh;
  const VertexList* vertices = mesh ? mesh->vertices.get() : nullptr;
  // After a discard, or with vertices but no polygons, the group gets an empty box rather than its
  // previous extent.
  if (vertices && vertices->Count() > 0 && mesh->faceSet && mesh->faceSet->PolygonCount() > 0)
    ExtentOfVertices(&g->source.extent, *vertices, &g->transform.m[0]);
  else
    RegionInit(&g->source.extent, 1);
  Element_RefreshGeometry(group);
  // Marking starts at the parent. Starting at the group could make its own reset due again right
  // after it was generated, and it would rebuild on each pass.
  MarkAncestorsChanged(Element_GetParent(group), kModelChangeHierarchy);
  Group_ResizeStrengthMaps(group);
  Element_PostChange(12, ChangeNumber(402), 0x7ffff0ff);
  Element_PostChange(14, ChangeNumber(402), 0x7fffff00);
  Element_PostChange(9, nullptr, 0x7ffff000);
}

bool RegenerateModelPlugInGroupEx(Element* group, std::int32_t frame, double time, double,
                                  const double* const matrices[4], GroupCountCallback callback) {
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  if (!instance || !Group_Record(group) || gGuard) return false;
  std::uint32_t& state = instance->stateFlags;
  if ((state & Bit(kDisabled)) || !Element_IsVisible(group)) return false;
  if ((state & Bit(kOnRequestOnly)) && !(state & Bit(kRequested))) return false;
  // The request is used up here, whether or not the steps below succeed.
  state &= ~Bit(kRequested);
  // Declared before the hold, so the call scope is the last of the two to end.
  PlugInCallScope call(instance);
  RegenerationHold hold(instance, callback);
  if (state & Bit(kResetDue)) {
    ResetModelPlugInGeometry(group);
    state &= ~Bit(kResetDue);
    // After a reset the plug-in needs its transforms again, so a 'SETM' is made due even if none
    // was waiting.
    state |= Bit(kSetModelDue);
  }
  if (instance->capabilityFlags & Bit(kUpdateChannelsFirst)) PlugInCallUpdateChannels(instance);
  // Read before the call, because the library check below asks whether a 'SETM' was due, whatever
  // the call leaves in the bit.
  const bool setModelDue = state & Bit(kSetModelDue);
  const bool result = PlugInCallSetModel(instance, frame, time, matrices);
  // The dirty bit is not touched on this way out, so stale geometry still waits for a later
  // attempt.
  if (!result) return false;
  bool dirty = state & Bit(kGeometryDirty);
  if (setModelDue && !dirty && IsRebuildOnMoveLibrary(instance)) {
    ResetModelPlugInGeometry(group);
    // The transforms were sent just above, so the reset is not to leave another 'SETM' due. The
    // dirty bit is then read again, since the reset may have set it.
    state &= ~Bit(kSetModelDue);
    dirty = state & Bit(kGeometryDirty);
  }
  bool generated = false, failed = false;
  if (dirty) {
    PlugInApplyInfoFlags(instance);
    {
      BusyCursorHold cursor;
      failed = !PlugInCallGenerateModel(instance);
    }
    state = failed ? state | Bit(kGenerationFailed) : state & ~Bit(kGenerationFailed);
    // Cleared after a failure too, so a failing plug-in is not run again on every pass. Flags 0x05
    // become 0x14: bit 4 records the failure, and EditModelPlugInSettings later turns it into a
    // reset.
    state &= ~Bit(kGeometryDirty);
    generated = true;
  }
  PlugInStatusClose();
  hold.DropCallback();
  // The hold is still alive, so the changes are posted while the queue is suspended, and a
  // regeneration asked for meanwhile is refused by the guard.
  if (generated) FinishModelPlugInGeneration(group, failed);
  // This is the answer of 'SETM', so it is true even when 'GENM' failed.
  return result;
}

bool RegenerateModelPlugInGroup(Element* group, std::int32_t frame, double time, double secondTime,
                                GroupCountCallback callback) {
  return RegenerateModelPlugInGroupEx(group, frame, time, secondTime, nullptr, callback);
}
