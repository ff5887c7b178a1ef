#pragma once
// The slot through which the program's editor door opens one dialog on an
// element.  Each dialog's owner declares its slot once, by a tag of its own
// (`using LinkEditor = ElementEditorSlot<struct LinkEditorTag>;`), and
// installs its dialog there when the dialog is built; an empty slot opens
// nothing.
#include "base/service_slot.h"

struct Element;

template <class Tag>
class ElementEditor {
 public:
  virtual ~ElementEditor() = default;
  // Opens (or fronts) the dialog on the element; true when it opened.
  virtual bool OpenEditorFor(Element* element) = 0;
};

template <class Tag>
using ElementEditorSlot = ServiceSlot<ElementEditor<Tag>>;

// What the slot opened: false while it is empty.
template <class Tag>
bool OpenInEditorSlot(Element* element) {
  ElementEditor<Tag>* editor = ElementEditorSlot<Tag>::Get();
  return editor && editor->OpenEditorFor(element);
}
