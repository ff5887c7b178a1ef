#pragma once
// The layout and path windows made as the start-up makes them, over the
// layout grid's scene fixture (headless window system, scripted pointer,
// real undo ring), with scripted pop-up choices and answers.
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "animator/layout/tests/layout_test_support.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/views/timeline/layout_window.h"
#include "animator/views/timeline/path_window.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/tests/native_test_window.h"

namespace timeline_test {

class Answers : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override {
    ++alerts;
    shown.emplace_back(text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString& text) override;
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
  bool yes = false;
  std::vector<std::string> asked;
  std::vector<std::string> shown;  // the alerts' texts
  int alerts = 0;
};

// The views' drag services as the program has them: the wait before a drag
// compares the mouse in window coordinates.
class WindowWaitDrag : public layout_test::TimeDragDouble {
 public:
  bool FWWaitMouseMoved(FWWindow* window, FWPoint point) override;
};

// A window under the dialogs: painted while a dialog is in front, it looks
// at that dialog (and changes its controls), then presses the key.
class Answerer : public NativeTestWindow {
 public:
  Answerer() : NativeTestWindow({0, 0, 10, 10}) {}
  void Next(std::uint16_t key, std::function<void(FWWindow*)> look = {}) {
    answers_.push_back({key, std::move(look)});
    FWGetWindowSystem().Invalidate(GetNativeWindow());
  }
  void Draw(FWEvent*, FWDrawContext*) override {
    FWWindow* front = FWGetFrontWindow();
    if (answers_.empty() || !front || front == this || front->GetLayer() != 1) return;
    auto [key, look] = std::move(answers_.front());
    answers_.pop_front();
    ++answered;
    if (look) look(front);
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.SetFocus(0);
    ws.InjectKeyDown(key);
    ws.InjectKeyUp(key);
    if (!answers_.empty()) ws.Invalidate(GetNativeWindow());
  }
  int answered = 0;

 private:
  std::deque<std::pair<std::uint16_t, std::function<void(FWWindow*)>>> answers_;
};

struct PopupCall {
  std::int32_t menu, marked;
};

class TimelineTest : public layout_test::LayoutDragTest {
 public:
  // The next choices of the pop-ups, in order; 0 when none is left.
  static std::deque<std::int32_t> choices;
  static std::vector<PopupCall> popups;

 protected:
  TimelineTest();
  ~TimelineTest() override;
  void SetUp() override;
  void TearDown() override;

  TWWindowLayout* Window() { return GetTWWindowLayout(); }
  TWWindowLayoutView* View() { return Window()->View(); }
  LayoutModel* Grid() { return View()->Model(); }
  LayoutViewState& State() { return View()->State(); }
  // The codes posted since the last call, with their objects.
  std::vector<std::pair<std::int32_t, std::intptr_t>> Posted();
  std::vector<std::int32_t> PostedCodes();
  FWEvent Press(FWPoint where, std::uint16_t modifiers = 0, std::int32_t when = 0);
  // The elements of the element rows, in grid order.
  std::vector<Element*> ElementRowsOfWindow();
  // Places the rows of the time pane, as drawing does before a click.
  void PlaceRows();

  Answers answers;
  int resources = 0;
};

}  // namespace timeline_test
