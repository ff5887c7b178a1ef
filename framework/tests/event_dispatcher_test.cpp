/*
 * Drives the event dispatcher with hand-built events and checks who receives them, and in what
 * order. Windows, documents and the application append short entries such as "a:down" to one
 * shared log, which the tests clear just before the call under test so that setup calls don't
 * count. The hover tests use no log: they set the cursor, move a virtual clock and call TrackMouse
 * themselves, then read counters on the views.
 */
#include "framework/event_dispatcher.h"

#include "framework/idle.h"
#include "framework/platform_utilities.h"
#include "framework/tests/headless_fixture.h"

namespace {

class Dispatcher : public HeadlessTest {
 protected:
  FWEvent Key(FWWindow* w) {
    FWEvent e(kKeyDownEvent, w, 0);
    // The character goes in the low byte and the key code in the next one: 0x6B | 0x4B00 gives
    // 0x4B6B.
    e.message = 'k' | 'K' << 8;
    return e;
  }
  FWEvent Press(FWWindow* w, std::uint16_t modifiers = 0) { return FWEvent(kMouseDownEvent, w, modifiers); }
  void Dispatch(FWEvent e) { FWGetEventDispatcher()->Dispatch(&e); }
  // Moves the virtual clock on by whole ticks.
  void AdvanceTicks(std::uint32_t n) {
    // Steps one millisecond at a time and rereads the count, so the tests need not know how long a
    // tick is.
    std::uint32_t target = FWTickCount() + n;
    while (FWTickCount() < target) ws->AdvanceMs(1);
  }
};

TEST_F(Dispatcher, InputWalksViewWindowParentDocumentApplication) {
  TestDocument doc(&log);
  auto* parent = new TestWindow(&log, "parent", {0, 0, 100, 100});
  auto* child = new TestWindow(&log, "child", {10, 10, 60, 60});
  parent->SetDocument(&doc);
  child->SetParent(parent);
  // Both windows decline the key but still log it, which makes every stop of the walk visible.
  child->takesKeys = parent->takesKeys = false;
  log.clear();
  Dispatch(Key(child));
  EXPECT_EQ(log, (CallLog{"child:key", "parent:key", "doc:key", "app:key"}));

  log.clear();
  // A handler that takes the key ends the walk, so "app:key" is missing from the second log.
  doc.takesKeys = true;
  Dispatch(Key(child));
  EXPECT_EQ(log, (CallLog{"child:key", "parent:key", "doc:key"}));
}

TEST_F(Dispatcher, WithoutAWindowInputStartsAtTheCurrentDocumentElseTheApplication) {
  Dispatch(Key(nullptr));
  EXPECT_EQ(log, (CallLog{"app:key"}));
  TestDocument doc(&log);
  app->SetCurrentDocument(&doc);
  log.clear();
  Dispatch(Key(nullptr));
  EXPECT_EQ(log, (CallLog{"doc:key", "app:key"}));
  app->SetCurrentDocument(nullptr);
}

// The tracker replaces the event's own window as the start of the walk: it declines the key, which
// then goes to the application, and `w` never sees it.
TEST_F(Dispatcher, TrackingHandlerGetsTheFirstLook) {
  auto* tracker = new TestWindow(&log, "tracker", {0, 0, 100, 100});
  auto* w = new TestWindow(&log, "w", {200, 0, 300, 100});
  tracker->takesKeys = false;
  FWGetEventDispatcher()->SetTrackingHandler(tracker);
  log.clear();
  Dispatch(Key(w));
  EXPECT_EQ(log, (CallLog{"tracker:key", "app:key"}));
  // Cleared so that the dispatcher doesn't keep a pointer to this test's window.
  FWGetEventDispatcher()->SetTrackingHandler(nullptr);
}

TEST_F(Dispatcher, PressesTargetTheirWindowAndContextPressesGoToDoContextClick) {
  auto* a = new TestWindow(&log, "a", {0, 0, 100, 100});
  auto* b = new TestWindow(&log, "b", {200, 0, 300, 100});
  TestDocument doc(&log);  // a new document is current
  app->SetCurrentDocument(nullptr);
  b->SetDocument(&doc);
  log.clear();
  Dispatch(Press(a));
  Dispatch(Press(b, kContextModifier));
  // The press on `b` makes its document current first, then moves the target from `a` to `b`, and
  // only then delivers the click. The context modifier turns "down" into "context"; `b` gets no
  // "b:down".
  EXPECT_EQ(log, (CallLog{"a:on", "a:down", "doc:on", "a:off", "b:on", "b:context"}));
  EXPECT_EQ(FWGetEventDispatcher()->GetTargetWindow(), b);
  EXPECT_EQ(app->GetCurrentDocument(), &doc);
  app->SetCurrentDocument(nullptr);
}

TEST_F(Dispatcher, PressOutsideTheTopModalDialogBeepsAndGoesNowhere) {
  auto* w = new TestWindow(&log, "w", {0, 0, 100, 100});
  auto* dialog = new TestWindow(&log, "dialog", {200, 0, 300, 100}, 1);
  // The modal stack is filled in directly, so no modal loop has to run.
  FWGetModalStack() = {1, dialog};
  log.clear();
  Dispatch(Press(w));
  EXPECT_EQ(ws->BeepCount(), 1);
  // An empty log means that `w` was not even made the target, since that would log "w:on".
  EXPECT_TRUE(log.empty());
  Dispatch(Press(dialog));
  EXPECT_EQ(log, (CallLog{"dialog:on", "dialog:down"}));
  (void)w;
}

TEST_F(Dispatcher, ClosingTheTargetTargetsTheWindowBehindAlsoWhenRefused) {
  auto* back = new TestWindow(&log, "back", {0, 0, 100, 100});
  auto* front = new TestWindow(&log, "front", {50, 0, 150, 100});
  Dispatch(Press(front));
  front->canClose = false;
  log.clear();
  Dispatch(FWEvent(kCloseEvent, front, 0));
  // The target moves to the window behind although `front` refused to close and is still alive.
  EXPECT_EQ(log, (CallLog{"front:off", "back:on"}));
  EXPECT_TRUE(FWIsLiveWindow(front));

  // The refusal left `back` as the target, so `front` must be pressed again before the second
  // attempt.
  Dispatch(Press(front));
  front->canClose = true;
  log.clear();
  Dispatch(FWEvent(kCloseEvent, front, 0));
  // On a close that succeeds, `front` gets no "off" call; the application hears of the closing
  // before `back` is targeted.
  EXPECT_EQ(log, (CallLog{"app:closing", "back:on"}));
  EXPECT_FALSE(FWIsLiveWindow(front));
  EXPECT_EQ(FWGetEventDispatcher()->GetTargetWindow(), back);
  EXPECT_EQ(app->Windows().size(), 1u);
}

TEST_F(Dispatcher, CloseBoxClosesAndAnOwnedWindowClosesThroughItsOwner) {
  struct Owner : FWWindowOwner {
    bool CanClose() override { return true; }
    // The window belongs to its owner and dies in this destructor. The test body deletes neither,
    // so a dead window at the end shows that the close box led to the deletion.
    ~Owner() override { delete window; }
    TestWindow* window = nullptr;
  };
  struct OwnedWindow : TestWindow {
    using TestWindow::TestWindow;
    void Own(FWWindowOwner* o) { SetOwner(o); }
  };
  auto* owner = new Owner;
  auto* w = new OwnedWindow(&log, "owned", {0, 0, 100, 100});
  w->Own(owner);
  owner->window = w;
  // Makes the window report its close box as the part hit, whatever the position in the event.
  w->framePart = kCloseFramePart;
  Dispatch(FWEvent(kFrameMouseDownEvent, w, 0));
  EXPECT_FALSE(FWIsLiveWindow(w));
  EXPECT_TRUE(app->Windows().empty());
}

TEST_F(Dispatcher, WindowEventsAndEditCommandsNeedAWindow) {
  auto* w = new TestWindow(&log, "w", {0, 0, 100, 100});
  ws->Invalidate(Native(w), nullptr);
  Dispatch(FWEvent(kUpdateEvent, w, 0));
  EXPECT_EQ(w->draws, 1);
  FWNativeMessage paint;
  FWNativeWindow native = Native(w);
  // Handling the update must also clear the pending paint for this window, or the same area would
  // be reported again.
  EXPECT_FALSE(ws->PeekMessage(paint, false, [native](const FWNativeMessage& m) {
    return m.kind == FWNativeKind::kPaint && m.window == native;
  }));
  // Relies on the edit commands having consecutive kind numbers from cut to select none. Without a
  // window they must be harmless, and the draw count below stays at 1.
  for (std::int32_t kind = kCutEvent; kind <= kSelectNoneEvent; ++kind) Dispatch(FWEvent(kind, nullptr, 0));
  Dispatch(FWEvent(kUpdateEvent, nullptr, 0));
  Dispatch(FWEvent(kMouseMovedEvent, w, 0));
  EXPECT_EQ(w->draws, 1);
}

TEST_F(Dispatcher, HiddenOrRemovedTargetIsForgotten) {
  auto* w = new TestWindow(&log, "w", {0, 0, 100, 100});
  Dispatch(Press(w));
  w->Hide();
  EXPECT_EQ(FWGetEventDispatcher()->GetTargetWindow(), nullptr);
}

// Adds a window under the cursor whose view can be swapped, so that a test can move the mouse from
// `first` to `second` without a second window.
class Hover : public Dispatcher {
 protected:
  void SetUp() override {
    Dispatcher::SetUp();
    window = new TestWindow(&log, "w", {0, 0, 400, 300});
    window->view = &first;
    ws->SetCursorPosition({100, 100});
  }
  void Track() { FWGetEventDispatcher()->TrackMouse(); }
  TestWindow* window = nullptr;
  TestView first, second;
};

TEST_F(Hover, RestingSixtyTicksShowsHelpOnceThenTenTicksInTheSameWindow) {
  Track();  // the mouse arrives
  EXPECT_EQ(first.enters, 1);
  EXPECT_EQ(first.moves, 1);
  AdvanceTicks(1);
  // Resting is counted from this call, the first that finds the mouse unmoved, not from its
  // arrival. At 59 ticks from here there is no help yet; at 60 it appears.
  Track();  // it stops
  AdvanceTicks(59);
  Track();
  EXPECT_EQ(first.helps, 0);
  AdvanceTicks(1);
  Track();
  EXPECT_EQ(first.helps, 1);
  AdvanceTicks(100);
  Track();
  // Another 100 ticks on the same view don't show the help again.
  EXPECT_EQ(first.helps, 1);
  EXPECT_EQ(FWGetEventDispatcher()->GetHelpWindow(), window);

  window->view = &second;
  ws->SetCursorPosition({150, 100});
  Track();
  EXPECT_EQ(first.leaves, 1);
  EXPECT_EQ(second.moves, 1);
  AdvanceTicks(1);
  Track();
  // The window already showed help, so 10 ticks of rest are enough for the next view instead of
  // 60.
  AdvanceTicks(10);
  Track();
  EXPECT_EQ(second.helps, 1);
}

TEST_F(Hover, AHelpWindowThatGoesAwayIsForgottenAlsoWithoutATarget) {
  Track();
  AdvanceTicks(1);
  Track();
  AdvanceTicks(60);
  Track();
  ASSERT_EQ(FWGetEventDispatcher()->GetHelpWindow(), window);
  // No press was dispatched, so there is no target; forgetting the help window must not depend on
  // having one.
  ASSERT_EQ(FWGetEventDispatcher()->GetTargetWindow(), nullptr);
  delete window;
  window = nullptr;
  EXPECT_EQ(FWGetEventDispatcher()->GetHelpWindow(), nullptr);
}

TEST_F(Hover, HoldingAButtonSuppressesHelp) {
  ws->InjectButtonDown(Native(window), {100, 100});
  Track();
  AdvanceTicks(1);
  Track();
  // Far beyond the 60 ticks that would otherwise bring up help.
  AdvanceTicks(200);
  Track();
  EXPECT_EQ(first.helps, 0);
}

}  // namespace
