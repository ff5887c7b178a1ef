#pragma once
// The constraint kinds: their channel lists, their factories (one inventory
// per kind, registered at start-up in a fixed order), the evaluation-time
// override the look-ahead engines ask for "now", and the transform helpers
// the engines share.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/rigging/constraint_node.h"

struct Channel;
struct TimingCurve;
namespace Atlas {
struct Matrix4;
}

// A channel a kind takes over: element kind 0 is any kind.
class ConstraintChannel {
 public:
  constexpr ConstraintChannel(std::int32_t kind = 0, std::int32_t id = 0) : elementKind(kind), channelId(id) {}
  virtual ~ConstraintChannel() = default;
  std::int32_t elementKind;
  std::int32_t channelId;
};

// The group a channel id belongs to: a component stands for its part.
std::int32_t ConstraintChannelGroup(std::int32_t id);
bool ConstraintChannelMatches(const ConstraintChannel& a, std::int32_t elementKind, std::int32_t id);
bool ConstraintChannelsEqual(const ConstraintChannel& a, const ConstraintChannel& b);
// Lists end at a record of id 0 (null is an empty list).
bool ConstraintChannelsMatch(const ConstraintChannel* list, std::int32_t elementKind, std::int32_t id);
bool ConstraintChannelListHas(const ConstraintChannel* list, std::int32_t id);
bool ConstraintChannelListsOverlap(const ConstraintChannel* a, const ConstraintChannel* b);

// The factory of one kind.
class ConstraintEngineInventory {
 public:
  virtual ~ConstraintEngineInventory() = default;
  virtual const char* GetName() const = 0;
  virtual std::int32_t GetTypeCode() const = 0;
  virtual std::int32_t GetSubCode() const { return 0; }
  virtual const ConstraintChannel* GetChannelList() const = 0;
  virtual bool IsApplicable(const Element* element) const = 0;
  // True when every channel the kind drives on the element is locked already.
  virtual bool IsAttached(Element* element) const = 0;
  // Locks the channels the kind drives; false when the element's transform
  // mode does not allow it.
  virtual bool Attach(Element* element) = 0;
  void SetKindId(std::int32_t id) { kindId_ = id; }
  void SetPriority(std::int32_t priority) { priority_ = priority; }
  std::int32_t KindId() const { return kindId_; }
  std::int32_t Priority() const { return priority_; }
  // Null when the kind's engine is not part of this program.
  virtual ConstraintEngine* CreateEngine(Element* element) = 0;

 private:
  std::int32_t kindId_ = 0;
  std::int32_t priority_ = 0;
};

// An engine of a kind: answers the kind's codes, name, channels, id and
// priority through its inventory.
class ConstraintKindEngine : public ConstraintEngine {
 public:
  ConstraintKindEngine(const ConstraintEngineInventory& kind, Element* element) : kind_(kind) { owner = element; }
  const char* GetName() const override { return kind_.GetName(); }
  std::int32_t GetTypeCode() const override { return kind_.GetTypeCode(); }
  std::int32_t GetSubCode() const override { return kind_.GetSubCode(); }
  const ConstraintChannel* GetChannelList() const override { return kind_.GetChannelList(); }
  std::int32_t GetKindId() const override { return kind_.KindId(); }
  std::int32_t GetPriority() const override { return kind_.Priority(); }

 private:
  const ConstraintEngineInventory& kind_;
};

// The registry; indices count from 0, out of range they answer neutral values.
void ConstraintInventoryRegister(ConstraintEngineInventory* inventory, std::int32_t priority);
// Empties the registry (the inventories stay their owners').
void ConstraintInventoryClear();
std::int32_t ConstraintKindCount();
ConstraintEngineInventory* ConstraintKindAt(std::int32_t index);
std::string ConstraintKindName(std::int32_t index);
std::int32_t ConstraintKindTypeCode(std::int32_t index);
std::int32_t ConstraintKindSubCode(std::int32_t index);
const ConstraintChannel* ConstraintKindChannels(std::int32_t index);
bool ConstraintKindIsApplicable(std::int32_t index, const Element* element);
bool ConstraintKindIsAttached(std::int32_t index, Element* element);
bool ConstraintKindAttach(std::int32_t index, Element* element);
// A new engine of the first kind with both codes; null when none has them.
ConstraintEngine* ConstraintInventoryFind(Element* element, std::int32_t typeCode, std::int32_t subCode);
// A new engine of the engine's kind with its settings; null for an unknown kind.
ConstraintEngine* ConstraintEngineClone(Element* element, const ConstraintEngine& engine);
// The registry as the scene's ConstraintInventory slot answers it.
ConstraintInventoryServices& ConstraintRegistryServices();

// Weights: the sum of an evaluation list, and a weight stored (0 for a
// negative one).
double ConstraintWeightSum(const std::vector<ConstraintEvaluationEntry>& list);
void ConstraintWeightedTargetSet(ConstraintEvaluationEntry& entry, Element* target, double weight);
// The share of each entry by the weights rule: its weight over the sum, or
// equal shares when every weight is 0.
std::vector<double> ConstraintShares(const std::vector<ConstraintEvaluationEntry>& list);

// The evaluation-time override: previews, renders and exports evaluate the
// scene at other times than the current one.
void ConstraintTimeOverrideSet(double time);
void ConstraintTimeOverrideSetFor(const TimingCurve* timing);
void ConstraintTimeOverrideClear();
double ConstraintCurrentTime();
double ConstraintFrameDuration();
double ConstraintClampTime(double time);
std::int32_t ConstraintTimeToFrame(double time);

// Channel locks (bit 1 of the flag word): a missing channel is free.
bool ConstraintChannelIsFree(const Channel* channel);
// Locks the channel, its keys given up for its current value (with undo).
void ConstraintChannelLock(Element* element, Channel* channel);

// Degrees per radian at single precision.
constexpr double kConstraintDegrees = double(57.29578f);

// Writes a rotation result (radians) as current values; a set mask bit
// leaves a component alone: 0-2 the Euler angles, for cameras and lights 3
// the roll and 4-6 the reference point's x, y, z.
void ConstraintApplyRotation(Element* element, double a0, double a1, double a2, std::uint32_t mask);
// The reference point of rotation modes 1 (vector 1100) and 2 (1240-1260)
// as current values, the components whose mask bit (4, 5, 6) is set kept.
void ConstraintStoreReference(Element* element, const double point[3], std::uint32_t mask);
// Euler angles (degrees) as current values of 1120-1140: a set mask bit
// (0-2) or a joint that does not turn about the axis keeps the component.
void ConstraintStoreEulerAngles(Element* element, const double degrees[3], std::uint32_t mask);
// The mask of Aim, Normal and Orient from their option word.
std::uint32_t ConstraintRotationMask(std::uint32_t options);
void ConstraintBaseFrameMatrix(const Element* element, Atlas::Matrix4* out);
// Left as it is for an element without parent.
void ConstraintParentInverseMatrix(const Element* element, Atlas::Matrix4* out);
