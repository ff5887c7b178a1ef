#pragma once
// The selection as the picking code uses it.  The program's start-up
// installs the scene's own selection (Selection_Service, selection.h); tests
// install a double, and with nothing installed nothing is selected.
#include <cstdint>
#include <vector>

#include "base/service_slot.h"

struct Element;

class SelectionServices {
 public:
  virtual ~SelectionServices() = default;
  // The selected elements in selection order.
  virtual std::vector<Element*> Selection_Elements() = 0;
  // The element the manipulator of a window kind acts on, or null.
  virtual Element* Selection_ManipulatedElement(std::int32_t windowKind) = 0;
  // 1: picks toggle elements instead of adding them.
  virtual std::int32_t Selection_Mode() = 0;
  virtual void Selection_Add(Element* element) = 0;
  virtual void Selection_Toggle(Element* element) = 0;
  virtual void Selection_Empty() = 0;
};

using Selection = ServiceSlot<SelectionServices>;
