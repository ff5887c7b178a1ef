#pragma once
// The small dialogs on the headless window system with the program's
// resource file: a test queues the user's keys, then asks; each key reaches
// whichever dialog is in front when it is read.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"
#include "framework/modal_stack.h"
#include "framework/tests/native_test_window.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "framework/window.h"

// A window under the dialogs that, painted while a dialog is in front,
// clicks that dialog's control with the item id (buttons have no keys).
class DialogClicker : public NativeTestWindow {
 public:
  DialogClicker() : NativeTestWindow({0, 0, 10, 10}) {}
  // What follows the click (keys for the same dialog) is queued after it.
  void ClickNext(std::int32_t id, std::function<void()> then = {}) {
    id_ = id;
    then_ = std::move(then);
    FWGetWindowSystem().Invalidate(GetNativeWindow());
  }
  // Looks at the dialog in front, then answers with the keys of `then`.
  void LookNext(std::function<void(FWWindow*)> look, std::function<void()> then) {
    look_ = std::move(look);
    then_ = std::move(then);
    FWGetWindowSystem().Invalidate(GetNativeWindow());
  }
  void Draw(FWEvent*, FWDrawContext*) override {
    FWWindow* front = FWGetFrontWindow();
    if ((!id_ && !look_) || !front || front == this || front->GetLayer() != 1) return;
    // The actions may set up the next ones: run moved-out copies.
    std::function<void()> then = std::move(then_);
    then_ = {};
    if (look_) {
      std::function<void(FWWindow*)> look = std::move(look_);
      look_ = {};
      look(front);
      if (then) then();
      return;
    }
    FWView* control = front->ViewMngr().FindViewById(id_);
    id_ = 0;
    if (!control) return;
    const FWRect f = control->GetFrame();
    const FWPixelPoint at{(f.left + f.right) / 2 + front->GetOriginH(), (f.top + f.bottom) / 2 + front->GetOriginV()};
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.InjectButtonDown(front->GetNativeWindow(), at);
    ws.InjectButtonUp(front->GetNativeWindow(), at);
    if (then) then();
  }

 private:
  std::int32_t id_ = 0;
  std::function<void()> then_;
  std::function<void(FWWindow*)> look_;
};

// The headless screen and the application the dialogs run on.
struct HeadlessDialogScreen {
  FWHeadlessWindowSystem* Start() {
    auto system = std::make_unique<FWHeadlessWindowSystem>();
    FWHeadlessWindowSystem* ws = system.get();
    FWSetWindowSystem(std::move(system));
    new FWApp;
    return ws;
  }
  void Stop() {
    FWFlushDeferredDeletes();
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    FWSetWindowSystem(nullptr);
  }
};

// The program's resource file and the headless screen around each test,
// over any test base (the scene tests give their own).
template <class Base = ::testing::Test>
class DialogScreenTest : public Base {
 protected:
  static void SetUpTestSuite() {
    Base::SetUpTestSuite();
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  }
  static void TearDownTestSuite() {
    CloseResourceFile(resources_);
    Base::TearDownTestSuite();
  }

  void SetUp() override {
    Base::SetUp();
    ws = screen_.Start();
  }
  void TearDown() override {
    screen_.Stop();
    Base::TearDown();
  }

  void Key(std::uint16_t vk) {
    ws->SetFocus(0);
    ws->InjectKeyDown(vk);
    ws->InjectKeyUp(vk);
  }
  // Typed over the focused field's text (a field selects all when it
  // takes the focus).
  void Type(const std::string& text) {
    ws->SetFocus(0);
    ws->InjectText(text);
  }
  int Beeps() const { return ws->BeepCount(); }

  FWHeadlessWindowSystem* ws = nullptr;

 private:
  HeadlessDialogScreen screen_;
  static inline int resources_ = 0;
};

using SmallDialogTest = DialogScreenTest<>;
