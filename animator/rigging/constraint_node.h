#pragma once
// The constraint nodes of an element (object kind 23): each names its
// engine by two codes and keeps its targets; the engine's own data is the
// engine's to write and read.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/object_list.h"
#include "base/service_slot.h"

struct Element;
namespace Atlas {
class Strm_Stream;
}

constexpr std::uint16_t kObjectConstraint = 23;

class ConstraintChannel;
class ConstraintOptionPanel;
struct ConstraintEvaluationEntry;

// One constraint's engine: made by its kind's inventory for one element and
// owned by the node that holds it.  The neutral answers below serve engines
// that only carry data (file and undo doubles); every kind overrides them.
class ConstraintEngine {
 public:
  virtual ~ConstraintEngine() = default;
  // Stores the result as current channel values of the element (never keys)
  // and brings the element up to date; never called with an empty list.
  virtual void Evaluate(const std::vector<ConstraintEvaluationEntry>& /*targets*/) {}
  virtual const char* GetName() const { return ""; }
  virtual std::int32_t GetTypeCode() const { return 0; }
  virtual std::int32_t GetSubCode() const { return 0; }
  // The kind's channel list, ended by a record of id 0; null for none.
  virtual const ConstraintChannel* GetChannelList() const { return nullptr; }
  virtual bool DrivesChannel(std::int32_t /*channelId*/) const { return false; }
  virtual std::int32_t GetKindId() const { return 0; }
  // Where the engine's nodes stand in a constraint list: highest first.
  virtual std::int32_t GetPriority() const { return 0; }
  virtual bool AcceptsTarget(const Element* /*element*/) const { return false; }
  // The 'priv' body; Read takes exactly `count` bytes.
  virtual void Write(Atlas::Strm_Stream& s) = 0;
  virtual void Read(Atlas::Strm_Stream& s, std::int32_t count) = 0;
  // Copies the settings into another engine of the same kind; the other keeps
  // its element.
  virtual void CopyTo(ConstraintEngine& /*other*/) const {}
  // The kind's controls in the constraint dialog: built, set from the
  // settings, and a control's change taken (a number field's by HitOption,
  // a box's by ToggleOption); each calls `undo` before it stores and answers
  // whether the item was one of its controls.
  virtual void SetupOptions(ConstraintOptionPanel& /*panel*/) {}
  virtual void DrawOptions(ConstraintOptionPanel& /*panel*/) {}
  virtual bool HitOption(ConstraintOptionPanel& /*panel*/, std::int32_t /*item*/,
                         const std::function<void()>& /*undo*/) {
    return false;
  }
  virtual bool ToggleOption(ConstraintOptionPanel& /*panel*/, std::int32_t /*item*/,
                            const std::function<void()>& /*undo*/) {
    return false;
  }

  Element* owner = nullptr;  // the element the engine constrains
};

// A target of a node: the element, or while a file is read the element's
// kind in `readKind` and its 1-based index in its kind in `value` (0 once
// resolved); the weight channel's id, 0 for a constant weight of 1.
struct ConstraintTarget {
  Element* element = nullptr;
  std::int32_t value = 0;
  std::int32_t weightChannel = 0;
  std::int32_t readKind = 0;
};

// A target as the engine sees it: its weight, never below 0.
struct ConstraintEvaluationEntry {
  Element* element = nullptr;
  float weight = 0.0f;
};

// A channel of the owner the constraint drives: locked while `flag` is 0,
// unlocked otherwise (ConstraintTargetsOfElement).
struct ConstraintChannelTarget {
  std::int32_t channelId = 0;
  std::uint8_t flag = 0;
};

struct ConstraintNode : Atlas::ObjectNode {
  std::int32_t typeCode = 0;
  std::int32_t secondCode = 0;
  std::int32_t channelId = 0;          // the folder of the node's weight channels; 0 none
  ConstraintEngine* engine = nullptr;  // owned
  std::vector<ConstraintTarget> targets;
  std::vector<ConstraintEvaluationEntry> evaluation;    // rebuilt when targetsChanged
  std::vector<ConstraintChannelTarget> channelTargets;  // the channels driven, with their earlier lock state
  bool targetsChanged = false;                          // ConstraintNodeNew sets it
  std::int32_t value = 0;
};

// The engines an element can be constrained by.
class ConstraintInventoryServices {
 public:
  virtual ~ConstraintInventoryServices() = default;
  virtual ConstraintEngine* ConstraintInventoryFind(Element* owner, std::int32_t typeCode,
                                                    std::int32_t secondCode) = 0;
};
using ConstraintInventory = ServiceSlot<ConstraintInventoryServices>;

inline ConstraintNode* ConstraintNodeNew() {
  auto* node = new ConstraintNode;
  Atlas::ObjectNodeInit(node, kObjectConstraint, 1);
  Atlas::ObjectNodeNewID(node);
  node->targetsChanged = true;
  return node;
}
// Whole lists are freed by the rigging services (ConstraintListFree).
