#pragma once
// The constraint nodes of an element (object kind 23): each names its
// engine by two codes and keeps its targets; the engine's own data is the
// engine's to write and read.
#include <cstdint>
#include <vector>

#include "base/object_list.h"
#include "base/service_slot.h"

struct Element;
namespace Atlas {
class Strm_Stream;
}

constexpr std::uint16_t kObjectConstraint = 23;

class ConstraintEngine {
 public:
  virtual ~ConstraintEngine() = default;
  virtual void WriteData(Atlas::Strm_Stream& s) = 0;
  // Reads exactly `count` bytes.
  virtual void ReadData(Atlas::Strm_Stream& s, std::int32_t count) = 0;
  // Where the engine's nodes stand in a constraint list: highest first.
  virtual std::int32_t GetDefaultModeB() const { return 0; }

  Element* owner = nullptr;  // the element the engine constrains
};

struct ConstraintTarget {
  Element* element = nullptr;
  std::int32_t value = 0;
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
  std::int32_t channelId = 0;          // the constraint's own channel of the owner; 0 none
  ConstraintEngine* engine = nullptr;  // owned by the inventory
  std::vector<ConstraintTarget> targets;
  std::vector<ConstraintChannelTarget> channelTargets;
  bool targetsChanged = false;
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
  return node;
}
// Whole lists are freed by the rigging services (ConstraintListFree).
