#pragma once
// What the framework's alerts ask of the program's shell: the cursor stack
// around a modal run and the chosen item of a radio group.  Each is a hook
// with a working default; the animation program's shell installs its own.
#include <cstdint>
#include <functional>

class FWWindow;

struct ShellHooks {
  std::function<void(std::int16_t cursorId)> pushCursor;
  std::function<void()> popCursor;
  std::function<void(FWWindow* window, std::int32_t itemId, std::int32_t value)> setGroupValue;
};

// Installs hooks (an empty member keeps the default) and returns those they
// replace.
ShellHooks User_SetShellHooks(ShellHooks hooks);

// Pushes a cursor on the program's cursor stack and shows it: by default
// the colour cursor of that 'crsr' id, else the arrow.
void User_PushCursor(std::int16_t cursorId);
// Pops it and shows the cursor now on top, or the arrow.
void User_PopCursor();
// Sets the chosen item of the radio group with the item id and redraws it
// when the value changed.
void Dialog_SetGroupValue(FWWindow* window, std::int32_t itemId, std::int32_t value);

// The depth of the default cursor stack (for tests).
std::size_t User_CursorDepth();

// Pushes a cursor for a scope.
class UserCursorScope {
 public:
  explicit UserCursorScope(std::int16_t cursorId) { User_PushCursor(cursorId); }
  ~UserCursorScope() { User_PopCursor(); }
  UserCursorScope(const UserCursorScope&) = delete;
  UserCursorScope& operator=(const UserCursorScope&) = delete;
};
