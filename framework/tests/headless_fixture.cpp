/*
 * Builds and takes down the headless program around each test, and feeds it input through the
 * window system's queue. SetUp installs the window system before it creates the application.
 * TearDown runs the deletions while that system is still installed and removes it last. It also
 * resets the quit state, modal stack and user hooks, which would otherwise outlive the test.
 */
#include "framework/tests/headless_fixture.h"

#include "base/fw_rect.h"
#include "framework/idle.h"

void TestWindow::Hide() {
  SetVisibleFlag(false);
  FWGetWindowSystem().ShowWindow(GetNativeWindow(), false);
  FWGetEventDispatcher()->WindowListChanged();
}

bool TestWindow::Record(const char* what, FWEvent* e, bool answer) {
  log_->push_back(name_ + ":" + what);
  events.push_back(*e);
  if (onEvent) onEvent(e);
  return answer;
}

void HeadlessTest::SetUp() {
  std::unique_ptr<FWHeadlessWindowSystem> system = MakeWindowSystem();
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  app = new TestApp(&log);
  UserHooks hooks;
  hooks.presentFailure = [this](const FWString& sentence) { shown.emplace_back(sentence.CString()); };
  previousHooks = User_SetHooks(hooks);
}

void HeadlessTest::TearDown() {
  FWFlushDeferredDeletes();
  FWDeleteApp();
  FWGetEventManager()->ResetQuit();
  FWGetModalStack() = {};
  User_SetHooks(previousHooks);
  FWSetWindowSystem(nullptr);
}

FWEvent HeadlessTest::Pump() {
  FWEvent e;
  while (ws->QueuedCount() > 0) {
    PumpMessageNonBlocking(&e);
    if (e.kind != kNoEvent) return e;
  }
  // Set here because the loop may not have run at all.
  e.kind = kNoEvent;
  return e;
}

void HeadlessTest::DispatchAll() {
  while (ws->QueuedCount() > 0) {
    FWEvent e;
    PumpMessageNonBlocking(&e);
    FWGetEventDispatcher()->Dispatch(&e);
  }
}

void HeadlessTest::Type(std::uint16_t vk, const std::string& text) {
  ws->InjectKeyDown(vk, text);
  ws->InjectKeyUp(vk);
}
