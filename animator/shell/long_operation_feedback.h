#pragma once
// Feedback of long operations, driven by the operation itself between steps
// of its work (nothing runs on a timer): the cancel key, a stack of busy
// cursors that animate only once an operation lasts, a stack of status
// entries whose progress phases drive one shared status window, and a small
// two-line message window.  UI thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/env_exception.h"
#include "base/fw_string.h"
#include "framework/window_system.h"

class FWStatusDialog;
class FWWindow;
class Process;

class User_CursorX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "User_CursorX"; }
};

// Standard cursor ids: the framework's arrow, wait and I-beam.
constexpr std::int32_t kCursorArrow = 1;
constexpr std::int32_t kCursorWait = 2;
constexpr std::int32_t kCursorIBeam = 3;

struct CursorTableEntry {
  std::int32_t id = 0;
  std::vector<FWCursorHandle> frames;
  std::int32_t interval = 0;  // ticks between frames; 0 for a still cursor
};

struct CursorStackEntry {
  std::int32_t id = 0;
  std::int32_t tableIndex = 0;
  std::int32_t frameCount = 1;
  std::int32_t frame = 1;  // 1-based
  std::int32_t interval = 0;
  std::uint32_t nextChange = 0;
};

struct ProgressPhase {
  FWStr<255> text1;
  FWStr<255> text2;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t value = 0;
  std::int32_t interval = 0;
  std::uint32_t nextRefresh = 0;
};

struct StatusEntry {
  StatusEntry() = default;
  StatusEntry(StatusEntry&&) noexcept = default;
  StatusEntry& operator=(StatusEntry&&) noexcept = default;
  FWStr<255> text;
  std::int32_t interval = 0;
  // Stable addresses: the status window remembers the phase it shows.
  std::vector<std::unique_ptr<ProgressPhase>> phases;
};

// Once set by a held cancel key, stays set.
class CancelLatch {
 public:
  void Poll();
  bool IsSet() const { return set_; }

 private:
  bool set_ = false;
};

bool User_IsCancelKeyDown();
// Throws User_KeyCancelX while the cancel key is held.
void User_CheckCancel();

// Cursors.  Ids 1-3 are the standard cursors; others are loaded first.
void User_LoadCursor(std::int32_t id);  // throws User_CursorX
void User_SetDefaultCursor(std::int32_t id);
// Pushed and shown at once (installed as the framework's cursor hooks).
void Cursor_Push(std::int32_t id);
// Pushed without showing it: the previous cursor stays until the first
// frame change, after `delay` ticks.
void User_PushCursorAnimated(std::int32_t id, std::int32_t delay);
void Cursor_Animate();
void Cursor_Pop();
const std::vector<CursorTableEntry>& CursorTable();
const std::vector<CursorStackEntry>& CursorStack();
std::int32_t DefaultCursorId();

// Status and progress.
void StatusStackPush(const FWString& text, std::int32_t interval);
void User_PopStatus();
void User_PushProgressPhase(const FWString& text1, const FWString& text2, std::int32_t minimum, std::int32_t maximum,
                            std::int32_t interval);
void User_PushProgressPhaseInherit(const FWString& text1, const FWString& text2, std::int32_t minimum,
                                   std::int32_t maximum);
void User_PopProgressPhase();
void Progress_Set(std::int32_t value);
void User_AdvanceProgress(std::int32_t step);
void User_SetProgressAndMax(std::int32_t value, std::int32_t maximum);
void User_FlashProgressPhase(const FWString& text1, const FWString& text2, std::int32_t minimum,
                             std::int32_t maximum, std::int32_t interval);
// True when the status window was made or its meter re-initialised.
bool User_ShowProgressPhase(ProgressPhase* phase);
void User_FlushStatusWindow();
const std::vector<StatusEntry>& StatusStack();
FWStatusDialog* StatusWindow();
Process* StatusMeter();

// While it lives, the status window draws itself at once, without the
// event queue, and the change queue holds its messages.
class StatusDirectDrawScope {
 public:
  StatusDirectDrawScope();
  ~StatusDirectDrawScope();
  StatusDirectDrawScope(const StatusDirectDrawScope&) = delete;
  StatusDirectDrawScope& operator=(const StatusDirectDrawScope&) = delete;

 private:
  bool saved_;
};
bool StatusDirectDraw();

// The two-line message window.
void User_ShowMessage(const FWString& text);
void User_ShowMessageDetail(const FWString& text);
void User_HideMessage();
FWWindow* MessageWindow();

// Scopes.
class StatusScope {
 public:
  StatusScope(const FWString& text, std::int32_t interval) { StatusStackPush(text, interval); }
  ~StatusScope() { User_PopStatus(); }
  StatusScope(const StatusScope&) = delete;
  StatusScope& operator=(const StatusScope&) = delete;
};

// Installs these operations as the program's: the service slots of long
// operations, the base library's hooks and the framework's cursor hooks.
void Feedback_Install();
// Forgets every stack, window and loaded cursor (tests and shut-down).
void Feedback_Reset();
