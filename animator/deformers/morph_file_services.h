#pragma once
// What the morph sets ask of the object files (installed by the files
// library) and of the unmatched-target question (installed by the program).
#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct MorphGroupTable;
namespace Atlas {
class FS_Locator;
struct ObjectNode;
}

class MorphFileServices {
 public:
  virtual ~MorphFileServices() = default;
  // Brings an object file of an older version to the current one.
  virtual void ObjectFileUpgrade(const Atlas::FS_Locator& file) = 0;
  // Scans the file's top-level forms into the table: the entry count, 0
  // (and an empty table) when the file cannot be read whole.
  virtual std::int32_t LoadObjectFileGroups(const Atlas::FS_Locator& file, MorphGroupTable* table) = 0;
  // Reads every slot of the targets whose position is above 0, replacing
  // the slots' lists.  Damage raises.
  virtual void ReadObjectFileSlots(const Atlas::FS_Locator& file, Atlas::ObjectNode* firstTarget) = 0;
  // Reads every target of the element's sets again from their files.
  virtual void MorphReloadTargetData(Element* owner) = 0;
};

using MorphFiles = ServiceSlot<MorphFileServices>;

class MorphQuestionServices {
 public:
  virtual ~MorphQuestionServices() = default;
  // Lists the model file's groups that carry flag bit 16; true: discard.
  virtual bool AskUnmatchedTarget(Element* modelFile) = 0;
};

using MorphQuestions = ServiceSlot<MorphQuestionServices>;
