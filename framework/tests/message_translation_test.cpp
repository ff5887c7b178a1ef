#include <algorithm>

#include "framework/event_manager.h"
#include "framework/platform_utilities.h"
#include "framework/popup_info.h"
#include "framework/tests/headless_fixture.h"

namespace {

using Translation = HeadlessTest::WithWindow;

TEST_F(Translation, ShiftAloneMakesNoEventAndShiftAMakesUpperCaseA) {
  ws->InjectKeyDown(FWKey::kShift);
  ws->InjectKeyDown('A');
  FWEvent e = Pump();
  EXPECT_EQ(e.kind, kKeyDownEvent);
  EXPECT_EQ(e.GetKeyChar(), 65);
  EXPECT_EQ(e.GetKeyCode(), 0x41);
  EXPECT_EQ(e.modifiers, kShiftModifier);
  EXPECT_EQ(e.window, window);
  EXPECT_EQ(ws->QueuedCount(), 0u);
}

TEST_F(Translation, CharactersFollowShiftCapsLockAndControl) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> held;
    std::string typed;
    int character;
    std::uint16_t modifiers;
  };
  const Case cases[] = {
      {"plain a", {}, "", 'a', 0},
      {"caps lock on", {FWKey::kCapsLock}, "", 'A', 0},
      {"caps lock and shift", {FWKey::kCapsLock, FWKey::kShift}, "", 'a', kShiftModifier},
      {"control keeps the key's character", {FWKey::kControl}, "\x01", 'A', kControlModifier},
      {"typed text wins", {FWKey::kShift}, "!", '!', kShiftModifier},
      {"AltGr types its character and is no Alt", {FWKey::kAltGr}, "@", '@', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> ups;
    for (std::uint16_t k : c.held) {
      ws->InjectKeyDown(k);
      // Caps Lock toggles on its press; it need not stay held.
      if (k == FWKey::kCapsLock) ws->InjectKeyUp(k); else ups.push_back(k);
    }
    ws->InjectKeyDown('A', c.typed);
    FWEvent e = Pump();
    EXPECT_EQ(e.kind, kKeyDownEvent);
    EXPECT_EQ(e.GetKeyChar(), c.character);
    EXPECT_EQ(e.modifiers, c.modifiers);
    ws->InjectKeyUp('A');
    for (std::uint16_t k : ups) ws->InjectKeyUp(k);
    if (std::find(c.held.begin(), c.held.end(), FWKey::kCapsLock) != c.held.end()) {
      ws->InjectKeyDown(FWKey::kCapsLock);
      ws->InjectKeyUp(FWKey::kCapsLock);
    }
    while (Pump().kind != kNoEvent) {
    }
    EXPECT_FALSE(FWIsKeyToggled(FWKey::kCapsLock));
  }
}

TEST_F(Translation, KeysTypeTheLayoutsCharacterElseWhatTheyTyped) {
  const struct {
    const char* name;
    std::uint16_t vk;
    std::string typed;
    int character;
  } cases[] = {
      {"keypad multiply", FWKey::kMultiply, "*", '*'},
      {"keypad divide, no text", FWKey::kDivide, "", '/'},
      {"keypad seven", FWKey::kNumpad0 + 7, "7", '7'},
      {"a key with no character in the layout types its text", 0, "+", '+'},
      {"a key with neither", FWKey::kF1 + 1, "", 0},
      {"a control character typed with no Control held is the key's own", 'S', "\x13", 's'},
      {"Return's text stays Return", FWKey::kReturn, "\r", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.vk, c.typed);
    FWEvent e = Pump();
    EXPECT_EQ(e.kind, kKeyDownEvent);
    EXPECT_EQ(e.GetKeyChar(), c.character);
    EXPECT_EQ(e.GetKeyCode(), c.vk);
    EXPECT_EQ(Pump().kind, kKeyUpEvent);
  }
}

TEST_F(Translation, KeyTableGivesTheFrameworkCharacters) {
  const std::pair<std::uint16_t, int> table[] = {
      {FWKey::kHome, 1},     {FWKey::kEnd, 4},    {FWKey::kTab, 9},      {FWKey::kPageUp, 11},
      {FWKey::kPageDown, 12}, {FWKey::kReturn, 13}, {FWKey::kEnter, 3}, {FWKey::kEscape, 27}, {FWKey::kClear, 27},
      {FWKey::kLeft, 28},    {FWKey::kRight, 29}, {FWKey::kUp, 30},      {FWKey::kDown, 31},
      {FWKey::kDelete, 127}, {FWKey::kCancel, 0x43}, {FWKey::kBack, 8},
  };
  for (auto [vk, character] : table) {
    SCOPED_TRACE(vk);
    ws->InjectKeyDown(vk);
    FWEvent down = Pump();
    EXPECT_EQ(down.kind, kKeyDownEvent);
    EXPECT_EQ(down.GetKeyChar(), character);
    EXPECT_EQ(down.GetKeyCode(), vk);
    ws->InjectKeyUp(vk);
    EXPECT_EQ(Pump().kind, kKeyUpEvent);
  }
}

TEST_F(Translation, HeldKeyGivesKeyDownThenRepeatsAndInputMethodKeysNone) {
  ws->InjectKeyDown('X');
  ws->InjectKeyDown('X');
  ws->InjectKeyDown('X');
  ws->InjectKeyUp('X');
  EXPECT_EQ(Pump().kind, kKeyDownEvent);
  EXPECT_EQ(Pump().kind, kAutoKeyEvent);
  EXPECT_EQ(Pump().kind, kAutoKeyEvent);
  EXPECT_EQ(Pump().kind, kKeyUpEvent);

  ws->InjectKeyDown(FWKey::kProcessKey);
  EXPECT_EQ(Pump().kind, kNoEvent);
}

TEST_F(Translation, RightDoubleClickIsADoubleClickPressThatIsAlsoAContextClick) {
  FWPixelPoint p{40, 60};
  ws->InjectButtonDown(Native(window), p, FWMouseButton::kRight);
  ws->InjectButtonUp(Native(window), p, FWMouseButton::kRight);
  ws->AdvanceMs(100);
  ws->InjectButtonDown(Native(window), p, FWMouseButton::kRight);
  FWEvent first = Pump();
  EXPECT_EQ(first.kind, kMouseDownEvent);
  EXPECT_EQ(first.message, 0);
  EXPECT_TRUE(first.IsContextClick());
  EXPECT_EQ(Pump().kind, kMouseUpEvent);
  FWEvent second = Pump();
  EXPECT_EQ(second.kind, kMouseDownEvent);
  EXPECT_EQ(second.message, 1);
  EXPECT_TRUE(second.IsContextClick());
}

TEST_F(Translation, DoubleClicksNeedTheSamePlaceAndTimeAndAThirdPressIsSingle) {
  FWNativeWindow n = Native(window);
  ws->InjectButtonDown(n, {10, 40});
  ws->InjectButtonDown(n, {11, 41});  // within the slop: double
  ws->InjectButtonDown(n, {11, 41});  // third press: single again
  ws->AdvanceMs(600);
  ws->InjectButtonDown(n, {11, 41});  // too late
  ws->InjectButtonDown(n, {30, 41});  // too far
  std::vector<int> messages;
  for (FWEvent e = Pump(); e.kind != kNoEvent; e = Pump()) {
    EXPECT_FALSE(e.IsContextClick());
    messages.push_back(e.message);
  }
  EXPECT_EQ(messages, (std::vector<int>{0, 1, 0, 0, 0}));
}

TEST_F(Translation, PressPointsAreInWindowUnitsAfterTheDrawingOrigin) {
  ws->SetFocus(0);
  ws->InjectButtonDown(Native(window), {46, 90});
  FWEvent e = Pump();
  EXPECT_EQ(e.kind, kMouseDownEvent);
  // The drawing origin (25 down, 3 right) comes off.
  EXPECT_EQ(e.where, FWPoint(65, 43));
  // Global: the position in the main frame's client area.
  EXPECT_EQ(e.globalWhere, FWPoint(140, 146));
  // The press gives the window the keyboard.
  EXPECT_EQ(ws->FocusWindow(), Native(window));
}

TEST_F(Translation, APressOnTheHelpPopupDismissesItAndGoesToTheWindowUnderIt) {
  // The help window's content starts 16 units below the pointer: at (150, 100).
  ws->SetCursorPosition({150, 84});
  ASSERT_TRUE(FWGetPopupInfo().Show(FWStr<31>("help")));
  FWWindow* popup = FWGetPopupInfo().GetWindow();
  ws->InjectButtonDown(popup->GetNativeWindow(), {10, 10});
  FWEvent e = Pump();
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());
  EXPECT_EQ(e.kind, kMouseDownEvent);
  EXPECT_EQ(e.window, window);
  // (160, 110) on the screen is (60, 60) in the window, less its drawing origin.
  EXPECT_EQ(e.where, FWPoint(60 - 25, 60 - 3));
}

TEST_F(Translation, AKeyWhileTheHelpPopupShowsDismissesItAndGoesToTheWindowUnderIt) {
  ws->SetCursorPosition({150, 84});
  ASSERT_TRUE(FWGetPopupInfo().Show(FWStr<31>("help")));
  // Keys for the main frame go to the topmost window, which the popup was.
  ws->SetFocus(0);
  ws->InjectKeyDown('K');
  FWEvent e = Pump();
  EXPECT_FALSE(FWGetPopupInfo().IsShowing());
  EXPECT_EQ(e.kind, kKeyDownEvent);
  EXPECT_EQ(e.window, window);
}

TEST_F(Translation, PressAboveTheContentIsAFramePress) {
  ws->InjectButtonDown(Native(window), {50, 10});
  EXPECT_EQ(Pump().kind, kFrameMouseDownEvent);
  ws->AdvanceMs(1000);
  ws->InjectButtonDown(Native(window), {50, 40});
  EXPECT_EQ(Pump().kind, kMouseDownEvent);
}

TEST_F(Translation, MovesAtTheSameScreenPositionMakeOneEvent) {
  ws->InjectMouseMove(Native(window), {20, 30});
  ws->InjectMouseMove(Native(window), {20, 30});
  ws->InjectMouseMove(Native(window), {21, 30});
  EXPECT_EQ(Pump().kind, kMouseMovedEvent);
  FWEvent e = Pump();
  EXPECT_EQ(e.kind, kMouseMovedEvent);
  EXPECT_EQ(e.where.h, 21 - 3);
  EXPECT_EQ(Pump().kind, kNoEvent);
}

TEST_F(Translation, ComposedTextSendsOneKeyEventPerByte) {
  ws->InjectText("\xC3\xA9");  // é in UTF-8
  EXPECT_EQ(Pump().kind, kNoEvent);
  ASSERT_EQ(window->events.size(), 2u);
  EXPECT_EQ(window->events[0].message, 0xC3 | 0xC3 << 8);
  EXPECT_EQ(window->events[1].message, 0xA9 | 0xA9 << 8);
  EXPECT_EQ(window->events[1].kind, kKeyDownEvent);
}

TEST_F(Translation, AltCharacterCarriesTheCharacterTwiceAndAltAlone) {
  ws->InjectKeyDown(FWKey::kShift);
  ws->InjectKeyDown(FWKey::kAlt);
  ws->InjectKeyDown('Q', "Q");
  ws->InjectKeyDown(FWKey::kF1 + 3);  // Alt+F4 types nothing
  FWEvent e = Pump();
  EXPECT_EQ(e.kind, kKeyDownEvent);
  EXPECT_EQ(e.message, 'Q' | 'Q' << 8);
  EXPECT_EQ(e.modifiers, kAltModifier);
  EXPECT_EQ(Pump().kind, kNoEvent);
}

TEST_F(Translation, KeysForTheMainFrameGoToTheTopmostWindowAndWindowEventsNeedAWindow) {
  ws->SetFocus(0);
  ws->InjectKeyDown('K');
  EXPECT_EQ(Pump().window, window);

  ws->InjectClose(Native(window));
  EXPECT_EQ(Pump().kind, kCloseEvent);
  ws->SetBounds(Native(window), {110, 50, 510, 350});
  FWEvent moved = Pump();
  EXPECT_EQ(moved.kind, kMoveEvent);
  ws->InjectClose(ws->MainWindow());
  EXPECT_EQ(Pump().kind, kNoEvent);
}

TEST_F(Translation, QuitAndWakeEndABlockingPumpWithoutAnEvent) {
  FWEvent e;
  FWWakeEventLoop();
  PumpMessageBlocking(&e);
  EXPECT_EQ(e.kind, kNoEvent);
  ws->InjectKeyDown('A');
  ws->PostQuit();
  PumpMessageBlocking(&e);
  EXPECT_EQ(e.kind, kKeyDownEvent);
  PumpMessageBlocking(&e);
  EXPECT_EQ(e.kind, kNoEvent);
}

TEST_F(Translation, PendingEventsAreFoundByKindWithoutBeingTaken) {
  EXPECT_FALSE(FWEventDispatcher::IsEventPending(kKeyDownEvent));
  ws->InjectKeyDown('A');
  ws->InjectButtonUp(Native(window), {1, 1});
  EXPECT_TRUE(FWEventDispatcher::IsEventPending(kKeyDownEvent));
  EXPECT_TRUE(FWEventDispatcher::IsEventPending(kMouseUpEvent));
  EXPECT_FALSE(FWEventDispatcher::IsEventPending(kMouseDownEvent));
  EXPECT_FALSE(FWEventDispatcher::IsEventPending(kMoveEvent));
  EXPECT_EQ(ws->QueuedCount(), 2u);
  FWWindowSystem& system = *ws;
  system.Invalidate(Native(window), nullptr);
  EXPECT_TRUE(FWEventDispatcher::IsEventPending(kUpdateEvent));
}

}  // namespace
