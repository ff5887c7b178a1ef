/*
 * Sends cursor and radio group requests to hooks the program installed, or to the defaults here
 * when a hook is empty. The hooks and the default cursor stack are shared by the whole program. A
 * push and its pop should meet the same hooks, or one side's stack is left unbalanced.
 */
#include "framework/shell_hooks.h"

#include <vector>

#include "base/fw_string.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"
#include "framework/view_containers.h"
#include "framework/window.h"

namespace {

ShellHooks& Hooks() {
  static ShellHooks hooks;
  return hooks;
}

struct CursorEntry {
  std::int16_t id;
  FWCursorHandle handle;
};

std::vector<CursorEntry>& CursorStack() {
  static std::vector<CursorEntry> stack;
  return stack;
}

void ShowTop() {
  const std::vector<CursorEntry>& stack = CursorStack();
  if (!stack.empty() && stack.back().handle)
    FWSetCursorHandle(stack.back().handle);
  else
    FWSetCursor(0);
}

void DefaultPush(std::int16_t id) {
  // The entry is pushed even when the cursor did not load, so the matching pop removes this one
  // and not the one below.
  CursorStack().push_back({id, FWLoadColorCursor(id)});
  ShowTop();
}

void DefaultPop() {
  std::vector<CursorEntry>& stack = CursorStack();
  if (stack.empty()) return;
  const FWCursorHandle handle = stack.back().handle;
  stack.pop_back();
  // The cursor below is shown before the popped one is destroyed, so a destroyed cursor is not
  // left on the screen.
  ShowTop();
  if (handle) FWDestroyIcon(handle);
}

void DefaultSetGroupValue(FWWindow* window, std::int32_t itemId, std::int32_t value) {
  // The window is checked before its first use, since it may have closed in the meantime.
  if (!window || !FWIsLiveWindow(window)) return;
  auto* group = dynamic_cast<FWBranchingControl*>(window->ViewMngr().FindViewById(itemId));
  if (!group || group->GetCurrentBranch() == value) return;
  group->SelectBranch(value);
  const FWRect frame = group->GetFrame();
  window->InvalidateRect(&frame);
}

}  // namespace

ShellHooks User_SetShellHooks(ShellHooks hooks) {
  // The old hooks are handed back so the caller can install them again later.
  ShellHooks previous = Hooks();
  Hooks() = std::move(hooks);
  return previous;
}

void User_PushCursor(std::int16_t cursorId) {
  if (Hooks().pushCursor)
    Hooks().pushCursor(cursorId);
  else
    DefaultPush(cursorId);
}

void User_PopCursor() {
  if (Hooks().popCursor)
    Hooks().popCursor();
  else
    DefaultPop();
}

void Dialog_SetGroupValue(FWWindow* window, std::int32_t itemId, std::int32_t value) {
  if (Hooks().setGroupValue)
    Hooks().setGroupValue(window, itemId, value);
  else
    DefaultSetGroupValue(window, itemId, value);
}

std::size_t User_CursorDepth() { return CursorStack().size(); }
