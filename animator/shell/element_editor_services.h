#pragma once
// The element editors the program's dispatcher opens after a double click
// on a selected element; installed with the element dialogs.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class ElementEditorServices {
 public:
  virtual ~ElementEditorServices() = default;
  // Opens (or fronts) the editor of the element's kind, or the quick
  // editor the keys held choose; the request word is the event's modifier
  // state.  True when an editor opened.
  virtual bool Element_OpenEditor(Element* element, std::uint32_t request) = 0;
};

using ElementEditors = ServiceSlot<ElementEditorServices>;
