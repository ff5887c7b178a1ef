#pragma once
// A pop-up offering "none" and the scene's selection sets, in list order.
#include <cstdint>

class FWWindow;
struct SelectionSet;

// Fills the window's pop-up and selects `current` (the first entry for
// null); answers the pop-up's value, 0 when the menu could not be made.
std::int32_t SelectionSetPopupFill(FWWindow* window, std::int32_t item, const SelectionSet* current);
