#pragma once
// The Select menu (138) and its submenus by model (140, one item per model
// file), by state (141), along the hierarchy
// (142), by kind (143), by label (144), by selection set (145, one item
// per set) and by constraint (146, one item per constraint kind):
// the pick filter's kinds, select all, none, inverted, find, and the
// select-by commands.  Shift adds the matches to the selection; Alt selects locked
// elements too in select all.
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuSelect = 138;
constexpr std::int16_t kMenuSelectByModel = 140;
constexpr std::int16_t kMenuSelectByState = 141;
constexpr std::int16_t kMenuSelectHierarchy = 142;
constexpr std::int16_t kMenuSelectByKind = 143;
constexpr std::int16_t kMenuSelectByLabel = 144;
constexpr std::int16_t kMenuSelectionSets = 145;
constexpr std::int16_t kMenuSelectByConstraint = 146;

// Every element that is not locked (every one with `lockedToo`) and that
// the pick filter lets be picked.
void SelectAllElements(bool lockedToo);
void SelectNone();
void SelectInvert();
// Every element of the kind; with `add` the present selection stays.
void SelectKind(std::int32_t kind, bool add);
void SelectVisible(bool add);
// Every element of label 1 to 19.
void SelectByLabel(std::int32_t label, bool add);
void SelectLocked(bool add);
// The full elements following the n-th model file (counted from 1); nothing
// while a tool is active.
void SelectByModel(std::int32_t n, bool add);
// The elements carrying a constraint of kind n (counted from 0); with
// `targets` instead the targets of those constraints of the selected
// elements (nothing when the selection holds none).
void SelectByConstraint(std::int32_t kind, bool add, bool targets);
// Submenu 146 built again from the constraint engine's kinds.
void SelectMenu_BuildConstraintList();
// Submenu 140 built again: one item per model file in list order, or one
// disabled "None".
void SelectMenu_BuildModelList();
// Submenu 145 built again: its first two items, then a separator and one
// item per selection set while sets exist.
void SelectMenu_BuildSetList();
// Asks the new set's name (offering the default) and makes the set of the
// selected elements, undoably; nothing when the question is cancelled.
void NewSetFromSelection();

void SelectMenu_Update(FWUserOp* item);
void SelectMenu_Command(std::int16_t menu, std::int16_t item);
void SelectMenu_Install();
