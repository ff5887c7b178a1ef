#pragma once
// The Element menu (153) and its export submenu (154): importing a model,
// exporting the selection as an object file, the element tools, the 3-D
// text tool, recording a sound, locking and unlocking, hiding and showing
// the selected elements, and opening one editor per kind of the selection.
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuElement = 153;

// The locked or shown state of every selected element, in one undo step.
void SetSelectionLocked(bool locked);
void SetSelectionVisible(bool visible);
// The editor of the first selected element of each kind (smoke and forces
// share one).
void OpenSelectionEditors();

void ElementMenu_Update(FWUserOp* item);
void ElementMenu_Command(std::int16_t menu, std::int16_t item);
void ElementMenu_Install();
