// The view window's interrupts polled against a scripted pointer on the
// virtual clock.
#include <gtest/gtest.h>

#include "animator/views/tests/frame_recording_engine.h"
#include "framework/window.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/window_draw_interrupts.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"

namespace {

class InterruptTest : public ViewsTest {};

TEST_F(InterruptTest, TheDrawInterruptStopsForTheButtonAPendingPaintWithASavedFrameOrItsLimit) {
  FrameRecordingEngine engine;
  // The interrupt asks for the engine through a lambda that captures this pointer by reference, so
  // a case can swap or remove the engine without making a new interrupt.
  Engine3D::TriD_Engine* current = &engine;
  auto* window = new FWWindow(0);
  ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(10, 10, 200, 200)));
  window->Show();
  // Takes the paint that showing the window left pending, so the first case starts without one.
  ws->BeginPaint(window->GetNativeWindow());
  TWWindowDrawInterrupt interrupt([&current] { return current; });
  struct Case {
    const char* what;
    bool button;
    bool paint;
    bool backingStore;
    bool withEngine;
    std::int32_t limit;
    int wait;
    bool stops;
  };
  // A limit of 0 means none, so even 1000 ticks do not stop it. With a limit of 30 the boundary is
  // inclusive: 29 ticks go on, 30 stop.
  for (const Case& c : {Case{"nothing, no limit", false, false, true, true, 0, 1000, false},
                        Case{"button", true, false, false, true, 0, 0, true},
                        Case{"paint, saved frame", false, true, true, true, 0, 0, true},
                        Case{"paint, no saved frame", false, true, false, true, 0, 0, false},
                        Case{"paint, no engine", false, true, true, false, 0, 0, false},
                        Case{"before the limit", false, false, false, true, 30, 29, false},
                        Case{"at the limit", false, false, false, true, 30, 30, true}}) {
    engine.backingStore = c.backingStore;
    current = c.withEngine ? &engine : nullptr;
    ws->ScriptPointer({FWPointerState{{5, 5}, c.button, false}});
    if (c.paint) window->InvalidateRect(nullptr);
    ASSERT_EQ(FWEventDispatcher::IsEventPending(kUpdateEvent), c.paint) << c.what;
    // Clears the fired state of the case before, which would otherwise make the later quiet cases
    // stop. The limit counts from here, so the clock is advanced afterwards.
    interrupt.RestartWithLimit(c.limit);
    Ticks(c.wait);
    EXPECT_EQ(interrupt.ShouldInterrupt(), c.stops) << c.what;
    ws->EndPointerScript();
    // Painting again uses up this case's invalidation, so that the next case does not find it
    // pending.
    ws->BeginPaint(window->GetNativeWindow());
  }
}

TEST_F(InterruptTest, AFiredDrawInterruptStaysFiredUntilRestarted) {
  // An empty engine getter is enough here, as the button alone decides.
  TWWindowDrawInterrupt interrupt({});
  ws->ScriptPointer({FWPointerState{{5, 5}, true, false}});
  EXPECT_TRUE(interrupt.ShouldInterrupt());
  ws->ScriptPointer({FWPointerState{{5, 5}, false, false}});
  EXPECT_TRUE(interrupt.ShouldInterrupt()) << "released: still fired";
  interrupt.Restart();
  EXPECT_FALSE(interrupt.ShouldInterrupt());
  EXPECT_EQ(interrupt.hardLimit, 0);
}

TEST_F(InterruptTest, TheDeadlineKeepsThePollQuietForTheFirstInterval) {
  TWWindowDrawInterrupt interrupt({});
  ws->ScriptPointer({FWPointerState{{5, 5}, true, false}});
  interrupt.Restart();
  EXPECT_FALSE(interrupt.Poll()) << "within the first 10 ticks the poll asks nothing";
  // The button has been down throughout; only the passing of the interval changes the answer.
  // ShouldInterrupt has no such wait and reports a held button at once, as the test above shows.
  Ticks(11);
  EXPECT_TRUE(interrupt.Poll());
}

TEST_F(InterruptTest, TheDragInterruptStopsOnMovementOrItsLimit) {
  // The pointer is in place before the drag interrupt exists, so (40, 40) is the point it compares
  // with.
  ws->ScriptPointer({FWPointerState{{40, 40}, true, false}});
  TWWindowDragInterrupt still;
  still.RestartWithLimit(20);
  for (int i = 0; i < 19; ++i) {
    Ticks(1);
    EXPECT_FALSE(still.ShouldInterrupt()) << "tick " << i;
  }
  Ticks(1);
  EXPECT_TRUE(still.ShouldInterrupt()) << "a mouse that never moves stops at the limit";
  still.Restart();
  EXPECT_FALSE(still.ShouldInterrupt());
  // One pixel sideways, from 40 to 41, already counts as movement.
  ws->ScriptPointer({FWPointerState{{41, 40}, true, false}});
  EXPECT_TRUE(still.ShouldInterrupt()) << "moved";
  ws->ScriptPointer({FWPointerState{{41, 40}, true, false}});
  EXPECT_TRUE(still.ShouldInterrupt()) << "latched";
}

}  // namespace
