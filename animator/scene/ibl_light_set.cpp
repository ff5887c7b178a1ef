/*
 * Keeps one pointer to the chosen selection set, which it does not own, and has the user's choice
 * and the set's removal recorded for undo.
 */
#include "animator/scene/ibl_light_set.h"

#include "animator/scene/selection_set.h"
#include "animator/scene/undo_setting_records.h"

namespace {

SelectionSet*& Slot() {
  static SelectionSet* set = nullptr;
  return set;
}

}  // namespace

SelectionSet* IBLLightSet() { return Slot(); }

void SetIBLLightSet(SelectionSet* set) { Slot() = set; }

SelectionSet* SetIBLLightSetByPosition(std::int32_t n) { return Slot() = SelectionSet_AtIndex(n); }

bool ChooseIBLLightSetByPosition(std::int32_t n) {
  // Position 0 with no set chosen compares null with null and changes nothing.
  if (SelectionSet_AtIndex(n) == Slot()) return false;
  Undo_RecordIBLLightSet();
  SetIBLLightSetByPosition(n);
  return true;
}

std::int32_t IBLLightSetPosition() {
  return Slot() ? Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), Slot()) : 0;
}

void ForgetIBLLightSet(const Atlas::ObjectNode* object, bool recordUndo) {
  if (!object || object != Slot()) return;
  // Recorded while the slot still names the old set.
  if (recordUndo) Undo_RecordIBLLightSet();
  Slot() = nullptr;
}
