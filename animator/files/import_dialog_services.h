#pragma once
// The modal question an interactive object file import asks: which element
// the imported objects hang under.
#include "base/service_slot.h"

struct Element;

class ImportDialogServices {
 public:
  virtual ~ImportDialogServices() = default;
  // Asked with the object file's element, whose own elements are offered.
  // False when the user cancelled; otherwise `parent` is the chosen element
  // or null for none.
  virtual bool AskSelectParent(Element* objectFile, Element*& parent) = 0;
};

using ImportDialogs = ServiceSlot<ImportDialogServices>;
