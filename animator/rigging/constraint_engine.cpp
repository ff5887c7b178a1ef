/*
 * Keeps the program's list of constraint kinds, creates engines from a pair of codes, and gives
 * the engines shared arithmetic for weights, evaluation time, channel locks and transform writes.
 * Access by index and by code pair runs over the same list, so the order of registration fixes the
 * indices, the ids and which kind wins a code pair. The time override is shared state as well: the
 * functions for now, step, range and frame number read it until it is cleared. Results are stored
 * as current channel values under masks in which a set bit keeps a component as it was.
 */
#include "animator/rigging/constraint_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "base/bit_fields.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix.h"
#include "base/math/vector3.h"

namespace {

// Built on first use, so registration works however early it runs. The list holds plain pointers
// and owns nothing: an inventory must stay alive for as long as it is listed.
std::vector<ConstraintEngineInventory*>& Registry() {
  static std::vector<ConstraintEngineInventory*> kinds;
  return kinds;
}

ConstraintEngineInventory* KindAt(std::int32_t index) {
  auto& kinds = Registry();
  // The sign is tested before the cast to an unsigned index, where -1 would become a huge number.
  return index >= 0 && index < std::int32_t(kinds.size()) ? kinds[std::size_t(index)] : nullptr;
}

class RegistryServices final : public ConstraintInventoryServices {
 public:
  // The leading :: reaches the free function; without it the name would resolve to this method,
  // which would call itself without end.
  ConstraintEngine* ConstraintInventoryFind(Element* owner, std::int32_t typeCode, std::int32_t secondCode) override {
    return ::ConstraintInventoryFind(owner, typeCode, secondCode);
  }
};

// Two independent parts: useCurrent and time decide what "now" is, while timing, when set,
// replaces the project's range and frame step. Either can be changed without touching the other.
struct TimeOverride {
  bool useCurrent = true;
  double time = 0.0;
  const TimingCurve* timing = nullptr;
};

TimeOverride& Override() {
  static TimeOverride state;
  return state;
}

constexpr std::uint32_t kLockBit = 1u << 1;

}  // namespace

// ---------------------------------------------------------------------------
// Channel lists

std::int32_t ConstraintChannelGroup(std::int32_t id) {
  // 1030-1050 fold to 1010, 1060-1080 to 1020 and 1200-1220 to 1230. Euler angles (1120-1140) and
  // reference point components (1240-1260) share group 1150, so a list naming 1130 also matches
  // 1250. Ids outside the table, such as 1100 and 1110, are groups of their own.
  switch (id) {
    case 1030: case 1040: case 1050: return 1010;
    case 1060: case 1070: case 1080: return 1020;
    case 1120: case 1130: case 1140: case 1240: case 1250: case 1260: return 1150;
    case 1200: case 1210: case 1220: return 1230;
    default: return id;
  }
}

bool ConstraintChannelMatches(const ConstraintChannel& a, std::int32_t elementKind, std::int32_t id) {
  // Kind 0 on either side matches every kind, so matching is not transitive: kind 0 matches kinds
  // 1 and 2, yet those two do not match each other.
  const bool kinds = a.elementKind == 0 || elementKind == 0 || a.elementKind == elementKind;
  return kinds && ConstraintChannelGroup(a.channelId) == ConstraintChannelGroup(id);
}

bool ConstraintChannelsEqual(const ConstraintChannel& a, const ConstraintChannel& b) {
  return ConstraintChannelMatches(a, b.elementKind, b.channelId);
}

bool ConstraintChannelsMatch(const ConstraintChannel* list, std::int32_t elementKind, std::int32_t id) {
  for (; list && list->channelId != 0; ++list)
    if (ConstraintChannelMatches(*list, elementKind, id)) return true;
  return false;
}

bool ConstraintChannelListHas(const ConstraintChannel* list, std::int32_t id) {
  // Passing kind 0 makes the lookup ignore the element kinds in the list.
  return ConstraintChannelsMatch(list, 0, id);
}

bool ConstraintChannelListsOverlap(const ConstraintChannel* a, const ConstraintChannel* b) {
  for (; a && a->channelId != 0; ++a)
    if (ConstraintChannelsMatch(b, a->elementKind, a->channelId)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The registry

void ConstraintInventoryRegister(ConstraintEngineInventory* inventory, std::int32_t priority) {
  if (!inventory) return;
  auto& kinds = Registry();
  kinds.push_back(inventory);
  // The push comes first, so the entry at index 0 gets id 10001 and index i gets 10001 + i.
  // Numbering starts over after ConstraintInventoryClear.
  inventory->SetKindId(10000 + std::int32_t(kinds.size()));
  inventory->SetPriority(priority);
}

void ConstraintInventoryClear() { Registry().clear(); }

std::int32_t ConstraintKindCount() { return std::int32_t(Registry().size()); }

ConstraintEngineInventory* ConstraintKindAt(std::int32_t index) { return KindAt(index); }

std::string ConstraintKindName(std::int32_t index) {
  ConstraintEngineInventory* kind = KindAt(index);
  // The result is a copy, which matters because a kind may rebuild the text behind its own pointer
  // at the next GetName.
  return kind ? kind->GetName() : "";
}

std::int32_t ConstraintKindTypeCode(std::int32_t index) {
  ConstraintEngineInventory* kind = KindAt(index);
  return kind ? kind->GetTypeCode() : 0;
}

std::int32_t ConstraintKindSubCode(std::int32_t index) {
  ConstraintEngineInventory* kind = KindAt(index);
  return kind ? kind->GetSubCode() : 0;
}

const ConstraintChannel* ConstraintKindChannels(std::int32_t index) {
  ConstraintEngineInventory* kind = KindAt(index);
  return kind ? kind->GetChannelList() : nullptr;
}

bool ConstraintKindIsApplicable(std::int32_t index, const Element* element) {
  ConstraintEngineInventory* kind = KindAt(index);
  return kind && kind->IsApplicable(element);
}

bool ConstraintKindIsAttached(std::int32_t index, Element* element) {
  ConstraintEngineInventory* kind = KindAt(index);
  return kind && kind->IsAttached(element);
}

bool ConstraintKindAttach(std::int32_t index, Element* element) {
  ConstraintEngineInventory* kind = KindAt(index);
  return kind && kind->Attach(element);
}

ConstraintEngine* ConstraintInventoryFind(Element* element, std::int32_t typeCode, std::int32_t subCode) {
  // The first kind with both codes ends the search, even when its CreateEngine answers null. The
  // caller receives a raw pointer to the new engine.
  for (ConstraintEngineInventory* kind : Registry())
    if (kind->GetTypeCode() == typeCode && kind->GetSubCode() == subCode) return kind->CreateEngine(element);
  return nullptr;
}

ConstraintEngine* ConstraintEngineClone(Element* element, const ConstraintEngine& engine) {
  // Looking up by the source's own codes is meant to give an engine of the same class, which the
  // type test in the CopyTo methods needs. The new engine belongs to `element`, not to the
  // source's owner.
  ConstraintEngine* made = ConstraintInventoryFind(element, engine.GetTypeCode(), engine.GetSubCode());
  if (made) engine.CopyTo(*made);
  return made;
}

ConstraintInventoryServices& ConstraintRegistryServices() {
  static RegistryServices services;
  return services;
}

// ---------------------------------------------------------------------------
// Weights

double ConstraintWeightSum(const std::vector<ConstraintEvaluationEntry>& list) {
  // Summed in double: several weights at the largest float would overflow a float sum.
  double sum = 0.0;
  for (const ConstraintEvaluationEntry& e : list) sum += e.weight;
  return sum;
}

// The weight test is written as !(weight > 0.0) so that NaN, which fails every comparison, becomes
// 0 together with the negative weights.
void ConstraintWeightedTargetSet(ConstraintEvaluationEntry& entry, Element* target, double weight) {
  entry.element = target;
  // The entries hold floats: a weight past their range (the weight field
  // takes any finite number) stays the largest, so the shares stay numbers.
  entry.weight = !(weight > 0.0) ? 0.0f : float(std::min(weight, double(std::numeric_limits<float>::max())));
}

std::vector<double> ConstraintShares(const std::vector<ConstraintEvaluationEntry>& list) {
  const double sum = ConstraintWeightSum(list);
  // Equal shares are filled in first and stand when the sum is 0, which also avoids dividing by
  // it. Weights 1 and 3 give 0.25 and 0.75; three weights of 0 give a third each.
  std::vector<double> shares(list.size(), list.empty() ? 0.0 : 1.0 / double(list.size()));
  if (sum != 0.0)
    for (std::size_t i = 0; i < list.size(); ++i) shares[i] = list[i].weight / sum;
  return shares;
}

// ---------------------------------------------------------------------------
// The evaluation-time override

void ConstraintTimeOverrideSet(double time) {
  // A timing curve set earlier stays in force, so range and step can come from it while this call
  // moves "now".
  Override().useCurrent = false;
  Override().time = time;
}

// "Now" becomes the stored override time, which this call does not change, so it has to be set
// separately. The curve is kept by pointer and must live until the override is cleared or
// replaced.
void ConstraintTimeOverrideSetFor(const TimingCurve* timing) {
  Override().useCurrent = false;
  Override().timing = timing;
}

void ConstraintTimeOverrideClear() {
  Override().useCurrent = true;
  Override().timing = nullptr;
}

double ConstraintCurrentTime() { return Override().useCurrent ? gProjectTime.currentTime : Override().time; }

double ConstraintFrameDuration() {
  const TimingCurve* timing = Override().timing;
  return timing ? timing->step : Time_FrameDuration();
}

double ConstraintClampTime(double time) {
  const TimingCurve* timing = Override().timing;
  const double start = timing ? timing->startTime : gProjectTime.startTime;
  const double end = timing ? timing->endTime : gProjectTime.endTime;
  // std::clamp needs its lower bound to be no greater than the upper one. A reversed range such as
  // 5 to 2 therefore collapses to 5.
  return std::clamp(time, start, std::max(start, end));
}

std::int32_t ConstraintTimeToFrame(double time) {
  const TimingCurve* timing = Override().timing;
  // A step of 0 or less cannot be divided by, so the project's own conversion is used instead.
  if (!timing || timing->step <= 0.0) return Time_TimeToFrame(time);
  // Rounds to the nearest frame, counting from 1: with start 0 and step 0.5, time 1.0 is frame 3.
  return std::int32_t(std::lround((time - timing->startTime) / timing->step)) + 1;
}

// ---------------------------------------------------------------------------
// Locks

bool ConstraintChannelIsFree(const Channel* channel) { return !channel || (channel->flags & kLockBit) == 0; }

void ConstraintChannelLock(Element* element, Channel* channel) {
  // A channel that is already locked returns here, so attaching a second constraint neither
  // deletes keys nor records undo again.
  if (!channel || !ConstraintChannelIsFree(channel)) return;
  UndoServices* undo = Undo::Get();
  // A single key is left in place; from two keys on they are all deleted. Each undo record in this
  // function is taken before the change it covers, since afterwards the old state would be gone.
  if (Channel_MainKeyCount(channel) > 1) {
    if (undo) undo->Undo_RecordChannel(element, -channel->id);
    Channel_DeleteKeys(channel, KeyAll, 0.0);
  }
  // Samples (motion read from a simulation) would go on overriding the
  // constraint's current values.
  if (Channel_SampleCount(channel) > 0) {
    if (undo) undo->Undo_RecordChannelKeys(element, channel->id);
    CurveBlock* curves[4];
    const int count = Channel_ValueCurves(channel, curves);
    for (int i = 0; i < count; ++i) Curve_FreeFrameTable(curves[i]);
  }
  if (undo) undo->Undo_RecordChannelFlags(element, channel->id);
  channel->flags |= kLockBit;
}

// ---------------------------------------------------------------------------
// Transforms

namespace {

// An element may lack the channel in its present transform mode; the value is then dropped.
void StoreScalar(Channel* head, std::int32_t id, double value) {
  if (Channel* c = Channel_FindById(head, id)) Channel_StoreCurrent(c, ValueTypeDouble, &value);
}

}  // namespace

void ConstraintStoreReference(Element* element, const double point[3], std::uint32_t mask) {
  Channel* head = Element_GetChannels(element);
  double old[3] = {}, roll = 0.0;
  // The old point is read first because vector channel 1100 is stored whole: a component whose
  // mask bit is set has to be written back with its old value.
  Element_GetRotationRoll(element, nullptr, old, &roll);
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = (mask >> (4 + i)) & 1u ? old[i] : point[i];
  if (Channel* vector = Channel_FindById(head, 1100)) {
    Channel_StoreCurrent(vector, ValueTypeThree, v);
    return;
  }
  // Separate channels need no filling in, so masked components are simply not stored. With bit 5
  // set, 1240 and 1260 are written and 1250 is left alone.
  for (int i = 0; i < 3; ++i)
    if (!((mask >> (4 + i)) & 1u)) StoreScalar(head, 1240 + 10 * i, v[i]);
}

std::uint32_t ConstraintRotationMask(std::uint32_t options) {
  // Option bits 0-2 stay in place, bit 6 moves to 3 and bits 3-5 move to 4-6. Options 0x48 (bits 3
  // and 6) become mask 0x18: the reference point's x and the roll are kept.
  return (options & 7u) | ((options >> 6) & 1u) << 3 | ((options >> 3) & 7u) << 4;
}

void ConstraintApplyRotation(Element* element, double a0, double a1, double a2, std::uint32_t mask) {
  if (!element) return;
  Channel* head = Element_GetChannels(element);
  const auto kind = Atlas::ObjectNodeKind(element);
  if (kind != kKindCamera && kind != kKindLight) {
    // Kinds other than cameras and lights hold Euler angles in degrees, while the arguments are in
    // radians.
    const double degrees[3] = {a0 * kConstraintDegrees, a1 * kConstraintDegrees, a2 * kConstraintDegrees};
    ConstraintStoreEulerAngles(element, degrees, mask);
    return;
  }
  double p[3], r[3], roll = 0.0;
  Element_GetPosition(element, nullptr, p);
  Element_GetRotationRoll(element, nullptr, r, &roll);
  // The present distance to the reference point is kept, so the rotation moves that point on a
  // sphere around the element. With all angles 0 it lands at the position plus l along z.
  const double l = std::sqrt((r[0] - p[0]) * (r[0] - p[0]) + (r[1] - p[1]) * (r[1] - p[1]) + (r[2] - p[2]) * (r[2] - p[2]));
  Atlas::Matrix4 m;
  Atlas::MatrixRotateEuler(m, 5, a0, a1, a2);
  double v[3] = {0.0, 0.0, l};
  double x = v[0], y = v[1], z = v[2];
  Atlas::TransformPointInPlace(x, y, z, m);
  // The roll is stored with opposite signs for cameras and lights.
  if (!((mask >> 3) & 1u)) StoreScalar(head, 1110, a2 * (kind == kKindCamera ? kConstraintDegrees : -kConstraintDegrees));
  const double point[3] = {p[0] + x, p[1] + y, p[2] + z};
  ConstraintStoreReference(element, point, mask);
}

void ConstraintStoreEulerAngles(Element* element, const double degrees[3], std::uint32_t mask) {
  Channel* head = Element_GetChannels(element);
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  // A component needs both permissions, a clear mask bit and a joint that turns about the axis;
  // 1120 + 10 * i then picks its channel.
  const bool allowed[3] = {JointAxisTest4(&joint), JointAxisTest5(&joint), JointAxisTest6(&joint)};
  for (int i = 0; i < 3; ++i)
    if (!((mask >> i) & 1u) && allowed[i]) StoreScalar(head, 1120 + 10 * i, degrees[i]);
}

void ConstraintBaseFrameMatrix(const Element* element, Atlas::Matrix4* out) {
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  // For a pure rotation the transpose is the inverse, so this takes the rest rotation out without
  // a general inversion.
  Atlas::MatrixTranspose(link.restMatrix, *out);
}

void ConstraintParentInverseMatrix(const Element* element, Atlas::Matrix4* out) {
  Element* parent = Element_GetParent(element);
  if (!parent) return;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(parent, &world);
  Atlas::Matrix4 inverse;
  // A parent matrix that cannot be inverted also leaves *out as the caller passed it.
  if (Atlas::MatrixInvert(world, inverse)) *out = inverse;
}
