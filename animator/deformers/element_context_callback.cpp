// The element side of the deformer contexts.
#include "animator/deformers/element_context_callback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/custom_channels.h"
#include "animator/deformers/deformer_bone_host.h"
#include "animator/deformers/morph_sets.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

namespace R = DeformRequest;
using Atlas::MakeFourCC;

// Answers the requests deformers send through their context. ElementDeformerContextCallback picks
// a helper by request code; the helper finds the owner's channel or folder by id, reads or changes
// it, and returns 0 or a nonzero result. Values travel as doubles: ValueOf converts them on the
// way in, Read on the way out. New channels and folders are made inside a ChannelBlock, and
// removals and moves are followed by a reset of the reference counts. The pinned time is the one
// piece of state kept here between calls, and only Read consults it.
constexpr Atlas::FourCC kChar = MakeFourCC("CHAR"), kShort = MakeFourCC("SHRT"), kLong = MakeFourCC("LONG");
constexpr Atlas::FourCC kDialog = MakeFourCC("DLOG");
// The filter group of the deformation channels (the group kind's row of
// the folder) and the first id the deformers' channels take.
constexpr std::int16_t kDeformationGroup = 32;
constexpr std::int32_t kFirstDeformerChannel = kDeformationFolderId + 10;
constexpr std::int32_t kDeformationDialog = 8100;

// Empty means no time is pinned and Read takes current values. DiffersFromCurrent ignores the
// pinned time, so SetChannel compares with the current value even while one is set.
std::optional<double>& PinnedTime() {
  static std::optional<double> time;
  return time;
}

Element* Owner(const DeformerRequest& q) { return q.context ? q.context->owner : nullptr; }

// Id 0 stands for no channel, and a null owner also gives null, so callers can pass Owner(q)
// without testing it first.
Channel* Find(Element* owner, std::int32_t id) {
  return owner && id != 0 ? Channel_FindById(Element_GetChannels(owner), id) : nullptr;
}

void Post(std::int32_t code, const void* object, std::uint32_t mask) { Element_PostChange(code, object, mask); }
void PostUndoClosed() { Post(kChangeUndoStepClosed, nullptr, 0x7fffffff); }
void PostData(Element* owner) {
  Post(kChangeSceneBounds, nullptr, 0x7ffff000);
  Post(kChangeGeometry, owner, 0x7ffff0ff);
  PostUndoClosed();
}

// A custom-channel block on the owner whose root is the deformation folder.
class ChannelBlock {
 public:
  explicit ChannelBlock(Element* owner) {
    const std::int16_t name = std::int16_t(Kind_ChannelCreationName(Atlas::ObjectNodeKind(owner), kDeformationFolderId));
    CustomChannels_Begin(owner, kDeformationGroup, 0, kDeformationFolderId, 0, name, kFirstDeformerChannel);
    // The morph sets' channels and row take the ids from 40000.
    CustomChannels_LimitIds(kMorphChannelBase);
  }
  // Stack unwinding runs this before a catch handler starts, so in AddFolder the block is already
  // closed when RemoveEmptyRoot edits the channel list.
  ~ChannelBlock() { CustomChannels_End(); }
  ChannelBlock(const ChannelBlock&) = delete;
  ChannelBlock& operator=(const ChannelBlock&) = delete;
};

struct KindInfo {
  std::int32_t type;
  bool animatable;
};

// Returns false and leaves out untouched for a kind it does not know. AddChannel locks the
// channels whose kind is marked not animatable here.
bool KindOf(Atlas::FourCC kind, KindInfo* out) {
  if (kind == R::kBool) *out = {CustomBoolean, false};
  else if (kind == kChar || kind == kShort || kind == kLong) *out = {CustomSignedInteger, false};
  else if (kind == R::kReal) *out = {CustomReal, true};
  else if (kind == R::kCoord) *out = {CustomCoordinates, true};
  else return false;
  return true;
}

// A request's value as the channel layer takes it: one double, or three
// for 'CORD'.  A null pointer gives 1 for 'BOOL', zeros otherwise.
void ValueOf(Atlas::FourCC kind, const void* value, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (kind == R::kCoord) {
    if (value) std::memcpy(out, value, 3 * sizeof(double));
    return;
  }
  if (!value) {
    if (kind == R::kBool) out[0] = 1;
    return;
  }
  // Any nonzero byte becomes exactly 1. The integer kinds are read at their own width, so value
  // must point to storage of the size the kind names; an unknown kind keeps the zeros set above.
  if (kind == R::kBool) out[0] = *static_cast<const std::uint8_t*>(value) ? 1 : 0;
  else if (kind == kChar) out[0] = *static_cast<const std::int8_t*>(value);
  else if (kind == kShort) out[0] = *static_cast<const std::int16_t*>(value);
  else if (kind == kLong) out[0] = *static_cast<const std::int32_t*>(value);
  else if (kind == R::kReal) out[0] = *static_cast<const double*>(value);
}

std::int16_t ValueType(Atlas::FourCC kind) { return kind == R::kCoord ? ValueTypeThree : ValueTypeDouble; }

// Rounds down before limiting: 2.9 gives 2 and -2.5 gives -3. The first test is negated so that a
// NaN, which fails every comparison, comes out as lo instead of reaching an integer cast, where it
// would be undefined.
double Clamped(double v, double lo, double hi) {
  const double f = std::floor(v);
  if (!(f >= lo)) return lo;
  return f > hi ? hi : f;
}

// The channel's value now (or at the pinned time) into the request's value.
void Read(Channel* channel, Atlas::FourCC kind, void* value) {
  double v[3] = {0, 0, 0};
  const std::int16_t type = ValueType(kind);
  if (const std::optional<double>& at = PinnedTime()) {
    ChannelTiming request;
    ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, *at, 0);
    Channel_Evaluate(channel, &request, type, v);
  } else {
    Channel_GetCurrentValue(channel, type, v);
  }
  // A 'BOOL' is true from 0.5 upwards, so a channel at 0.5 reads 1 and one at 0.49 reads 0. An
  // unknown kind writes nothing.
  if (kind == R::kCoord) std::memcpy(value, v, sizeof v);
  else if (kind == R::kBool) *static_cast<std::uint8_t*>(value) = v[0] >= 0.5 ? 1 : 0;
  else if (kind == kChar) *static_cast<std::int8_t*>(value) = std::int8_t(std::int16_t(Clamped(v[0], -32768, 32767)));
  else if (kind == kShort) *static_cast<std::int16_t*>(value) = std::int16_t(Clamped(v[0], -32768, 32767));
  else if (kind == kLong)
    *static_cast<std::int32_t*>(value) = std::int32_t(
        Clamped(v[0], std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  else if (kind == R::kReal) *static_cast<double*>(value) = v[0];
}

// The comparison is exact, with no tolerance, and looks at all three components only for 'CORD'. A
// NaN on either side counts as different.
bool DiffersFromCurrent(Channel* channel, Atlas::FourCC kind, const double wanted[3]) {
  double now[3] = {0, 0, 0};
  Channel_GetCurrentValue(channel, ValueType(kind), now);
  const int n = kind == R::kCoord ? 3 : 1;
  for (int k = 0; k < n; ++k)
    if (now[k] != wanted[k]) return true;
  return false;
}

std::int32_t AddChannel(DeformerRequest& q) {
  Element* owner = Owner(q);
  KindInfo info{};
  // The kind is tested before the owner, so an unknown kind answers 3 even when there is no owner.
  if (!KindOf(q.valueKind, &info)) return 3;
  if (!owner) return 1;
  double initial[3];
  ValueOf(q.valueKind, q.value, initial);
  try {
    ChannelBlock block(owner);
    // The parent's own id puts the channel first in it.
    const std::int32_t id = Channel_AddCustom(info.type, nullptr, q.name.c_str(), CurveHermite, false, false,
                                              initial, q.previous, q.parent);
    Channel* channel = Find(owner, id);
    if (!channel) return 1;
    // Boolean and integer channels are locked; real and coordinate ones stay unlocked.
    if (!info.animatable) channel->flags |= ChannelLockedBit;
    Channel_StoreCurrent(channel, ValueType(q.valueKind), initial);
    q.result = id;
    return 0;
  } catch (...) {
    return 1;
  }
}

// Removes the folder with the given id and its run, and the deformation
// folder when it is left empty.
void RemoveEmptyRoot(Element* owner) {
  Channel* root = Find(owner, kDeformationFolderId);
  // A folder that still holds a region has a nonzero count and stays. A missing folder or null
  // owner makes this a no-op, which lets the failure path in AddFolder call it unconditionally.
  if (root && root->descendantCount == 0) {
    Channel_DeleteGroup(owner, kDeformationFolderId);
    Channel_ResetRefCounts(Element_GetChannels(owner));
  }
}

// A folder inside the parent after the previous one's run, at the end of
// the parent's run without one; a region's name is its own to edit.
std::int32_t AddFolder(DeformerRequest& q, std::int32_t parent, std::int32_t previous, bool editableName) {
  Element* owner = Owner(q);
  if (!owner) return 1;
  try {
    ChannelBlock block(owner);
    const std::int32_t id = Channel_AddCustom(CustomLabel, nullptr, q.name.c_str(), 0, editableName, false, nullptr,
                                              previous, parent);
    // Thrown only to reach the handler below, so an id that cannot be found gets the same cleanup
    // as a failed add: no empty deformation folder is left behind.
    if (!Find(owner, id)) throw 1;
    q.result = id;
    return 0;
  } catch (...) {
    RemoveEmptyRoot(owner);
    return 1;
  }
}

std::int32_t RemoveRun(DeformerRequest& q) {
  Element* owner = Owner(q);
  if (!Find(owner, q.id)) return 3;
  Channel_DeleteGroup(owner, q.id);
  Channel_ResetRefCounts(Element_GetChannels(owner));
  return 0;
}

// A value equal to the current one is not written, but the undo notice is posted and 0 returned in
// every case, even when the id finds no channel. With tracking the value goes in through
// Channel_StoreCurrent instead of Channel_SetValue.
std::int32_t SetChannel(DeformerRequest& q, bool tracking) {
  Channel* channel = Find(Owner(q), q.id);
  if (channel) {
    double wanted[3];
    ValueOf(q.valueKind, q.value, wanted);
    if (DiffersFromCurrent(channel, q.valueKind, wanted)) {
      if (tracking) Channel_StoreCurrent(channel, ValueType(q.valueKind), wanted);
      else Channel_SetValue(channel, ValueType(q.valueKind), wanted, 0);
    }
  }
  PostUndoClosed();
  return 0;
}

// Also writes: if the channel's name differs from q.name, the channel is given q.name before the
// index is returned. A missing channel answers index 0 and still succeeds.
std::int32_t GetName(DeformerRequest& q) {
  Channel* channel = Find(Owner(q), q.id);
  if (!channel) {
    q.nameIndex = 0;
    return 0;
  }
  StringTable& names = ChannelNameTable();
  const FWStr<255> wanted(q.name.c_str());
  FWStr<255> current;
  names.Get(channel->nameIndex, current);
  try {
    if (!(current == wanted)) {
      // A negative index marks an editable entry, which is rewritten in place and keeps its index.
      // Otherwise the channel is pointed at the string AddString returns, leaving the old entry as
      // it was for others that use it.
      if (channel->nameIndex < 0) names.Set(channel->nameIndex, wanted);
      else channel->nameIndex = std::int16_t(names.AddString(wanted));
    }
  } catch (...) {
    return 1;
  }
  q.nameIndex = channel->nameIndex;
  return 0;
}

std::int32_t SetName(DeformerRequest& q) {
  Element* owner = Owner(q);
  Channel* channel = Find(owner, q.id);
  if (!channel) {
    q.nameIndex = 0;
    return 0;
  }
  const FWStr<255> name(q.name.c_str());
  // A fixed entry is shared: the channel takes an editable one of its own.
  if (channel->nameIndex < 0) ChannelNameTable().Set(channel->nameIndex, name);
  else channel->nameIndex = std::int16_t(-ChannelNameTable().AddEditable(name));
  q.nameIndex = channel->nameIndex;
  Post(kChangeLayoutRedrawPart, owner, 0x4ffffff);
  return 0;
}

std::int32_t RecordRemoval(DeformerRequest& q) {
  Element* owner = Owner(q);
  UndoServices* undo = Undo::Get();
  if (!owner || !undo) return 0;
  const DeformerContext* c = q.context;
  // Removing the last region also removes the deformation folder, so the whole folder is recorded
  // then. With two regions only the folder q.id is recorded; with one region whose id is q.id, the
  // root is. The request has to come before the removal, while the folder can still be found.
  const bool whole = !c->firstRegion || (c->regionCount == 1 && c->firstRegion->record.settings.id == q.id);
  if (Channel* folder = Find(owner, whole ? kDeformationFolderId : q.id))
    undo->Undo_RecordChannelTree(folder, 1, std::int16_t(q.code));
  return 0;
}

// Moves each region's folder, then each deformer's folder inside it, to
// the end of its parent's run in list order.
void Reorder(Element* owner, const DeformerContext& c) {
  Channel* head = Element_GetChannels(owner);
  // Sending each folder to the end in turn leaves them in list order: for the list A, B and
  // channels B, A, moving A changes nothing and moving B gives A, B. A region's run carries its
  // deformers' folders along, and those are then ordered inside it. head is kept across calls
  // because a move can change the first channel.
  auto moveLast = [&](std::int32_t id) {
    Channel* folder = Find(owner, id);
    if (!folder || !folder->parent) return;
    Channel* parent = folder->parent;
    // The parent is read before the run is detached. Counts are reset with the run out, before
    // Channel_RunEnd looks for the parent's end, and again once it is back in.
    head = ChannelList_MoveBlock(head, folder);  // the folder's run, detached
    Channel_ResetRefCounts(head);
    head = ChannelList_Append(head, folder, Channel_RunEnd(parent));
    Element_SetChannels(owner, head);
    Channel_ResetRefCounts(head);
  };
  for (const DeformRegion* r = c.firstRegion; r; r = r->next) {
    moveLast(r->record.settings.id);
    for (const DeformerNode* n = r->firstDeformer; n; n = n->next) moveLast(n->record.settings.id);
  }
}

// Here q.code names the notice, while the request code was already used to get here. Unknown
// notices are ignored, and the result is 0 throughout.
std::int32_t Notify(DeformerRequest& q) {
  Element* owner = Owner(q);
  UndoServices* undo = Undo::Get();
  switch (q.code) {
    case R::kOpenUndo:
      if (undo) undo->Undo_BeginStep();
      return 0;
    case R::kRecordUndo:
      Undo_RecordDeformers(owner);
      return 0;
    case R::kCloseUndo:
      if (undo) undo->Undo_EndStep();
      return 0;
    case R::kData: PostData(owner); return 0;
    case R::kStructure:
      // The layout is refreshed only if it exists and the folder is found; the notices below are
      // posted either way.
      if (LayoutServices* layout = Layout::Get())
        if (Channel* folder = Find(owner, kDeformationFolderId)) layout->Layout_UpdateElement(folder, true);
      Post(kChangeGeometry, owner, 0x7ffff0ff);
      PostUndoClosed();
      return 0;
    case R::kTool:
      Post(kChangeSceneBounds, nullptr, 0x7ffff000);
      Post(kChangeRedrawViews, nullptr, 0x7fffff00);
      return 0;
    case kDialog: Post(kChangeRefreshDialog, ChangeNumber(kDeformationDialog), 0x7ffff0ff); return 0;
    case R::kReorder:
      if (owner) Reorder(owner, *q.context);
      return 0;
    default: return 0;
  }
}

std::int32_t Bones(Atlas::FourCC code, DeformerRequest& q) {
  if (!q.bone) return 3;
  DeformerBoneRequest& b = *q.bone;
  // Handled before the host is looked up, so a list can be released when no host is present.
  if (code == R::kBoneRelease) {
    b.list.clear();
    // clear alone keeps the vector's capacity; this asks for the memory back.
    b.list.shrink_to_fit();
    return 0;
  }
  DeformerBoneHostServices* host = DeformerBoneHost::Get();
  // With no host, or no owner, the list request answers 1, whereas the other bone requests answer
  // 3 without a host.
  if (code == R::kBoneList) return host && Owner(q) ? host->BoneList(Owner(q), b) : 1;
  if (!host) return 3;
  return code == R::kBoneInfo ? host->BoneInfo(b) : host->BoneActive(b);
}

}  // namespace

// The old time is saved before the new one is set, so objects nest: with 10 outside and 12 inside,
// the inner one's end restores 10 and the outer one's end clears the pin. They must therefore end
// in reverse order of creation.
DeformerChannelTime::DeformerChannelTime(double time) : previous_(PinnedTime()) { PinnedTime() = time; }
DeformerChannelTime::~DeformerChannelTime() { PinnedTime() = previous_; }

std::int32_t ElementDeformerContextCallback(Atlas::FourCC code, DeformerRequest* request) {
  if (!request || !request->context) return 0;
  DeformerRequest& q = *request;
  switch (code) {
    case R::kAddChannel: return AddChannel(q);
    case R::kAddRegionFolder: return AddFolder(q, kDeformationFolderId, q.previous, true);
    case R::kAddDeformerFolder: {
      // For a deformer's folder q.id is the parent, that is the region's folder, and the new
      // folder's id comes back in q.result.
      const std::int32_t result = AddFolder(q, q.id, q.previous, false);
      if (result == 0)
        if (Channel* folder = Find(Owner(q), q.result)) q.nameIndex = folder->nameIndex;
      return result;
    }
    case R::kRemoveChannel: return RemoveRun(q);
    case R::kRemoveDeformerFolder: {
      const std::int32_t result = RemoveRun(q);
      PostUndoClosed();
      return result;
    }
    case R::kRemoveRegionFolder: {
      const std::int32_t result = RemoveRun(q);
      // Must follow RemoveRun, since the deformation folder's count can reach zero only once the
      // region's run is gone.
      RemoveEmptyRoot(Owner(q));
      PostUndoClosed();
      return result;
    }
    case R::kGetChannel:
      // If the channel is missing, q.value keeps what the caller put there and the result is still
      // 0, so a caller can preset a default.
      if (Channel* channel = Find(Owner(q), q.id); channel && q.value) Read(channel, q.valueKind, q.value);
      return 0;
    case R::kSetChannel: return SetChannel(q, false);
    case R::kTrackChannel: return SetChannel(q, true);
    case R::kGetName: return GetName(q);
    case R::kSetName: return SetName(q);
    case R::kRecordRemoval: return RecordRemoval(q);
    case R::kNotify: return Notify(q);
    case R::kBoneList:
    case R::kBoneInfo:
    case R::kBoneActive:
    case R::kBoneRelease: return Bones(code, q);
    default: return 0;
  }
}
