/*
 * Keeps the state of cursors, progress and messages in one static record and touches the screen
 * only when the running operation calls in. Cursor calls work on the top of a stack. Progress
 * calls work on the last phase of the last status entry, so an entry must be pushed before its
 * phases. Values pass through Refresh, which redraws only when the phase's interval has run out;
 * the shared window is made at the first such redraw and closed with the last entry.
 * Feedback_Install offers the same functions to other code through slots and hooks.
 */
#include "animator/shell/long_operation_feedback.h"

#include <algorithm>
#include <cstdio>

#include "animator/scene/change_queue.h"
#include "animator/shell/app_main.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/cancel_key_services.h"
#include "animator/feedback/progress_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/fw_memory_stream.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/small_settings.h"
#include "base/ticks.h"
#include "base/user_hooks.h"
#include "framework/application.h"
#include "framework/controls/status_bar.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/platform_utilities.h"
#include "framework/shell_hooks.h"
#include "framework/text_dialogs.h"
#include "framework/window.h"

namespace {

// The texts exist before the window does: the first message only makes the record, and a later
// call creates the window.
struct MessageRecord {
  FWStr<255> first;
  FWStr<255> second;
  std::unique_ptr<FWWindow> window;
};

class MessageWindowClass : public FWWindow {
 public:
  MessageWindowClass() : FWWindow(0) {}
};

// The shown member points into a phase owned by the status stack. It must be cleared before that
// phase is destroyed, or a later phase at the same address would pass for the one on display.
struct FeedbackState {
  std::vector<CursorTableEntry> table;
  std::vector<CursorStackEntry> cursors;
  std::int32_t defaultCursor = kCursorArrow;
  std::vector<StatusEntry> status;
  std::unique_ptr<FWStatusDialog> window;
  std::unique_ptr<Process> meter;
  ProgressPhase* shown = nullptr;
  bool directDraw = false;
  std::unique_ptr<MessageRecord> message;
};

FeedbackState& State() {
  static FeedbackState state;
  return state;
}

// The first match wins, so loading an id a second time leaves its first entry in use.
std::int32_t TableIndexOf(std::int32_t id) {
  const auto& table = State().table;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].id == id) return std::int32_t(i);
  return -1;
}

void ShowEntry(const CursorStackEntry& e) {
  // Standard ids count from 1 and the framework's cursors from 0: id 2 sets cursor 1.
  if (e.id >= kCursorArrow && e.id <= kCursorIBeam) {
    FWSetCursor(e.id - 1);
    return;
  }
  const auto& table = State().table;
  if (e.tableIndex < 0 || std::size_t(e.tableIndex) >= table.size()) {
    FWSetCursor(0);
    return;
  }
  const CursorTableEntry& t = table[std::size_t(e.tableIndex)];
  // Frame 1 is frames[0]. A frame outside the list leaves the cursor on screen as it is.
  if (e.frame >= 1 && std::size_t(e.frame) <= t.frames.size()) FWSetCursorHandle(t.frames[std::size_t(e.frame - 1)]);
}

void PushCursor(std::int32_t id, std::int32_t delay, bool show) {
  CursorStackEntry e;
  e.id = id;
  if (id < kCursorArrow || id > kCursorIBeam) {
    const std::int32_t index = TableIndexOf(id);
    // An id never loaded takes the first loaded cursor; with none, the
    // arrow shows.
    e.tableIndex = index >= 0 ? index : 0;
    // With an empty table the entry keeps its default frame count of 1, which Cursor_Animate never
    // advances.
    if (std::size_t(e.tableIndex) < State().table.size()) {
      const CursorTableEntry& t = State().table[std::size_t(e.tableIndex)];
      e.frameCount = std::int32_t(t.frames.size());
      e.interval = t.interval;
    }
  }
  // The delay counts only toward the first frame change; later changes use the entry's own
  // interval.
  e.nextChange = FWTickCount() + std::uint32_t(delay);
  State().cursors.push_back(e);
  if (show) ShowEntry(e);
}

std::uint32_t Now() { return FWTickCount(); }

// The signed difference keeps the test right when the 32-bit tick count wraps. With when = 5 and
// now = 0xFFFFFFFB the difference is -10, so it is not yet due, while a plain now >= when would
// say it was. It holds for times less than 2^31 ticks apart.
bool Due(std::uint32_t when) { return std::int32_t(Now() - when) >= 0; }

// Null when the top entry has no phase, even if an entry below it has one.
ProgressPhase* CurrentPhase() {
  auto& status = State().status;
  if (status.empty() || status.back().phases.empty()) return nullptr;
  return status.back().phases.back().get();
}

void Refresh(std::int32_t value, const std::int32_t* newMaximum) {
  ProgressPhase* phase = CurrentPhase();
  if (!phase) return;
  // The new maximum goes in before the clamp, so the value is held to it: value 80 with a new
  // maximum of 50 becomes 50. The minimum is applied last and wins if the two limits cross.
  if (newMaximum) phase->maximum = *newMaximum;
  value = std::min(value, phase->maximum);
  value = std::max(value, phase->minimum);
  // Stored even when no redraw is due, so that User_AdvanceProgress adds to the true value and the
  // next redraw shows it.
  phase->value = value;
  if (!Due(phase->nextRefresh)) return;
  phase->nextRefresh = Now() + std::uint32_t(phase->interval);
  // A true answer means the meter was just set up with this phase's texts, limits and value. Only
  // a phase already on display needs its changes passed on here.
  if (!User_ShowProgressPhase(phase) && State().meter) {
    if (newMaximum) State().meter->SetMaximum(phase->maximum);
    State().meter->SetProgress(phase->value);
  }
  User_FlushStatusWindow();
}

// The meter leaves the window before it is destroyed, and the application hears of the closing
// while the window still exists.
void CloseStatusWindow() {
  FeedbackState& s = State();
  if (s.window && s.meter) s.window->RemoveProcess(s.meter.get());
  s.meter.reset();
  if (s.window && FWHasApp()) FWGetApp()->WindowClosing(s.window.get());
  s.window.reset();
  s.shown = nullptr;
}

// The message window's two text lines.
FWRect MessageLineRect(int line) {
  FWRect r(5, 5, 490, 20);
  r.Offset(0, 16 * line);
  return r;
}

// The creating flag only picks the font size in a Japanese region: 10 for a draw that comes with
// the new window, 12 afterwards.
void DrawMessageLine(int line, bool creating) {
  MessageRecord* m = State().message.get();
  if (!m || !m->window) return;
  FWDrawContext context(m->window.get());
  if (IsJapaneseRegion()) {
    FWFontSpec font;
    font.family = 0;
    font.size = creating ? 10 : 12;
    context.SetFont(font);
  }
  const FWRect r = MessageLineRect(line);
  // Erased first, so a shorter text does not leave the end of the longer one before it.
  context.EraseRect(&r);
  const FWString& text = line == 0 ? static_cast<const FWString&>(m->first) : m->second;
  context.DrawStringInBox(r, std::string_view(text.CString(), text.Length()));
}

// True only for the call that made the window, which tells the caller that nothing has been drawn
// in it yet. The message record must already exist. After a failure the next message tries again.
bool EnsureMessageWindow() {
  MessageRecord* m = State().message.get();
  if (m->window) return false;
  try {
    auto window = std::make_unique<MessageWindowClass>();
    window->CreateInRect(nullptr, FWRect(100, 100, 500, 165));
    window->Show();
    window->Select();
    // Handed over only once creation, showing and selecting went through; an exception before this
    // destroys the half-made window.
    m->window = std::move(window);
    return true;
  } catch (...) {
    // The record stays without a window.
    return false;
  }
}

// What operations outside the shell reach through the service slots.
class FeedbackSlots final : public BusyCursorServices, public ProgressServices, public CancelKeyServices {
 public:
  // The leading :: picks the free function. Without it the name would find this method, which
  // would call itself without end.
  void User_PushCursorAnimated(std::int16_t id, std::int32_t delay) override { ::User_PushCursorAnimated(id, delay); }
  void AnimateBusyCursor() override { Cursor_Animate(); }
  void User_PopCursor() override { Cursor_Pop(); }
  void User_CheckCancel() override { ::User_CheckCancel(); }
  void User_PushProgressPhase(const char* text, const char* unit, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t interval) override {
    ::User_PushProgressPhase(FWDynamicString(text), FWDynamicString(unit), minimum, maximum, interval);
  }
  void User_PopProgressPhase() override { ::User_PopProgressPhase(); }
  bool User_IsCancelKeyDown() override { return ::User_IsCancelKeyDown(); }
};

}  // namespace

// ---- Cancel ----------------------------------------------------------------

// A quit signal cancels like Escape, so that the Quit command it asks for is
// not held up by a long read or write.
bool User_IsCancelKeyDown() { return FWIsEscapeDown() != 0 || App_QuitSignalPending(); }

void User_CheckCancel() {
  if (User_IsCancelKeyDown()) throw User_KeyCancelX();
}

void CancelLatch::Poll() {
  // Once set, the key is no longer read, so letting go of it between two polls does not lose the
  // cancel.
  if (!set_ && User_IsCancelKeyDown()) set_ = true;
}

// ---- Cursors ---------------------------------------------------------------

void User_LoadCursor(std::int32_t id) {
  CursorTableEntry entry;
  entry.id = id;
  // Frames loaded so far belong to no table entry yet, so a failure must destroy them here before
  // it throws.
  auto load = [&entry](int crsr) {
    const FWCursorHandle h = FWLoadColorCursor(crsr);
    if (!h) {
      for (FWCursorHandle f : entry.frames) FWDestroyIcon(f);
      throw User_CursorX();
    }
    entry.frames.push_back(h);
  };
  // An 'acur' resource lists the frames of an animated cursor. When it is absent or empty, the id
  // itself is loaded as a single still frame and the interval stays 0.
  Handle h = GetResource(Atlas::MakeFourCC("acur"), id);
  if (h && h->size > 0) {
    // The bytes are copied so that the resource is released before the parsing, which can throw.
    std::vector<std::uint8_t> bytes(h->data, h->data + h->size);
    ReleaseResource(h);
    std::vector<int> ids;
    try {
      FWMemoryStream s(FWStream::kReadOnly, FWStream::kBigEndian, bytes.data(), std::uint32_t(bytes.size()));
      // Big-endian layout: a 16-bit frame count, a 16-bit interval, then 32-bit words whose upper
      // half is the cursor id. The word 0x00810000 gives id 129.
      const std::uint16_t count = s.ReadUInt16();
      entry.interval = s.ReadUInt16();
      // Each frame is a word; a count the resource cannot hold ends the read.
      for (std::uint16_t i = 0; i < count; ++i) ids.push_back(std::int16_t(s.ReadUInt32() >> 16));
    } catch (const FWException&) {
      throw User_CursorX();
    }
    // A count of 0 ends here, so an entry in the table has at least one frame.
    if (ids.empty()) throw User_CursorX();
    for (int crsr : ids) load(crsr);
  } else {
    if (h) ReleaseResource(h);
    load(id);
  }
  // Added only when its frames are all loaded; a failed load leaves the table unchanged.
  State().table.push_back(std::move(entry));
}

// Shows the cursor at once, whatever the stack holds. An id that is neither standard nor loaded is
// remembered, but the cursor on screen stays.
void User_SetDefaultCursor(std::int32_t id) {
  State().defaultCursor = id;
  if (id >= kCursorArrow && id <= kCursorIBeam) {
    FWSetCursor(id - 1);
    return;
  }
  const std::int32_t index = TableIndexOf(id);
  if (index >= 0 && !State().table[std::size_t(index)].frames.empty())
    FWSetCursorHandle(State().table[std::size_t(index)].frames.front());
}

void Cursor_Push(std::int32_t id) { PushCursor(id, 0, true); }

void User_PushCursorAnimated(std::int32_t id, std::int32_t delay) { PushCursor(id, delay, false); }

void Cursor_Animate() {
  auto& cursors = State().cursors;
  if (cursors.empty()) return;
  CursorStackEntry& e = cursors.back();
  // A still cursor has a frame count of 1 and is left alone, even though its change time was set.
  if (e.frameCount < 2 || !Due(e.nextChange)) return;
  e.nextChange = Now() + std::uint32_t(e.interval);
  // Frames run from 1 to the count and wrap: 1, 2, 3, 1 for three. The step comes before the
  // drawing, so an entry pushed without showing first appears with frame 2.
  e.frame = e.frame >= e.frameCount ? 1 : e.frame + 1;
  ShowEntry(e);
}

// Shows the entry below at the frame it had reached, or the default cursor when the stack is
// empty. A pop too many just shows the default again.
void Cursor_Pop() {
  auto& cursors = State().cursors;
  if (!cursors.empty()) cursors.pop_back();
  if (!cursors.empty())
    ShowEntry(cursors.back());
  else
    User_SetDefaultCursor(State().defaultCursor);
}

const std::vector<CursorTableEntry>& CursorTable() { return State().table; }
const std::vector<CursorStackEntry>& CursorStack() { return State().cursors; }
std::int32_t DefaultCursorId() { return State().defaultCursor; }

// ---- Status and progress ---------------------------------------------------

void StatusStackPush(const FWString& text, std::int32_t interval) {
  // No window is made here; that waits for the first refresh due on one of the entry's phases.
  StatusEntry e;
  e.text.Set(text.CString());
  e.interval = interval;
  State().status.push_back(std::move(e));
}

void User_PopStatus() {
  FeedbackState& s = State();
  if (!s.status.empty()) s.status.pop_back();
  // The popped entry took its phases with it, so the pointer could dangle. Clearing it also makes
  // the entry below set the meter up again with its own texts and limits.
  s.shown = nullptr;
  if (!s.status.empty())
    User_AdvanceProgress(0);
  else
    CloseStatusWindow();
}

void User_PushProgressPhase(const FWString& text1, const FWString& text2, std::int32_t minimum, std::int32_t maximum,
                            std::int32_t interval) {
  auto& status = State().status;
  if (status.empty()) return;
  auto phase = std::make_unique<ProgressPhase>();
  phase->text1.Set(text1.CString());
  phase->text2.Set(text2.CString());
  phase->minimum = minimum;
  phase->maximum = maximum;
  phase->value = minimum;
  phase->interval = interval;
  // The first refresh is due a full interval from now, so a phase that ends sooner never brings up
  // the window.
  phase->nextRefresh = Now() + std::uint32_t(interval);
  status.back().phases.push_back(std::move(phase));
}

void User_PushProgressPhaseInherit(const FWString& text1, const FWString& text2, std::int32_t minimum,
                                   std::int32_t maximum) {
  auto& status = State().status;
  if (status.empty()) return;
  // Takes the interval given when the top status entry was pushed.
  User_PushProgressPhase(text1, text2, minimum, maximum, status.back().interval);
}

void User_PopProgressPhase() {
  auto& status = State().status;
  if (status.empty()) return;
  auto& phases = status.back().phases;
  if (!phases.empty()) {
    if (State().shown == phases.back().get()) State().shown = nullptr;
    phases.pop_back();
  }
  // A step of 0 keeps the outer phase's value and only gives it the chance to take the meter back.
  // That redraw still waits until the phase's own refresh is due.
  User_AdvanceProgress(0);
}

void Progress_Set(std::int32_t value) { Refresh(value, nullptr); }

void User_AdvanceProgress(std::int32_t step) {
  if (ProgressPhase* phase = CurrentPhase()) Refresh(phase->value + step, nullptr);
}

void User_SetProgressAndMax(std::int32_t value, std::int32_t maximum) { Refresh(value, &maximum); }

void User_FlashProgressPhase(const FWString& text1, const FWString& text2, std::int32_t minimum,
                             std::int32_t maximum, std::int32_t interval) {
  User_PushProgressPhase(text1, text2, minimum, maximum, interval);
  auto& status = State().status;
  if (!status.empty() && !status.back().phases.empty()) {
    if (State().shown == status.back().phases.back().get()) State().shown = nullptr;
    status.back().phases.pop_back();
  }
  User_AdvanceProgress(0);
}

// Three cases: no window yet, so window and meter are made; another phase on display, so the meter
// is started anew; the same phase, so nothing is set up and the answer is false. Refresh relies on
// that false to update the meter itself.
bool User_ShowProgressPhase(ProgressPhase* phase) {
  FeedbackState& s = State();
  if (s.status.empty()) return false;
  const StatusEntry& top = s.status.back();
  if (!s.window) {
    s.window = std::make_unique<FWStatusDialog>(top.text, 0);
    // A quarter of the screen's height below its top, where it was centred
    // across.
    std::int32_t h = 0, v = 0;
    s.window->GetPosition(h, v);
    const FWRect screen = MainScreenBounds();
    s.window->MoveTo(h, screen.top + screen.Height() / 4);
    s.meter = std::make_unique<Process>(s.window.get(), phase->text1.CString(), phase->minimum, phase->maximum,
                                        phase->text2.CString());
    s.meter->SetProgress(phase->value);
    s.window->AddProcess(s.meter.get());
    s.window->Layout(true);
    s.shown = phase;
    s.window->Select();
    return true;
  }
  // Another entry may have come to the top since the window was made. The title is set only when
  // it differs.
  if (std::string_view(s.window->GetTitle().CString()) != std::string_view(top.text.CString()))
    s.window->SetTitle(top.text, true);
  // Checked at each due refresh, so the status window comes back to the front if another has
  // covered it.
  if (FWGetFrontWindow() != s.window.get()) s.window->Select();
  if (s.shown == phase) return false;
  s.shown = phase;
  s.meter->Start(phase->text1.CString(), phase->text2.CString(), phase->minimum, phase->maximum, phase->value);
  s.window->Layout(false);
  return true;
}

void User_FlushStatusWindow() {
  FeedbackState& s = State();
  if (!s.window || !s.window->IsVisible()) return;
  // Draws straight into the window and leaves the event queue untouched.
  if (s.directDraw) {
    FWDrawContext context(s.window.get());
    s.window->Draw(nullptr, &context);
    return;
  }
  // Only paints are dispatched: clicks and keys made during a long
  // operation have no effect.
  for (int guard = 0; guard < 10000; ++guard) {
    FWEvent event;
    PumpMessageNonBlocking(&event);
    // The loop normally ends when the queue is empty; the bound of 10000 ends it even if new
    // events keep arriving.
    if (event.kind == kNoEvent) break;
    if (event.kind == kUpdateEvent) FWGetEventDispatcher()->Dispatch(&event);
  }
}

const std::vector<StatusEntry>& StatusStack() { return State().status; }
FWStatusDialog* StatusWindow() { return State().window.get(); }
Process* StatusMeter() { return State().meter.get(); }

// The former value is saved so that scopes can nest: the end of an inner one leaves direct drawing
// on for the outer one.
StatusDirectDrawScope::StatusDirectDrawScope() : saved_(State().directDraw) {
  State().directDraw = true;
  ChangeQueue_SuspendPush();
}

StatusDirectDrawScope::~StatusDirectDrawScope() {
  ChangeQueue_SuspendPop();
  State().directDraw = saved_;
}

bool StatusDirectDraw() { return State().directDraw; }

// ---- Message window --------------------------------------------------------

void User_ShowMessage(const FWString& text) {
  auto& m = State().message;
  // The first message is only noted. The window comes with a second message or a detail, so an
  // operation with a single message shows none.
  if (!m) {
    m = std::make_unique<MessageRecord>();
    m->first.Set(text.CString());
    return;
  }
  m->first.Set(text.CString());
  const bool created = EnsureMessageWindow();
  DrawMessageLine(0, created);
}

void User_ShowMessageDetail(const FWString& text) {
  auto& m = State().message;
  // A detail needs a first message before it; without one it is dropped.
  if (!m) return;
  m->second.Set(text.CString());
  const bool created = EnsureMessageWindow();
  // A window made by this call is still blank, so the first line, noted earlier, has to be drawn
  // as well.
  if (created) DrawMessageLine(0, true);
  DrawMessageLine(1, created);
}

// The application is told of the closing before the reset frees the window. The texts go too, so
// the next message starts again as a first one.
void User_HideMessage() {
  auto& m = State().message;
  if (!m) return;
  if (m->window) {
    m->window->Hide();
    if (FWHasApp()) FWGetApp()->WindowClosing(m->window.get());
  }
  m.reset();
}

FWWindow* MessageWindow() {
  auto& m = State().message;
  return m ? m->window.get() : nullptr;
}

// ---- Installation ----------------------------------------------------------

void Feedback_Install() {
  // Static because the slots are given its address and use it after this function has returned.
  static FeedbackSlots slots;
  BusyCursor::Install(&slots);
  Progress::Install(&slots);
  CancelKey::Install(&slots);
  // Starts from the hooks already set, so those not assigned below are kept.
  UserHooks hooks = User_Hooks();
  hooks.animateBusyCursor = [] { Cursor_Animate(); };
  hooks.setProgress = [](std::int32_t value) { Progress_Set(value); };
  // Only ever sets the flag; a caller's earlier cancel is not cleared when the key is up.
  hooks.pollCancelKey = [](std::uint8_t& cancelled) {
    if (User_IsCancelKeyDown()) cancelled = 1;
  };
  // Failures and questions from the libraries below take the program's own
  // alerts, which answer at once when there is no display.
  hooks.presentFailure = [](const FWString& sentence) {
    if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      try {
        feedback->ShowAlert(kAlertStop, sentence);
        return;
      } catch (...) {
        // Reports run from handlers that already caught: an alert that
        // cannot be shown must not throw again, nor lose the sentence.
      }
    }
    std::fprintf(stderr, "%s\n", sentence.CString());
  };
  hooks.askDecision = [](const FWString& question) {
    UserFeedbackServices* feedback = UserFeedback::Get();
    // With no feedback service there is nobody to ask, and the answer is yes.
    return feedback ? feedback->AskYesNo(question) : true;
  };
  User_SetHooks(hooks);
  ShellHooks shell;
  shell.pushCursor = [](std::int16_t id) { Cursor_Push(id); };
  shell.popCursor = [] { Cursor_Pop(); };
  User_SetShellHooks(shell);
}

void Feedback_Reset() {
  FeedbackState& s = State();
  // Comes before the stack is cleared, since it drops the pointer to the phase on display.
  CloseStatusWindow();
  s.status.clear();
  s.cursors.clear();
  // The table holds bare handles, so clearing it alone would not free the cursors.
  for (CursorTableEntry& e : s.table)
    for (FWCursorHandle f : e.frames) FWDestroyIcon(f);
  s.table.clear();
  s.defaultCursor = kCursorArrow;
  s.directDraw = false;
  User_HideMessage();
}
