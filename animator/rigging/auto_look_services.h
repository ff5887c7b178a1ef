#pragma once
// Auto-look constraints made from old project files: what the project reader
// asks of the constraint subsystem.
#include "base/service_slot.h"

namespace Atlas {
struct ObjectNode;
}
struct Element;

class AutoLookServices {
 public:
  virtual ~AutoLookServices() = default;
  // A new auto-look constraint of the element: its engine in a new node,
  // merged into the element's constraints by evaluation priority, with its
  // weight folder.  Null when it cannot be made.
  virtual Atlas::ObjectNode* AutoLook_Create(Element* element) = 0;
  // The target with a weight channel of value 1 under the folder, unless it
  // is a target already.
  virtual void AutoLook_AddTarget(Atlas::ObjectNode* constraint, Element* target) = 0;
};

using AutoLook = ServiceSlot<AutoLookServices>;
