/*
 * Keeps an IK handle element and the joint chain it poses, turning the handle's own channels into
 * joint angles, positions and scales. Setting either end drops the chain and marks the handle for
 * solving. IKHandleSolve then rebuilds the chain if needed, loads goal and pole from the scene,
 * runs the engine against a deadline and writes the result back to the joints' channels. Scene and
 * IK frames differ by the sign of z, so points and angles are converted at each crossing. Between
 * solves an active handle takes its position from the end effector instead of its channels.
 * Install routines at the end register all this with the scene's kind tables and services.
 */
#include "animator/rigging/ik_handle_element.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/rigging/ik_chain.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/ik_chain_end_services.h"
#include "animator/rigging/ik_handle_offset_services.h"
#include "animator/rigging/ik_solvers.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "base/ticks.h"

namespace {

constexpr double kToRadians = 0.017453292;
constexpr double kToDegrees = 57.29578;

// The function-local static is built on first use, so the source can be set or read from another
// file's static initialisation.
std::function<std::uint32_t()>& TickSource() {
  static std::function<std::uint32_t()> source;
  return source;
}

void RefreshJoints(IKChain& chain);

// An empty source falls back to FWTickCount, so passing an empty function to IKHandleSetTickSource
// restores the system clock.
std::uint32_t Ticks() { return TickSource() ? TickSource()() : FWTickCount(); }

Channel* Ch(Element* e, std::int32_t id) { return e ? Channel_FindById(Element_GetChannels(e), id) : nullptr; }

// A missing channel reads as 0, which callers must allow for where 0 is not neutral;
// IKHandleGoalPosition tests for the scale channels itself.
double Current(Element* e, std::int32_t id) {
  double v = 0.0;
  if (Channel* c = Ch(e, id)) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

// Stores the current value and, with asValue, first the channel's lasting value through
// Channel_StoreValue. A null channel is skipped, so callers can pass the result of Ch unchecked.
void StoreScalar(Channel* c, double v, bool asValue) {
  if (!c) return;
  if (asValue) Channel_StoreValue(c, -1, ValueTypeDouble, &v);
  Channel_StoreCurrent(c, ValueTypeDouble, &v);
}

// The handle's position channels, one vector (mode 1) or three scalars
// (mode 2); 0 when it has neither.
int PositionMode(Element* e) {
  if (Ch(e, 1010)) return 1;
  if (Ch(e, 1030)) return 2;
  return 0;
}

// The separate scalars are 10 apart: index 0, 1 and 2 give 1030, 1040 and 1050. Without position
// channels the result is the origin.
void ReadPosition(Element* e, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  if (PositionMode(e) == 1) Channel_GetCurrentValue(Ch(e, 1010), ValueTypeThree, out);
  else if (PositionMode(e) == 2)
    for (int i = 0; i < 3; ++i) out[i] = Current(e, 1030 + 10 * i);
}

void WorldTranslation(Element* e, double out[3]) {
  Atlas::Matrix4 m;
  Element_GetWorldMatrix(e, &m);
  Atlas::MatrixTranslationPart(m, out[0], out[1], out[2]);
}

// One scene-frame point or vector into the IK frame and back.
void Mirror(double v[3]) { v[2] = -v[2]; }

// Clears the attachment just when it still names this handle. Two handles can point at one
// element, as after a copy, and letting go of one must not wipe out the other's entry.
void Detach(Element* end, IKHandleElement* h, std::int32_t key) {
  if (end && Atlas::ObjectNodeFindAttachment(end, key) == h) Atlas::ObjectNodeSetAttachment(end, nullptr, key);
}

// Whether the element is still in the scene's list: while the whole scene
// goes, the list is emptied first and the ends may be freed already.
bool InScene(const Element* element) {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (e == element) return true;
  return false;
}

void Attach(Element* end, IKHandleElement* h, std::int32_t key) {
  if (end) Atlas::ObjectNodeSetAttachment(end, h, key);
}

struct Row {
  std::int32_t id;
  std::int16_t kind;
  std::int32_t parent;
  double value;
  bool locked;
};

class ChannelTable final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kRows; }
  std::int32_t CreationName(std::int32_t id) const override { return IKHandleChannelNameId(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return IKHandleChannelNameIdB(id); }

 private:
  // The separate position scalars 1030 to 1050 and the folder 1970 have no row here, although
  // IKHandleChannelNameId knows names for them.
  static constexpr std::array<KindChannelRow, 11> kRows = {{
      {1010, 3}, {1120, 4}, {1130, 5}, {1140, 6}, {1200, 7}, {1210, 8}, {1220, 9}, {2000, 10}, {2010, 11}, {2020, 12}, {2030, 13},
  }};
};

const ChannelTable kTable;

class Routines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return IKHandleElementNew(name); }
  void Copy(const Element* source, Element* target) override { IKHandleElementCopy(source, target); }
  void Free(Element* element) override { IKHandleElementFree(element); }
};

struct NameEntry {
  std::int32_t id, name;
};
constexpr NameEntry kNames[] = {{1010, 5},  {1030, 6},  {1040, 7},  {1050, 8},   {1120, 30},  {1130, 29},  {1140, 28}, {1200, 32},
                                {1210, 33}, {1220, 34}, {1970, 132}, {2000, 213}, {2010, 214}, {2020, 215}, {2030, 216}};

// Also cancels a pending restore, since the pose it would have loaded is gone. IKHandleBuildChain
// relies on this after a change of chain size.
void FreeSavedPose(IKHandleElement* h) {
  h->savedPose.reset();
  h->savedPoseCount = 0;
  h->restorePose = 0;
}

}  // namespace

// One settings object serves the whole program. Its weights are copied into a chain when the chain
// is built, so a change reaches existing handles once their chains are rebuilt.
IKSettings& IKHandleSettings() {
  static IKSettings settings;
  return settings;
}

void IKHandleSettingsInit() { IKHandleSettings() = IKSettings(); }

// In seconds; IKHandleRunSolver converts it to ticks for each run.
double& IKSolveTimeLimit() {
  static double seconds = 0.03;
  return seconds;
}

void IKHandleSetTickSource(std::function<std::uint32_t()> source) { TickSource() = std::move(source); }

// The checked downcast that the handle functions here go through: null or an element of another
// kind gives null, and the caller then does nothing or returns a neutral value.
IKHandleElement* IKHandle_Record(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindIKHandle ? static_cast<IKHandleElement*>(element) : nullptr;
}

namespace {
IKHandlePrimitiveMaker gPrimitiveMaker = nullptr;
}  // namespace

void IKHandleSetPrimitiveMaker(IKHandlePrimitiveMaker maker) { gPrimitiveMaker = maker; }

// Builds a complete handle or none: if a step throws, the partly built element is freed and the
// exception passed on. A null name asks for the kind's default name.
Element* IKHandleElementNew(const FWString* name) {
  auto* h = new IKHandleElement;
  Element_InitFull(h, kKindIKHandle);
  try {
    FWDynamicString text;
    if (name) text = *name;
    else Element_DefaultName(kKindIKHandle, text);
    Element_SetName(h, text);
    // Bits 0, 1, 2 and 6 of the joint word from the new elements' defaults;
    // bit 29 places the pre-rotation.
    constexpr std::uint32_t kTaken = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6;
    Element_SetHierarchyFlags(h, Element_HierarchyFlagsWithPreferred(h, kTaken) | 1u << 29);
    Element_SetRotationMode(h, Atlas::kRotateZXY);
    Element_SetDisplayOption(h, 1, true);
    IKHandleDeclareChannels(h);
    Element_DeriveTransformModes(h);
    const std::int32_t kind = IKHandleSettings().defaultSolverKind;
    // A default outside 0 to 2 falls back to solver 0; for example 3 or -1 gives 0.
    h->solverKind = kind >= 0 && kind <= 2 ? kind : 0;
    // Called last, when the name, channels and solver kind are already in place for the maker to
    // read. The handle owns the result and deletes it in IKHandleElementFree.
    if (gPrimitiveMaker) h->primitive = gPrimitiveMaker(h);
  } catch (...) {
    IKHandleElementFree(h);
    throw;
  }
  return h;
}

// The copy points at the same ends as its source, but no attachment is made on them here. If
// copying throws, the destination is freed before the exception goes on, so the caller must not
// touch it again.
void IKHandleElementCopy(const Element* sourceElement, Element* destination) {
  const IKHandleElement* s = IKHandle_Record(const_cast<Element*>(sourceElement));
  IKHandleElement* d = IKHandle_Record(destination);
  if (!s || !d || s == d) return;
  try {
    Element_CopyCommon(s, d);
    d->leaf = s->leaf;
    d->leafId = s->leafId;
    d->root = s->root;
    d->rootId = s->rootId;
    d->solverKind = s->solverKind;
    d->scaleOption = s->scaleOption;
    d->optionWord = s->optionWord;
    // Chain and solver belong to one handle, which deletes them. With both null the copy builds
    // its own at its first solve.
    d->solver = nullptr;  // never shared
    d->chain = nullptr;
  } catch (...) {
    IKHandleElementFree(d);
    throw;
  }
}

// Also the clean-up path of a failed creation or copy, so it has to cope with ends, chain and
// primitive that are still null.
void IKHandleElementFree(Element* element) {
  IKHandleElement* h = IKHandle_Record(element);
  if (!h) return;
  // The ends must not keep naming a handle that is gone.
  if (InScene(h->root)) Detach(h->root, h, kAttachChainRoot);
  if (InScene(h->leaf)) Detach(h->leaf, h, kAttachEndEffector);
  Element_FreeParts(h);
  IKHandleDropChain(h);
  FreeSavedPose(h);
  // The primitive pointer is cleared before the delete runs, so code reached from the primitive's
  // destructor finds null in the handle.
  delete std::exchange(h->primitive, nullptr);
  delete h;
}

ElementKindRoutines& IKHandle_KindRoutines() {
  static Routines routines;
  return routines;
}

// Builds a table of rows first, then one channel for each row, and appends the list to what the
// element already has. The position form follows the preference: mode 2 gives three scalars, and
// other values give one vector.
void IKHandleDeclareChannels(Element* element) {
  IKHandleElement* h = IKHandle_Record(element);
  if (!h) return;
  const AnimationPrefWords& prefs = AnimationPrefs();
  const bool separate = prefs.newPositionMode == 2;
  // The folder has to be the first row: the loop keeps the last folder it made, and rows with a
  // nonzero parent hang under it.
  std::vector<Row> rows = {{1970, ChannelFolder, 0, 0, false}};
  if (separate) {
    for (std::int32_t id : {1030, 1040, 1050}) rows.push_back({id, ChannelScalar, 1970, 0, false});
  } else {
    rows.push_back({1010, ChannelThree, 1970, 0, false});
  }
  for (std::int32_t id : {1120, 1130, 1140}) rows.push_back({id, ChannelScalar, 1970, 0, false});
  // Scale starts at 1, unlike position and rotation, so a new handle is not collapsed to nothing.
  for (std::int32_t id : {1200, 1210, 1220}) rows.push_back({id, ChannelScalar, 1970, 1, false});
  rows.push_back({2000, ChannelScalar, 0, 0, false});
  // The pole vector's three channels are locked and start at (0, 1, 0). IKHandleBuildChain can
  // replace them with a pole taken from the chain.
  rows.push_back({2010, ChannelScalar, 0, 0, true});
  rows.push_back({2020, ChannelScalar, 0, 1, true});
  rows.push_back({2030, ChannelScalar, 0, 0, true});
  ChannelListBuilder list;
  Channel* folder = nullptr;
  for (const Row& row : rows) {
    ChannelDeclaration d;
    d.valueKind = row.kind;
    d.id = row.id;
    d.group = 1;
    d.selection = 1;
    d.nameIndex = std::int16_t(IKHandleChannelNameId(row.id));
    d.element = h;
    d.parent = row.parent ? folder : nullptr;
    if (row.locked) d.flags |= ChannelLockedBit;
    const double zero[3] = {0, 0, 0};
    if (row.kind == ChannelScalar) {
      // Points into the row, which must stay alive until list.Add has run; the rows vector is not
      // changed inside this loop.
      d.defaultValue = &row.value;
      d.unit = 5;
      d.interpolation = prefs.defaultInterpolation;
      d.valueType = ValueTypeDouble;
    } else if (row.kind == ChannelThree) {
      d.defaultValue = zero;
      d.interpolation = prefs.defaultInterpolation;
      d.valueType = ValueTypeThree;
    }
    Channel* c = list.Add(d);
    if (row.kind == ChannelFolder) folder = c;
  }
  Channel* head = ChannelList_Append(Element_GetChannels(h), list.Release(), nullptr);
  Element_SetChannels(h, head);
  Channel_ResetRefCounts(head);
}

std::int32_t IKHandleChannelNameId(std::int32_t id) {
  for (const NameEntry& e : kNames)
    if (e.id == id) return e.name;
  return 0;
}

// Same names as IKHandleChannelNameId, except that the separate position scalars and the folder
// yield 0.
std::int32_t IKHandleChannelNameIdB(std::int32_t id) {
  if (id == 1030 || id == 1040 || id == 1050 || id == 1970) return 0;
  return IKHandleChannelNameId(id);
}

std::int32_t IKHandleChannelAt(std::int32_t row) { return Kind_ChannelAt(kKindIKHandle, row); }
std::int32_t IKHandleChannelCountEnabled(std::span<const std::uint8_t> mask) { return Kind_CountEnabled(kKindIKHandle, mask); }
std::int32_t IKHandleChannelFirstEnabled(std::span<const std::uint8_t> mask) { return Kind_FirstEnabled(kKindIKHandle, mask); }
bool IKHandleChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id) {
  return Kind_IsEnabled(kKindIKHandle, mask, id);
}
void IKHandleChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  Kind_SetEnabled(kKindIKHandle, mask, id, on);
}
const KindChannelTable& IKHandle_ChannelTable() { return kTable; }

Element* IKHandleGetChainRoot(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  return h ? h->root : nullptr;
}

Element* IKHandleGetEndEffector(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  return h ? h->leaf : nullptr;
}

// Lets go of the old end before taking the new one, so the old element must still exist or be
// null. A null element leaves the handle without an end. The chain is dropped because its joints
// were collected from the old ends; the next solve builds another.
void IKHandleSetEndEffectorById(Element* handle, std::int32_t id, Element* element) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return;
  Detach(h->leaf, h, kAttachEndEffector);
  h->leaf = element;
  h->leafId = id;
  Attach(element, h, kAttachEndEffector);
  IKHandleDropChain(h);
}

void IKHandleSetChainRootById(Element* handle, std::int32_t id, Element* element) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return;
  Detach(h->root, h, kAttachChainRoot);
  h->root = element;
  h->rootId = id;
  Attach(element, h, kAttachChainRoot);
  IKHandleDropChain(h);
}

// Replaces the element and keeps the stored id, for callers that have no id to give.
void IKHandleSetEndEffector(Element* handle, Element* element) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (h) IKHandleSetEndEffectorById(h, h->leafId, element);
}

void IKHandleSetChainRoot(Element* handle, Element* element) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (h) IKHandleSetChainRootById(h, h->rootId, element);
}

// An engine already in use is exchanged at once and the chain is kept. Without one the kind is
// just noted, and IKHandleBuildChain creates the engine from it.
void IKHandleSetSolver(Element* handle, std::int32_t kind) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || h->solverKind == kind) return;
  h->solverKind = kind;
  if (h->chain && h->solver) {
    delete h->solver;
    h->solver = IKEngineCreate(kind).release();
  }
}

std::int32_t IKHandleGetSolverKind(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  return h ? h->solverKind : 0;
}

bool IKHandleGetOptionA(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  return h && h->optionA;
}
// Option A makes the handle's position a goal for the solver. With both A and B off, IKHandleSolve
// has nothing to reach and returns false.
void IKHandleSetOptionA(Element* handle, bool on) {
  if (IKHandleElement* h = IKHandle_Record(handle)) h->optionA = on;
}
bool IKHandleGetOptionB(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  return h && h->optionB;
}
// Option B makes the handle's orientation a goal, alone or together with the position.
void IKHandleSetOptionB(Element* handle, bool on) {
  if (IKHandleElement* h = IKHandle_Record(handle)) h->optionB = on;
}
std::uint8_t IKHandleFollowOption(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  return h ? h->solveEnabled : 0;
}
// With 0 here IKHandleSolve returns at once and leaves needsSolve set, so the waiting solve can
// run after it is turned on again.
void IKHandleSetFollowOption(Element* handle, std::uint8_t on) {
  if (IKHandleElement* h = IKHandle_Record(handle)) h->solveEnabled = on;
}
// Makes IKHandleIsActive false until the next successful solve, so the handle is placed from its
// own channels in the meantime.
void IKHandleClearSolvedFlag(Element* handle) {
  if (IKHandleElement* h = IKHandle_Record(handle)) h->solved = 0;
}

// A number of joints, not a distance: both ends count, and a chain that is not built yet gives 0.
std::int32_t IKHandleChainLength(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  return h && h->chain ? h->chain->count : 0;
}

Element* IKHandleChainJointAt(Element* handle, std::int32_t i) {
  IKHandleElement* h = IKHandle_Record(handle);
  const IKJoint* joint = h && h->chain ? h->chain->Joint(i) : nullptr;
  return joint ? joint->element : nullptr;
}

// An active handle rides on its end effector. It needs both ends, a finished solve and the
// following state, and must have neither a parent nor a linked object, since its position is set
// to the end effector's world position.
bool IKHandleIsActive(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  return h && h->leaf && h->root && h->following && h->solved && !Element_GetParent(h) && Element_FlagBit2(h) &&
         !Element_GetLinkedObject(h);
}

// Sets needsSolve from the handle's state rather than flipping it: an active handle already sits
// on its end effector and needs no solve, any other one does. The result tells whether the flag
// was clear before.
bool IKHandleToggleFollow(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return false;
  const bool wasClear = !h->needsSolve;
  h->needsSolve = !IKHandleIsActive(h);
  return wasClear;
}

// Each output may be null and is then skipped. The position is the end effector's world position
// for an active handle and the channels' value otherwise; rotation and scale come from the
// channels in both cases.
void IKHandleGoalPosition(Element* handle, double position[3], double rotation[3], double scale[3]) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return;
  if (position) {
    if (IKHandleIsActive(h)) WorldTranslation(h->leaf, position);
    else ReadPosition(h, position);
  }
  if (rotation)
    for (int i = 0; i < 3; ++i) rotation[i] = Current(h, 1120 + 10 * i);
  if (scale)
    for (int i = 0; i < 3; ++i) scale[i] = Ch(h, 1200 + 10 * i) ? Current(h, 1200 + 10 * i) : 1.0;
}

namespace {

// With key set the value goes through Channel_SetValue; otherwise just the current value changes.
// A handle without position channels is left alone.
void StorePosition(Element* h, const double p[3], bool key) {
  const int mode = PositionMode(h);
  if (mode == 1) {
    if (key) Channel_SetValue(Ch(h, 1010), ValueTypeThree, p, 0);
    else Channel_StoreCurrent(Ch(h, 1010), ValueTypeThree, p);
  } else if (mode == 2) {
    for (int i = 0; i < 3; ++i) {
      if (key) Channel_SetValue(Ch(h, 1030 + 10 * i), ValueTypeDouble, &p[i], 0);
      else Channel_StoreCurrent(Ch(h, 1030 + 10 * i), ValueTypeDouble, &p[i]);
    }
  }
}

}  // namespace

// Places the handle by its local matrix with a zero pivot. For an active handle the given position
// is overruled by the end effector's and also stored as current, so channels and matrix agree. The
// position must be valid even then, as it is copied first.
int IKHandleSnapToTarget(Element* handle, const double position[3], const double rotation[3], const double* scale) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return 0;
  double p[3] = {position[0], position[1], position[2]};
  if (IKHandleIsActive(h)) {
    WorldTranslation(h->leaf, p);
    StorePosition(h, p, false);
  }
  const double pivot[3] = {0, 0, 0};
  Element_SetLocalMatrix(h, p, rotation, scale, pivot);
  return 1;
}

void IKHandleUpdate(Element* handle) {
  if (!IKHandle_Record(handle)) return;
  double p[3], r[3], s[3];
  IKHandleGoalPosition(handle, p, r, s);
  IKHandleSnapToTarget(handle, p, r, s);
}

// The following flag is raised before the update, because IKHandleIsActive reads it to decide
// where the position comes from.
void IKHandleFollowTarget(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return;
  h->following = 1;
  IKHandleUpdate(h);
  // The drag is over: what waited for it deforms with the pose it left.
  if (!h->deformationHeld) return;
  // Cleared before the joints are visited, so each hold that IKHandleWritePose leaves behind is
  // honoured once.
  h->deformationHeld = 0;
  DeformersServices* deformers = Deformers::Get();
  for (int n = 0; deformers && h->chain && n < h->chain->ParameterJoints(); ++n)
    if (Element* e = h->chain->joints[std::size_t(n)]->element) deformers->UpdateDeformedElement(e);
}

void IKHandleWriteTargetPosition(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->leaf) return;
  double p[3];
  WorldTranslation(h->leaf, p);
  StorePosition(h, p, false);
}

void IKHandleKeyTargetPosition(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->leaf) return;
  double p[3];
  WorldTranslation(h->leaf, p);
  StorePosition(h, p, true);
}

// Copies the end effector's place into the channels as following ends. From then on the position
// is read from those channels, so without the copy the handle would jump to their old value.
void IKHandleReleaseTarget(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !IKHandleIsActive(h)) return;
  IKHandleWriteTargetPosition(h);
  h->following = 0;
}

// Frees chain and engine together and asks for a new solve. The saved pose stays, so a rebuilt
// chain of the same size can still load it.
void IKHandleDropChain(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return;
  IKChainDestroy(h->chain);
  h->chain = nullptr;
  h->needsSolve = 1;
  delete h->solver;
  h->solver = nullptr;
}

void IKHandleDropChainsWith(const Element* element) {
  for (Element* e = Element_FirstOfKind(kKindIKHandle); e; e = Element_NextOfKind(e)) {
    IKHandleElement* h = IKHandle_Record(e);
    if (!h || !h->chain) continue;
    for (const auto& joint : h->chain->joints)
      if (joint->element == element) {
        IKHandleDropChain(h);
        // The drop has freed the joint list this loop walks, so the loop must end here.
        break;
      }
  }
}

// Works for an element anywhere in a chain: chains that contain it go first, as their joints hold
// its address, then handles that name it as an end forget pointer and id. The handle being deleted
// itself is skipped.
void IKHandlesElementDeleted(const Element* element) {
  IKHandleDropChainsWith(element);
  for (Element* e = Element_FirstOfKind(kKindIKHandle); e; e = Element_NextOfKind(e)) {
    IKHandleElement* h = IKHandle_Record(e);
    if (!h || e == element) continue;
    if (h->root == element) h->root = nullptr, h->rootId = 0;
    if (h->leaf == element) h->leaf = nullptr, h->leafId = 0;
  }
}

void IKHandleSizeSavedPose(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return;
  if (!h->leaf || !h->root || !h->chain || h->chain->count < 2) {
    FreeSavedPose(h);
    return;
  }
  // One triple of numbers for each joint but the last: a chain of 4 joints saves 3. An array of
  // the right size is kept with its contents; another size is replaced by zeros.
  const int wanted = h->chain->count - 1;
  if (h->savedPose && h->savedPoseCount == wanted) return;
  FreeSavedPose(h);
  h->savedPose.reset(new double[std::size_t(wanted)][3]());
  h->savedPoseCount = wanted;
}

// Does nothing when a chain exists, so changes to the ends must go through IKHandleDropChain
// first. If the root is not above the end effector no chain results, and the handle stays marked
// for solving.
void IKHandleBuildChain(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || h->chain || !h->leaf || !h->root) return;
  h->chain = IKChainBuildFromHandle(h);
  if (!h->chain) return;
  IKChain& chain = *h->chain;
  if (h->polePending) {
    double extent = 0.0;
    // Adds up the distances from the end effector to the root, without the step from the root to
    // its own parent.
    for (Element* e = h->leaf; e && e != h->root; e = Element_GetParent(e)) {
      double a[3], b[3];
      WorldTranslation(e, a);
      if (Element* parent = Element_GetParent(e)) {
        WorldTranslation(parent, b);
        extent += std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
      }
    }
    // The pole is set off by 0.3 of the bones' total, but by at least 1. Two bones of 10 give 20
    // and so 6; bones totalling 2 would give 0.6, which is raised to 1.
    const double c = std::max(0.3 * extent, 1.0);
    double pole[3] = {c * chain.pole[0], c * chain.pole[1], c * chain.pole[2]};
    if (!h->poleRelative) IKChainBaseToWorld(chain, pole);
    double scene[3] = {pole[0], pole[1], pole[2]};
    Mirror(scene);
    // Stored as the locked channels' values without a change notice: the
    // build runs inside the scene's evaluation, which must not start again.
    for (int i = 0; i < 3; ++i) {
      Channel* c = Ch(h, 2010 + 10 * i);
      Channel_StoreValue(c, KeyAll, ValueTypeDouble, &scene[i]);
      Channel_StoreCurrent(c, ValueTypeDouble, &scene[i]);
    }
    std::copy(pole, pole + 3, chain.pole);
    h->polePending = 0;
  }
  // Must come before the test of restorePose: if the saved pose does not fit the new chain it is
  // thrown away and the flag cleared with it, so the current pose is stored instead of loading
  // zeros.
  IKHandleSizeSavedPose(h);
  if (h->restorePose) {
    IKChainLoadSavedPose(chain, h->savedPoseCount, h->savedPose.get());
    h->restorePose = 0;
  } else {
    IKChainStoreSavedPose(chain, h->savedPoseCount, h->savedPose.get());
  }
  // The engine is normally dropped together with the chain, so this creates it again in the kind
  // now chosen.
  if (!h->solver) h->solver = IKEngineCreate(h->solverKind).release();
}

// Reads everything afresh from the scene before each solve, since joints, parents and handle may
// have moved since the chain was built. Base frame and joints come first: the forward pass and the
// length depend on them.
void IKHandleSetupGoal(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->chain || !h->solver) return;
  IKChain& chain = *h->chain;
  IKChainSetBase(chain, h->root);
  RefreshJoints(chain);
  IKChainForwardKinematics(chain, -1);
  chain.length = IKChainLength(chain);
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(h, &world);
  double goal[3];
  Atlas::MatrixTranslationPart(world, goal[0], goal[1], goal[2]);
  Mirror(goal);
  // The goal frame is built in order 1, so the angles are taken in it.
  double angles[3];
  Atlas::MatrixDecompose(world, Atlas::kRotateXYZ, angles[0], angles[1], angles[2]);
  // Mirroring z reverses turns about x and y and keeps those about z. Scene angles of 30, 0 and 90
  // degrees become about -0.524, 0 and 1.571 radians.
  const double orientation[3] = {-angles[0] * kToRadians, -angles[1] * kToRadians, angles[2] * kToRadians};
  // A null pointer tells the engine that this part of the goal is not wanted.
  h->solver->SetGoal(chain, *chain.Last(), h->optionA ? goal : nullptr, h->optionB ? orientation : nullptr);
  double pole[3];
  for (int i = 0; i < 3; ++i) pole[i] = Current(h, 2010 + 10 * i);
  Mirror(pole);
  // The chain's pole is in the base frame. A relative handle stores it that way already, while for
  // the others the channels hold a world vector that has to be converted.
  if (!h->poleRelative) IKChainWorldToBase(chain, pole);
  std::copy(pole, pole + 3, chain.pole);
  chain.twist = Current(h, 2000) * kToRadians;
  h->solver->UpdateLimitFlags(&chain);
}

void IKHandleRunSolver(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->chain || !h->solver) return;
  h->solver->SetTickSource(Ticks);
  // Ticks run at 60 a second and the limit is rounded to the nearest tick. The starting limit of
  // 0.03 s gives 1.8, plus 0.5 is 2.3, so 2 ticks. The engine gets the same clock, so both sides
  // compare like with like.
  h->solver->deadline = Ticks() + std::uint32_t(std::floor(IKSolveTimeLimit() * 60.0 + 0.5));
  h->solver->Solve(h->chain);
}

// Writes the solved joints into their elements' channels, then rebuilds each element's transform
// from those. Axes that the joint's constraint does not free keep their channel values;
// IKJointFromElement locks the same rotation axes in the solver, so the two must be changed
// together.
void IKHandleWritePose(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->chain) return;
  for (int n = 0; n < h->chain->ParameterJoints(); ++n) {
    const IKJoint& joint = *h->chain->joints[std::size_t(n)];
    Element* e = joint.element;
    if (!e) continue;
    double scale[3], angles[3], position[3];
    joint.GetScale(scale);
    joint.GetAngles(angles);
    for (double& a : angles) a *= kToDegrees;
    joint.GetPosition(position);
    JointConstraint limits;
    Element_GetPivotRecord(e, &limits);
    const bool rotates[3] = {JointAxisTest4(&limits), JointAxisTest5(&limits), JointAxisTest6(&limits)};
    const bool moves[3] = {JointAxisTest1(&limits), JointAxisTest2(&limits), JointAxisTest3(&limits)};
    for (int k = 0; k < 3; ++k)
      if (rotates[k]) StoreScalar(Ch(e, 1120 + 10 * k), angles[k], true);
    double current[3];
    // The vector channel is stored whole, so it starts from the present position and just the free
    // axes are replaced.
    Element_GetPosition(e, nullptr, current);
    if (Channel* c = Ch(e, 1010)) {
      for (int k = 0; k < 3; ++k)
        if (moves[k]) current[k] = position[k];
      Channel_StoreValue(c, -1, ValueTypeThree, current);
      Channel_StoreCurrent(c, ValueTypeThree, current);
    } else {
      for (int k = 0; k < 3; ++k)
        if (moves[k]) StoreScalar(Ch(e, 1030 + 10 * k), position[k], true);
    }
    for (int k = 0; k < 3; ++k) StoreScalar(Ch(e, 1200 + 10 * k), scale[k], true);
    double rotation[3], pivot[3], position2[3];
    // Read back from the element rather than taken from the solver, so the transform includes the
    // axes that were not written.
    Element_GetRotation(e, nullptr, rotation);
    Element_GetPivot(e, nullptr, pivot);
    Element_GetPosition(e, nullptr, position2);
    Element_GetScale(e, nullptr, scale);
    Element_DragTransform(e, position2, rotation, scale, pivot);
    // Skins and deformers bound to the joint follow the new pose, during a
    // view drag only when the deformation dialog asks for it.
    if (DeformersServices* deformers = Deformers::Get()) {
      if (!Drag_IsRunning() || deformers->DeformsWhileDragging())
        deformers->UpdateDeformedElement(e);
      else
        h->deformationHeld = 1;
    }
  }
}

// Returns true just when a pose was solved and written. The early exits leave needsSolve set, so a
// handle that lacks an end, a chain or a goal is tried again on the next call.
bool IKHandleSolve(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->leaf || !h->root || !h->needsSolve || !h->solveEnabled) return false;
  IKHandleBuildChain(h);
  if (!h->chain || !h->solver || !(h->optionA || h->optionB)) return false;
  IKHandleSetupGoal(h);
  IKHandleRunSolver(h);
  IKHandleWritePose(h);
  h->needsSolve = 0;
  h->solved = 1;
  return true;
}

// Makes the joints' present pose the saved one. The joints are read from the scene first, as the
// chain may still hold the last solved angles. Without a chain the saved pose is discarded.
void IKHandleCapturePose(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h) return;
  IKHandleSizeSavedPose(h);
  if (!h->chain) return;
  for (auto& joint : h->chain->joints) IKJointRefresh(*joint);
  IKChainSaveAngles(*h->chain);
  IKChainStoreSavedPose(*h->chain, h->savedPoseCount, h->savedPose.get());
}

// Climbs from the element to the first chain end it meets. A root means the element belongs to
// that handle's chain or hangs from it; an end effector means it lies at or below the chain's end,
// and the answer is null. An element that is both counts as an end effector.
Element* IKHandleFindForElement(Element* element) {
  for (Element* e = element; e; e = Element_GetParent(e)) {
    if (Atlas::ObjectNodeFindAttachment(e, kAttachEndEffector)) return nullptr;
    if (void* h = Atlas::ObjectNodeFindAttachment(e, kAttachChainRoot)) return static_cast<IKHandleElement*>(h);
  }
  return nullptr;
}

// Converts in place. The vector is left unchanged if the handle keeps its pole in world space or
// has no chain yet.
void IKHandlePoleToWorld(Element* handle, double v[3]) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->poleRelative || !h->chain) return;
  // The root's parent may have moved since the last solve, so the base frame is taken again before
  // it is used.
  IKChainSetBase(*h->chain, h->root);
  Mirror(v);
  IKChainBaseToWorld(*h->chain, v);
  Mirror(v);
}

void IKHandlePoleToChain(Element* handle, double v[3]) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->poleRelative || !h->chain) return;
  IKChainSetBase(*h->chain, h->root);
  Mirror(v);
  IKChainWorldToBase(*h->chain, v);
  Mirror(v);
}

namespace {

// Every joint but the end effector is placed at its pivot, so that the
// joints' world positions are the points the chain turns about and the bone
// lengths do not change with the pose; the end effector keeps its own origin,
// the point that must reach the goal.  Each pivot shift moves the child's
// offset the other way.
void UsePivotFrames(IKChain& chain) {
  for (int i = 0; i + 1 < chain.count; ++i) {
    IKJoint& joint = *chain.joints[std::size_t(i)];
    IKJoint& child = *chain.joints[std::size_t(i + 1)];
    for (int k = 0; k < 3; ++k) {
      // With a pivot of 5, an offset of 10 and a child offset of 20 along one axis, the joint
      // moves to 15 and the child to 15. The sum stays 30, so the child keeps its place.
      joint.linkOffset[k] += joint.secondPoint[k];
      child.linkOffset[k] -= joint.secondPoint[k];
      joint.secondPoint[k] = 0.0;
    }
  }
}

// The two steps belong together. Reading the elements sets offsets and pivots anew, so the shift
// made by UsePivotFrames is applied once to fresh values and does not build up from solve to
// solve.
void RefreshJoints(IKChain& chain) {
  for (auto& joint : chain.joints) IKJointFromElement(*joint, joint->element);
  UsePivotFrames(chain);
}

}  // namespace

// Collects the elements from the end effector up to the root and makes a joint for each. Returns
// null if the ends are missing, are the same, or the root is not an ancestor of the end effector.
// The caller owns the chain; IKHandleDropChain destroys it.
IKChain* IKChainBuildFromHandle(Element* handle) {
  IKHandleElement* h = IKHandle_Record(handle);
  if (!h || !h->root || !h->leaf || h->root == h->leaf) return nullptr;
  std::vector<Element*> elements;
  for (Element* e = h->leaf; e; e = Element_GetParent(e)) {
    elements.push_back(e);
    if (e == h->root) break;
  }
  if (elements.back() != h->root) return nullptr;
  auto chain = std::make_unique<IKChain>();
  const IKSettings& settings = IKHandleSettings();
  chain->positionWeight = float(settings.positionWeight);
  chain->orientationWeight = float(settings.orientationWeight);
  chain->stiffnessWeight = float(settings.stiffnessWeight);
  chain->dampingWeight = float(settings.dampingWeight);
  chain->twist = 0.0;
  chain->nullSpaceWeight = 1.0;
  IKChainSetBase(*chain, h->root);
  // The elements were gathered from the end upwards, so they are walked backwards to put the root
  // first and the end effector last.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    auto joint = std::make_unique<IKJoint>();
    IKJointFromElement(*joint, *it);
    IKChainAppendJoint(*chain, std::move(joint));
  }
  UsePivotFrames(*chain);
  IKChainForwardKinematics(*chain, -1);
  chain->length = IKChainLength(*chain);
  // The characteristic length that normalises position errors: the bones.
  chain->reach = float(std::max(chain->length, 1e-12));
  IKChainSaveAngles(*chain);
  IKChainInitPole(*chain);
  return chain.release();
}

// Takes the frame of the root's parent, the space in which the first joint moves. A root without a
// parent gets the identity and a scale of 1.
void IKChainSetBase(IKChain& chain, Element* root) {
  Element* parent = root ? Element_GetParent(root) : nullptr;
  chain.baseMatrix.SetIdentity();
  std::fill(chain.baseScale, chain.baseScale + 3, 1.0);
  if (!parent) return;
  Atlas::Matrix4 m;
  Element_GetWorldMatrix(parent, &m);
  IKChainSetBaseMatrix(chain, m, Element_GetRotationMode(root));
  // With bit 3 set the root does not take its parent's scale, so the base scale stays at 1.
  // IKJointFromElement tests the same bit for scale inheritance.
  if (!(Element_GetHierarchyFlags(root) & (1u << 3)))
    std::copy(parent->transform.accumulatedScale, parent->transform.accumulatedScale + 3, chain.baseScale);
}

// Takes over just what changes with the pose: angles, position, scale and pivot. Links, limits and
// flags need IKJointFromElement.
void IKJointRefresh(IKJoint& joint) {
  if (!joint.element) return;
  double position[3], rotation[3], scale[3], second[3];
  Element_GetCurrentTransform(joint.element, position, rotation, scale, second);
  joint.angles[0] = -rotation[0] * kToRadians;
  joint.angles[1] = -rotation[1] * kToRadians;
  joint.angles[2] = rotation[2] * kToRadians;
  // The scene turns an element about its second point shifted by the link
  // offset ('loff'): that is the joint's pivot.
  HierarchyLink link;
  Element_GetBaseFrame(joint.element, &link);
  for (int i = 0; i < 3; ++i) second[i] += link.loff[i];
  Mirror(position);
  Mirror(second);
  std::copy(position, position + 3, joint.position);
  std::copy(second, second + 3, joint.secondPoint);
  std::copy(scale, scale + 3, joint.scale);
}

void IKJointFromElement(IKJoint& joint, Element* e) {
  if (!e) return;
  // Must be set before IKJointRefresh, which reads the element from the joint and returns at once
  // if it is null.
  joint.element = e;
  joint.rotationOrder = std::int16_t(Element_GetRotationMode(e));
  IKJointRefresh(joint);
  HierarchyLink link;
  Element_GetBaseFrame(e, &link);
  // The link's translation is carried by the pivot (IKJointRefresh); its
  // rotation stays.
  Atlas::Matrix4 m, rotation;
  HierarchyLinkMatrix(&link, &m);
  Atlas::MatrixRotationPart(m, rotation);
  joint.SetLinkMatrix(rotation);
  joint.SetPreRotation(link.restMatrix);
  const std::int32_t linkType = Atlas::ObjectNodeLinkMode(e);
  // The offset from the parent's frame: the pivot as the scene places it.
  double pivot[3] = {link.poff[0], link.poff[1], link.poff[2]};
  if (linkType == 1) Element_PivotPosition(Element_GetHierarchyFlags(e), &link, Element_GetParent(e), nullptr, pivot);
  std::copy(pivot, pivot + 3, joint.linkOffset);
  Mirror(joint.linkOffset);
  joint.linkType2 = linkType == 2 ? 1u : 0u;
  // Link types other than 1, 2 and 3 carry no offset from the parent, so whatever was read above
  // is cleared.
  if (linkType != 1 && linkType != 2 && linkType != 3) std::fill(joint.linkOffset, joint.linkOffset + 3, 0.0);
  JointConstraint limits;
  Element_GetPivotRecord(e, &limits);
  joint.goalFlags = 0;
  if (limits.jointFlags & (1u << 15)) joint.goalFlags |= kIKGoalStiffness;
  if (limits.jointFlags & (1u << 16)) joint.goalFlags |= kIKGoalDamping;
  const std::uint32_t flags = Element_GetHierarchyFlags(e);
  // Inheritance needs both bits of a pair clear. With bit 4 alone set, rotation is not inherited
  // while translation and scale still are.
  auto clear = [flags](int a, int b) { return !(flags & (1u << a)) && !(flags & (1u << b)); };
  joint.composeFlags = 0;
  if (clear(2, 5)) joint.composeFlags |= kIKInheritTranslation;
  if (clear(1, 4)) joint.composeFlags |= kIKInheritRotation;
  if (clear(0, 3)) joint.composeFlags |= kIKInheritScale;
  if (!joint.linkMatrix.Equals(Atlas::kIdentityMatrix4)) joint.composeFlags |= kIKLinkMatrixPresent;
  if (!joint.preRotation.Equals(Atlas::kIdentityMatrix4)) joint.composeFlags |= kIKPreRotationPresent;
  if (flags & (1u << 31)) joint.composeFlags |= kIKPreRotationFirst;
  // Axes the joint type locks, and those the write-back would not store.
  joint.lockBits = IKJointTypeLockBits(limits.jointType);
  // Bits 1, 2 and 4 stand for x, y and z. If just the y test passes, 1 and 4 are added to the
  // joint type's own bits, making at least 5.
  if (!JointAxisTest4(&limits)) joint.lockBits |= 1u;
  if (!JointAxisTest5(&limits)) joint.lockBits |= 2u;
  if (!JointAxisTest6(&limits)) joint.lockBits |= 4u;
  joint.limitMask = (limits.jointFlags & (1u << 7)) ? 0x3fu : 0u;
  joint.SetRotationLimits(limits.rmin, limits.rmax);
  // The rest angles change sign like the joint angles in IKJointRefresh, so that the two can be
  // compared.
  joint.restAngles[0] = -limits.rcnt[0] * kToRadians;
  joint.restAngles[1] = -limits.rcnt[1] * kToRadians;
  joint.restAngles[2] = limits.rcnt[2] * kToRadians;
  std::copy(limits.stif, limits.stif + 3, joint.stiffness);
  std::copy(limits.vscs, limits.vscs + 3, joint.viscosity);
  // The goal starts at the element's present world position, mirrored into the IK frame.
  WorldTranslation(e, joint.goalPosition);
  Mirror(joint.goalPosition);
}

namespace {

// The views' drag of the pole vector: the channels hold a world vector
// unless the handle keeps it relative to its chain's base frame.
class PoleOffsets final : public IKHandleOffsetServices {
 public:
  void IKHandle_OffsetToWorld(Element* handle, const double offset[3], double out[3]) override {
    // Copied first because the conversion works in place; for a pole kept in world space the copy
    // is already the answer.
    std::copy(offset, offset + 3, out);
    IKHandlePoleToWorld(handle, out);
  }
  void IKHandle_WorldToOffset(Element* handle, const double world[3], double out[3]) override {
    std::copy(world, world + 3, out);
    IKHandlePoleToChain(handle, out);
  }
};

PoleOffsets& Offsets() {
  static PoleOffsets offsets;
  return offsets;
}

// Edit > Duplicate's view of a handle's ends.
class ChainEnds final : public IKChainEndServices {
 public:
  Element* IKHandle_ChainLower(Element* handle) override { return IKHandleGetEndEffector(handle); }
  Element* IKHandle_ChainUpper(Element* handle) override { return IKHandleGetChainRoot(handle); }
  void IKHandle_SetChainEnds(Element* handle, Element* lower, Element* upper) override {
    // Each setter lets go of the old end and drops the chain, so the pair can be changed one after
    // the other and a single new chain is built at the next solve.
    IKHandleSetChainRoot(handle, upper);
    IKHandleSetEndEffector(handle, lower);
  }
};

ChainEnds& Ends() {
  static ChainEnds ends;
  return ends;
}

}  // namespace

// Hands out addresses of objects that last as long as the program, so nothing here has to be freed
// when IKHandles_Uninstall withdraws them.
void IKHandles_Install() {
  Element_SetKindRoutines(kKindIKHandle, &IKHandle_KindRoutines());
  Kind_SetChannelTable(kKindIKHandle, &IKHandle_ChannelTable());
  IKHandleOffsets::Install(&Offsets());
  IKChainEnds::Install(&Ends());
}

void IKHandles_Uninstall() {
  Element_SetKindRoutines(kKindIKHandle, nullptr);
  Kind_SetChannelTable(kKindIKHandle, nullptr);
  IKHandleOffsets::Install(nullptr);
  IKChainEnds::Install(nullptr);
}

// The end meant here is the root of the chain; the end effector is set through IKHandle_SetTarget.
void ConstraintSceneOwners::IKHandle_SetChainEnd(Element* handle, Element* element) {
  IKHandleSetChainRoot(handle, element);
}

// The target in this interface is the end effector, the element an active handle follows.
void ConstraintSceneOwners::IKHandle_SetTarget(Element* handle, Element* element) {
  IKHandleSetEndEffector(handle, element);
}

void ConstraintSceneOwners::IKHandle_ReleaseTarget(Element* handle) { IKHandleReleaseTarget(handle); }

void ConstraintSceneOwners::IKHandle_FollowTarget(Element* handle) { IKHandleFollowTarget(handle); }
