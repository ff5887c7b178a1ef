// Hover help on the virtual clock: the run loop's idle timer notices the
// mouse resting over a view with a help text and the help window opens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/draw/fonts.h"
#include "framework/event_manager.h"
#include "framework/platform_utilities.h"
#include "framework/popup_info.h"
#include "framework/tests/headless_fixture.h"
#include "framework/view_manager.h"

namespace {

class HoverHelp : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window = new FWWindow(0);
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(100, 100, 1000, 800)));
    window->Show();
    view = new FWView;
    view->SetWindow(window);
    view->SetFrame(FWRect(0, 0, 800, 600));
    view->SetHelpText(FWStr<63>(kText));
    window->ViewMngr().GetViewTree()->AddLastChild(view);
  }
  void TearDown() override {
    FWGetPopupInfo().Hide();
    HeadlessTest::TearDown();
  }
  // Runs the loop for the ticks: its 10 ms timer drives hover tracking.
  void RunTicks(int ticks) {
    const std::uint32_t end = FWTickCount() + std::uint32_t(ticks);
    while (FWTickCount() < end) {
      ws->AdvanceMs(10);
      FWEvent e;
      do {
        PumpMessageNonBlocking(&e);
        if (e.kind != kNoEvent) FWGetEventDispatcher()->Dispatch(&e);
      } while (ws->QueuedCount() > 0);
    }
  }
  // The mouse moves to a point of the main frame and rests there.
  void RestAt(int x, int y, int ticks) {
    ws->InjectMouseMove(ws->MainWindow(), {x, y});
    RunTicks(ticks);
  }
  std::int32_t TextWidth() const { return FWGetTextWidth(FWFontSpec{1, 9, 0}, kText, std::int32_t(std::strlen(kText))); }

  static constexpr const char* kText = "Turns the thing";
  FWWindow* window = nullptr;
  FWView* view = nullptr;
};

TEST_F(HoverHelp, SixtyTicksOfRestOpenTheHelpWindowJustBelowThePointer) {
  RestAt(300, 400, 30);
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());
  RunTicks(40);
  ASSERT_TRUE(FWGetPopupInfo().IsShowing());
  InfoWindow* help = FWGetPopupInfo().GetWindow();
  EXPECT_EQ(help->GetLayer(), 4);
  EXPECT_FALSE(help->GetFrameOptionA());
  EXPECT_EQ(help->GetClientRect(), FWRect(0, 0, TextWidth() + 5, 12));
  std::int32_t h = 0, v = 0;
  help->GetPosition(h, v);
  EXPECT_EQ(h, 300);
  EXPECT_EQ(v, 400 + 16);
  // Its colour, around the text.
  const FWSurface s = ws->GetSurface(help->GetNativeWindow());
  EXPECT_EQ(reinterpret_cast<std::uint32_t*>(s.pixels)[0] & 0xFFFFFF, 0x77FFFFu);
  EXPECT_EQ(FWGetEventDispatcher()->GetTrackingHandler(), help);
  // The next move hides it.
  ws->InjectMouseMove(ws->MainWindow(), {310, 400});
  RunTicks(2);
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());
  EXPECT_EQ(FWGetEventDispatcher()->GetTrackingHandler(), nullptr);
}

TEST_F(HoverHelp, NearTheScreensRightAndBottomEdgesTheWindowMovesToStayWhole) {
  // The screen is 1280 x 1024 units.
  ws->SetCursorPosition({1270, 1015});
  ASSERT_TRUE(FWGetPopupInfo().Show(FWStr<63>(kText)));
  InfoWindow* help = FWGetPopupInfo().GetWindow();
  std::int32_t h = 0, v = 0;
  help->GetPosition(h, v);
  EXPECT_EQ(h, 1280 - (TextWidth() + 5));
  EXPECT_EQ(v, 1024 - 12);
  ws->SetCursorPosition({0, 0});
  ASSERT_TRUE(FWGetPopupInfo().Show(FWStr<63>(kText)));
  FWGetPopupInfo().GetWindow()->GetPosition(h, v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(v, 16);
}

TEST_F(HoverHelp, ASecondShowReplacesTheWindowAndPutsBackTheFirstsSavedHandler) {
  FWEventHandler* before = window;
  FWGetEventDispatcher()->SetTrackingHandler(before);
  ASSERT_TRUE(FWGetPopupInfo().Show(FWStr<31>("one")));
  InfoWindow* first = FWGetPopupInfo().GetWindow();
  ASSERT_TRUE(FWGetPopupInfo().Show(FWStr<31>("two")));
  InfoWindow* second = FWGetPopupInfo().GetWindow();
  // The allocator may give the new window the old one's address.
  if (second != first) EXPECT_FALSE(FWIsLiveWindow(first));
  EXPECT_STREQ(second->GetText().CString(), "two");
  EXPECT_EQ(FWGetEventDispatcher()->GetTrackingHandler(), second);
  FWGetPopupInfo().Hide();
  EXPECT_EQ(FWGetEventDispatcher()->GetTrackingHandler(), before);
  EXPECT_FALSE(FWIsLiveWindow(second));
  // With nothing shown, hiding changes nothing.
  FWGetPopupInfo().Hide();
  EXPECT_EQ(FWGetEventDispatcher()->GetTrackingHandler(), before);
  FWGetEventDispatcher()->SetTrackingHandler(nullptr);
}

TEST_F(HoverHelp, NoHelpWhileHoverHelpIsOffOrWithoutAText) {
  FWSetHoverHelpEnabled(false);
  RestAt(300, 400, 80);
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());
  FWSetHoverHelpEnabled(true);
  view->SetHelpText(FWStr<31>(""));
  RestAt(310, 400, 80);
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());
}

// The help window's events go on to the application, not to a document.
TEST_F(HoverHelp, TheHelpWindowPassesItsEventsToTheApplication) {
  auto* document = new TestDocument(&log);
  app->SetCurrentDocument(document);
  ASSERT_TRUE(FWGetPopupInfo().Show(FWStr<31>("x")));
  EXPECT_EQ(FWGetPopupInfo().GetWindow()->GetNextHandler(nullptr), app);
  FWGetPopupInfo().Hide();
  app->RemoveDocument(document);
  delete document;
}

// The application deletes the windows it still lists, the help window too:
// the help window and the tracking handler are then forgotten.
TEST_F(HoverHelp, AHelpWindowDeletedWithTheApplicationsWindowsIsForgotten) {
  ASSERT_TRUE(FWGetPopupInfo().Show(FWStr<31>("x")));
  delete FWGetPopupInfo().GetWindow();
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());
  EXPECT_EQ(FWGetEventDispatcher()->GetTrackingHandler(), nullptr);
  FWGetPopupInfo().Hide();
}

}  // namespace
