#pragma once
// A headless program for the framework tests: window system, application,
// windows that record what reaches them, and a presenter that records the
// sentences shown to the user.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/fw_string.h"
#include "base/user_hooks.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"
#include "framework/tests/native_test_window.h"
#include "framework/view.h"
#include "framework/window.h"

// Who handled what, in order: "window:key", "app:down" ...
using CallLog = std::vector<std::string>;

class TestApp : public FWApp {
 public:
  explicit TestApp(CallLog* log) : log_(log) {}
  // Records the paths unless the application's own opening is asked for.
  void OpenFile(const std::string& path) override {
    if (opensFiles)
      FWApp::OpenFile(path);
    else
      opened.push_back(path);
  }
  FWDocument* MakeDocument() override { return makeDocument ? makeDocument() : FWApp::MakeDocument(); }
  bool opensFiles = false;
  std::function<FWDocument*()> makeDocument;
  bool DoKeyDown(FWEvent* e) override { return Log("app:key", e, takesKeys); }
  bool DoMouseDown(FWEvent* e) override { return Log("app:down", e, takesMouse); }
  void WindowClosing(FWWindow*) override { log_->push_back("app:closing"); }

  std::vector<std::string> opened;
  bool takesKeys = true;
  bool takesMouse = true;
  std::function<void(FWEvent*)> onKey;

 private:
  bool Log(const char* what, FWEvent* e, bool answer) {
    log_->push_back(what);
    if (onKey && e->kind == kKeyDownEvent) onKey(e);
    return answer;
  }
  CallLog* log_;
};

class TestDocument : public FWDocument {
 public:
  explicit TestDocument(CallLog* log) : log_(log) {}
  bool DoKeyDown(FWEvent*) override {
    log_->push_back("doc:key");
    return takesKeys;
  }
  void Activate(bool on) override { log_->push_back(on ? "doc:on" : "doc:off"); }
  bool takesKeys = false;

 private:
  CallLog* log_;
};

class TestView : public FWView {
 public:
  bool ShowHelp() override {
    ++helps;
    return true;
  }
  bool DoMouseEnter() override {
    ++enters;
    return false;
  }
  bool DoMouseLeave() override {
    ++leaves;
    return FWView::DoMouseLeave();
  }
  bool DoMouseMoved() override {
    ++moves;
    return false;
  }
  int helps = 0, enters = 0, leaves = 0, moves = 0;
};

// A test window that logs what reaches it.
class TestWindow : public NativeTestWindow {
 public:
  TestWindow(CallLog* log, const std::string& name, FWPixelRect bounds, std::int32_t layer = 0)
      : NativeTestWindow(bounds, layer), log_(log), name_(name) {}

  bool DoKeyDown(FWEvent* e) override { return Record("key", e, takesKeys); }
  bool DoAutoKey(FWEvent* e) override { return Record("auto", e, takesKeys); }
  bool DoKeyUp(FWEvent* e) override { return Record("up", e, takesKeys); }
  bool DoMouseDown(FWEvent* e) override { return Record("down", e, takesMouse); }
  bool DoMouseUp(FWEvent* e) override { return Record("release", e, takesMouse); }
  bool DoContextClick(FWEvent* e) override { return Record("context", e, takesMouse); }
  bool CanClose() override { return canClose; }
  bool ShowHelp() override {
    ++helps;
    return true;
  }
  bool CanBeTarget() override { return canBeTarget; }
  bool Activate(bool on) override {
    log_->push_back(name_ + (on ? ":on" : ":off"));
    return true;
  }
  std::int32_t FindFramePart(FWPoint) override { return framePart; }
  FWView* FindViewAt(FWPoint) override { return view; }

  void Hide();
  void SetParent(FWWindow* w) { SetParentWindow(w); }

  std::vector<FWEvent> events;
  bool takesKeys = true;
  bool takesMouse = true;
  bool canClose = true;
  bool canBeTarget = true;
  std::int32_t framePart = 0;
  int helps = 0;
  FWView* view = nullptr;
  std::function<void(FWEvent*)> onEvent;

 private:
  bool Record(const char* what, FWEvent* e, bool answer);
  CallLog* log_;
  std::string name_;
};

class HeadlessTest : public ::testing::Test {
 public:
  // A program with one window that has the keyboard.
  class WithWindow;

 protected:
  void SetUp() override;
  void TearDown() override;
  // The window system SetUp installs.
  virtual std::unique_ptr<FWHeadlessWindowSystem> MakeWindowSystem() {
    return std::make_unique<FWHeadlessWindowSystem>();
  }

  // Takes messages until one makes an event; kind 0 when none is left.
  FWEvent Pump();
  // Pumps and dispatches until the queue is empty.
  void DispatchAll();
  void Type(std::uint16_t vk, const std::string& text = {});
  FWNativeWindow Native(TestWindow* w) const { return w->GetNativeWindow(); }

  FWHeadlessWindowSystem* ws = nullptr;
  TestApp* app = nullptr;
  CallLog log;
  std::vector<std::string> shown;  // sentences shown to the user
  UserHooks previousHooks;
};

class HeadlessTest::WithWindow : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window = new TestWindow(&log, "w", {100, 50, 500, 350});
    ws->SetFocus(Native(window));
  }
  TestWindow* window = nullptr;
};
