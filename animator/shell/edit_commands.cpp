#include "animator/shell/edit_commands.h"

#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_clipboard.h"
#include "animator/shell/layout_edit_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/selection_delete.h"
#include "animator/shell/selection_duplicate.h"
#include "animator/shell/view_change_services.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/event.h"
#include "framework/op_menu.h"

namespace {

// The floating layers come before the document layer.
constexpr std::int32_t kFloatingLayers[] = {1, 3};
constexpr std::int32_t kDocumentLayer = 0;

enum class EditAction { kCut, kCopy, kPaste, kClear };

bool TextCan(EditAction action, FWWindow* window) {
  if (!window) return false;
  switch (action) {
    case EditAction::kCut: return FWFocusedEditTextCanCut(window);
    case EditAction::kCopy: return FWFocusedEditTextCanCopy(window);
    case EditAction::kPaste: return FWFocusedEditTextCanPaste(window);
    case EditAction::kClear: return FWFocusedEditTextCanClear(window);
  }
  return false;
}

void TextDo(EditAction action, FWWindow* window) {
  switch (action) {
    case EditAction::kCut: FWFocusedEditTextCut(window); break;
    case EditAction::kCopy: FWFocusedEditTextCopy(window); break;
    case EditAction::kPaste: FWFocusedEditTextPaste(window); break;
    case EditAction::kClear: FWFocusedEditTextClear(window); break;
  }
  Element_PostChange(kChangeProject, nullptr, ChangeCode_DefaultMask(kChangeProject));
}

FWWindow* LayoutWindowInFront() {
  LayoutEditServices* layout = LayoutEdit::Get();
  FWWindow* window = layout ? layout->LayoutEdit_Window() : nullptr;
  return window && window == FWFindWindowByLayer(kDocumentLayer) ? window : nullptr;
}

// One step of a chain: whether it takes the action and the doing of it.
struct Target {
  bool (*can)(EditAction);
  void (*run)(EditAction);
};

FWWindow* FloatingTextWindow(EditAction action) {
  for (std::int32_t layer : kFloatingLayers)
    if (FWWindow* window = FWFindWindowByLayer(layer); TextCan(action, window)) return window;
  return nullptr;
}

bool FloatingCan(EditAction action) { return FloatingTextWindow(action) != nullptr; }
void FloatingRun(EditAction action) { TextDo(action, FloatingTextWindow(action)); }

// The layout window's in-place field while the user types in it.
bool LayoutTextCan(EditAction action, FWWindow* window) {
  return window && LayoutEdit::Get()->LayoutEdit_TextInUse() && TextCan(action, window);
}

// The layout window in front: its text field being typed in, else its
// selected values.
bool LayoutCan(EditAction action) {
  FWWindow* window = LayoutWindowInFront();
  if (!window) return false;
  if (LayoutTextCan(action, window)) return true;
  // A selected block takes a copy and a paste.
  return (action == EditAction::kCopy || action == EditAction::kPaste) && LayoutEdit::Get()->LayoutEdit_CanCopyValues();
}
void LayoutRun(EditAction action) {
  FWWindow* window = LayoutWindowInFront();
  if (LayoutTextCan(action, window)) {
    TextDo(action, window);
  } else if (action == EditAction::kPaste) {
    LayoutEdit::Get()->LayoutEdit_PasteValues();
  } else if (LayoutEdit::Get()->LayoutEdit_CopyValues()) {
    Element_PostChange(kChangeProject, nullptr, ChangeCode_DefaultMask(kChangeProject));
  }
}

bool ViewInFront() {
  ViewChangeServices* views = ViewChanges::Get();
  const std::int32_t front = views ? views->Windows_FrontKind() : 0;
  return front >= 1 && front <= 4;
}

bool ViewOrLayoutInFront() { return LayoutWindowInFront() || ViewInFront(); }

// A 3-D view or the layout window in front with elements selected: Clear
// deletes them.  A 3-D view in front: Copy puts the selected elements on
// the clipboard, Cut also deletes them, Paste adds the clipboard's.
bool SceneCan(EditAction action) {
  if (!Project_State().open) return false;
  switch (action) {
    case EditAction::kClear: return Selection_Count() > 0 && ViewOrLayoutInFront();
    case EditAction::kCut:
    case EditAction::kCopy: return ViewInFront() && ElementClipboard_CanCopy();
    case EditAction::kPaste: return ViewInFront() && ElementClipboard_CanPaste();
  }
  return false;
}

bool DuplicateAvailable() {
  if (!Project_State().open || !ViewOrLayoutInFront()) return false;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (SelectionDuplicate_Copies(n->element)) return true;
  return false;
}
void SceneRun(EditAction action) {
  switch (action) {
    case EditAction::kClear: SelectionDelete_Run(); return;
    case EditAction::kCopy: ElementClipboard_Copy(); return;
    case EditAction::kCut: ElementClipboard_Cut(); return;
    case EditAction::kPaste: ElementClipboard_Paste(); return;
  }
}

FWWindow* LastTextWindow(EditAction action) {
  if (FWWindow* window = FWFindWindowByLayer(kDocumentLayer); TextCan(action, window)) return window;
  FWWindow* front = FWGetFrontWindow();
  return TextCan(action, front) ? front : nullptr;
}
bool LastCan(EditAction action) { return LastTextWindow(action) != nullptr; }
void LastRun(EditAction action) { TextDo(action, LastTextWindow(action)); }

constexpr Target kChain[] = {
    {FloatingCan, FloatingRun}, {LayoutCan, LayoutRun}, {SceneCan, SceneRun}, {LastCan, LastRun}};

const Target* FirstTaker(EditAction action) {
  for (const Target& target : kChain)
    if (target.can(action)) return &target;
  return nullptr;
}

bool ActionOf(std::int16_t item, EditAction* action) {
  switch (item) {
    case kEditItemCut: *action = EditAction::kCut; return true;
    case kEditItemCopy: *action = EditAction::kCopy; return true;
    case kEditItemPaste: *action = EditAction::kPaste; return true;
    case kEditItemClear: *action = EditAction::kClear; return true;
    default: return false;
  }
}

LayoutEditServices* LayoutTextUndo() {
  LayoutEditServices* layout = LayoutEdit::Get();
  return layout && LayoutWindowInFront() && layout->LayoutEdit_TextInUse() ? layout : nullptr;
}

bool UndoAvailable() { return Project_State().open && (LayoutTextUndo() || Undo_IsAvailable()); }

void Undo() {
  if (!Project_State().open) return;
  if (LayoutEditServices* layout = LayoutTextUndo())
    layout->LayoutEdit_TextUndo();
  else if (Undo_IsAvailable())
    Undo_PerformStep();
}

std::int16_t ItemOf(const FWUserOp* item) { return std::int16_t(item->command & 0xFFFF); }

}  // namespace

bool EditCommands_Update(FWUserOp* item) {
  const std::int16_t n = ItemOf(item);
  if (n == kEditItemUndo) {
    App_EnableMenuItem(item, UndoAvailable());
    return true;
  }
  if (n == kEditItemDuplicate) {
    App_EnableMenuItem(item, DuplicateAvailable());
    return true;
  }
  EditAction action;
  if (!ActionOf(n, &action)) return false;
  App_EnableMenuItem(item, FirstTaker(action) != nullptr);
  return true;
}

bool EditCommands_Run(std::int16_t item) {
  if (item == kEditItemUndo) {
    // Asked again: the command may come from an item updated before the
    // project closed or its last step was undone.
    Undo();
    return true;
  }
  if (item == kEditItemDuplicate) {
    if (DuplicateAvailable()) SelectionDuplicate_Run();
    return true;
  }
  EditAction action;
  if (!ActionOf(item, &action)) return false;
  if (const Target* target = FirstTaker(action)) target->run(action);
  return true;
}
