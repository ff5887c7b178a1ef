/*
 * Ties checkboxes, switches, popups and number fields of an option panel to the settings they
 * show. The component boxes are inverted: a set option bit means an unchecked box. The caller
 * keeps the control ids from the add step and passes them back with the item that was hit. A
 * handler returns true once the item is its own, even if nothing changed, so the caller can stop
 * looking.
 */
#include "animator/rigging/constraint_option_panel.h"

void ConstraintOptionBoxesAdd(ConstraintOptionPanel& panel, std::span<const ConstraintOptionBox> boxes,
                              std::uint32_t options, std::int32_t* ids) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const ConstraintOptionBox& b = boxes[i];
    // With options 5 (binary 101), bit 0 gives an unchecked box and bit 1 a checked one. `ids`
    // needs room for one id per box, in table order.
    ids[i] = panel.AddCheckBox(PanelRect(b.top, b.left, b.bottom, b.right), b.title, !(options >> b.bit & 1u));
  }
}

void ConstraintOptionBoxesDraw(ConstraintOptionPanel& panel, std::span<const ConstraintOptionBox> boxes,
                               std::uint32_t options, const std::int32_t* ids) {
  for (std::size_t i = 0; i < boxes.size(); ++i) panel.SetChecked(ids[i], !(options >> boxes[i].bit & 1u));
}

bool ConstraintOptionBoxesToggle(ConstraintOptionPanel& panel, std::span<const ConstraintOptionBox> boxes,
                                 std::uint32_t& options, const std::int32_t* ids, std::int32_t item,
                                 const ConstraintOptionUndo& undo) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (ids[i] != item) continue;
    const std::uint32_t bit = 1u << boxes[i].bit;
    const bool checked = panel.Checked(item);
    // Box and bit already agree, so no undo step is made.
    if (checked == !(options & bit)) return true;
    if (undo) undo();
    // With options 5 and bit 2, checking the box leaves 1.
    options = checked ? options & ~bit : options | bit;
    return true;
  }
  return false;
}

bool ConstraintOptionFlagToggle(ConstraintOptionPanel& panel, std::int32_t id, bool& flag, std::int32_t item,
                                const ConstraintOptionUndo& undo) {
  // Id 0 stands for no control and matches nothing, not even item 0.
  if (id == 0 || id != item) return false;
  const bool checked = panel.Checked(item);
  if (checked != flag) {
    if (undo) undo();
    flag = checked;
  }
  return true;
}

bool ConstraintOptionPopupToggle(ConstraintOptionPanel& panel, std::int32_t id, std::int32_t& entry, std::int32_t item,
                                 const ConstraintOptionUndo& undo) {
  if (id == 0 || id != item) return false;
  const std::int32_t chosen = panel.PopupValue(item);
  // A negative popup value is no choice and keeps the stored entry.
  if (chosen >= 0 && chosen != entry) {
    if (undo) undo();
    entry = chosen;
  }
  return true;
}

bool ConstraintOptionNumberHit(ConstraintOptionPanel& panel, std::int32_t id, double& value, std::int32_t item,
                               const ConstraintOptionUndo& undo, bool notNegative) {
  if (id == 0 || id != item) return false;
  double read = value;
  // A negative number read as 0 may leave the value as it was: no step.
  if (panel.TakeNumber(item, read, notNegative) && read != value) {
    if (undo) undo();
    value = read;
  }
  return true;
}
