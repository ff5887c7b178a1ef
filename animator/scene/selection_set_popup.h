#pragma once
// The popup of the dialogs that let the user pick one selection set: entry 0
// is "none", then every set of the list in list order, so an entry's index is
// the set's 1-based position in the list.
#include <cstdint>

class FWOpMenu;
class Popup;
struct SelectionSet;

// Fills the popup and selects the chosen set's entry (0 for none, or for a
// set no longer in the list). Out of memory, the popup keeps the menu it had
// and only the selection moves.
void SelectionSetPopupFill(Popup* popup, const SelectionSet* chosen);
// One entry per set of the list by name, commands from firstCommand on; may
// throw std::bad_alloc.
void SelectionSetPopup_AppendSets(FWOpMenu* menu, std::int32_t firstCommand);
