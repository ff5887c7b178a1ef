#pragma once
// Cut, Copy, Paste and Clear of the Edit menu, each offered in a fixed order
// to the floating windows' text fields, the layout window, the path window
// (its key points), the scene (Clear with a 3-D view or the layout window in
// front deletes the selected elements; with a 3-D view in front Copy, Cut
// and Paste take elements, element_clipboard.h), the pastes onto the
// selection (selection_paste_services.h), the element dialog in front
// (element_dialog_edit.h), the document window's text field and the front
// window's; the first that can take it gets it and its text names what will
// happen.  Undo goes to the layout window's text field while one is edited,
// else to the scene.
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kEditItemCut = 3;
constexpr std::int16_t kEditItemCopy = 4;
constexpr std::int16_t kEditItemPaste = 5;
constexpr std::int16_t kEditItemClear = 6;
// With a 3-D view or the layout window in front and an element to copy
// selected (selection_duplicate.h).
constexpr std::int16_t kEditItemDuplicate = 8;

// True when the item is one of these (and was updated or run).
bool EditCommands_Update(FWUserOp* item);
bool EditCommands_Run(std::int16_t item);
// Undoes the scene's last step; the layout's in-place field shows the value
// it stands over anew.
void UndoSceneStep();
