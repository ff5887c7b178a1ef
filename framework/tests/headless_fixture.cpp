#include "framework/tests/headless_fixture.h"

#include "base/fw_rect.h"
#include "framework/idle.h"

TestWindow::TestWindow(CallLog* log, const std::string& name, FWPixelRect bounds, std::int32_t layer)
    : FWWindow(layer), log_(log), name_(name) {
  FWWindowSystem& ws = FWGetWindowSystem();
  SetNativeWindow(ws.CreateWindow(ws.MainWindow(), bounds, 0));
  SetClientRect(FWRect(0, 0, bounds.Width(), bounds.Height()));
  SetVisibleFlag(true);
  ws.ShowWindow(GetNativeWindow(), true);
  FWGetApp()->AddWindow(this);
}

TestWindow::~TestWindow() {
  FWNativeWindow n = GetNativeWindow();
  SetNativeWindow(0);
  if (FWHasWindowSystem()) FWGetWindowSystem().DestroyWindow(n);
}

void TestWindow::Hide() {
  SetVisibleFlag(false);
  FWGetWindowSystem().ShowWindow(GetNativeWindow(), false);
  FWGetEventDispatcher()->WindowListChanged();
}

void TestWindow::GetMouse(FWPoint& local) {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWPixelPoint p = ws.MapPoint(0, GetNativeWindow(), ws.CursorPosition());
  local = FWPoint(static_cast<std::int16_t>(p.y - GetOriginV()), static_cast<std::int16_t>(p.x - GetOriginH()));
}

void TestWindow::GlobalToLocal(FWPoint& point) {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWPixelPoint p = ws.MapPoint(ws.MainWindow(), GetNativeWindow(), {point.h, point.v});
  point = FWPoint(static_cast<std::int16_t>(p.y - GetOriginV()), static_cast<std::int16_t>(p.x - GetOriginH()));
}

bool TestWindow::Record(const char* what, FWEvent* e, bool answer) {
  log_->push_back(name_ + ":" + what);
  events.push_back(*e);
  if (onEvent) onEvent(e);
  return answer;
}

void HeadlessTest::SetUp() {
  auto system = std::make_unique<FWHeadlessWindowSystem>();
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
