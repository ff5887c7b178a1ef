/*
 * Checks the small platform queries for keys, mouse, ticks, screen, cursor, text colour and the
 * preferences folder, and the conversion from pixels to units. Where a test needs input, time or a
 * system setting, it changes it through ws, the headless window system, and reads the effect back
 * through the FW functions. The conversion test has no fixture and manages the screen scale
 * itself.
 */
#include "framework/platform_utilities.h"

#include <cstdlib>

#include "base/files/atlas_modules.h"

#include "framework/tests/headless_fixture.h"

namespace {

class Utilities : public HeadlessTest {};

TEST_F(Utilities, ModifierWordAndKeyQueries) {
  ws->InjectKeyDown(FWKey::kShift);
  ws->InjectKeyDown(FWKey::kAlt);
  // Polling sees the keys at once; the modifier word once their messages are taken.
  EXPECT_NE(FWIsKeyDown(FWKey::kShift) & 1, 0);
  EXPECT_EQ(FWGetModifiers(), 0);
  DispatchAll();
  EXPECT_EQ(FWGetModifiers(), 0x0A00);
  EXPECT_EQ(FWIsKeyDown(FWKey::kEscape), 0);

  EXPECT_EQ(FWIsKeyDown(FWKey::kF1), 0);
  EXPECT_FALSE(FWIsMouseButtonDown());
  ws->InjectButtonDown(ws->MainWindow(), {5, 5}, FWMouseButton::kRight);
  // A held right button reads as kF1: the same query gave 0 before the press.
  EXPECT_EQ(FWIsKeyDown(FWKey::kF1), 1);
  EXPECT_TRUE(FWIsMouseButtonDown());
}

TEST_F(Utilities, SystemTimesInTicks) {
  EXPECT_EQ(FWDoubleClickTicks(), 30u);  // 500 ms
  // Ticks run at 60 a second and the fraction is dropped: 530 * 60 / 1000 is 31.8, which gives 31.
  EXPECT_EQ(FWCaretBlinkTicks(), 31u);   // 530 ms
  // Both steps below are whole numbers of ticks, so the differences hold wherever in a tick the
  // clock starts.
  std::uint32_t before = FWTickCount();
  ws->AdvanceMs(1000);
  EXPECT_EQ(FWTickCount() - before, 60u);
  FWDelayTicks(3);  // 50 ms of virtual time
  EXPECT_EQ(FWTickCount() - before, 63u);
}

TEST_F(Utilities, ScreenMouseCursorAndBeep) {
  const FWScreen* screen = FWGetMainScreen();
  EXPECT_EQ(screen->rect, FWRect(0, 0, 1280, 1024));
  EXPECT_EQ(screen->bounds, screen->rect);
  EXPECT_EQ(screen->hasMenuBar, 1);
  EXPECT_EQ(screen->next, nullptr);
  FWRect desktop;
  FWGetDesktopRect(desktop);
  EXPECT_EQ(desktop, screen->rect);

  FWSetMousePosition(FWPoint(20, 10));
  FWPoint p;
  FWGetGlobalMouse(p);
  EXPECT_EQ(p, FWPoint(20, 10));

  FWSetCursor(1);
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kWait);
  // Number 7 selects no new cursor, so the one set before stays.
  FWSetCursor(7);
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kWait);
  FWHideCursor();
  EXPECT_FALSE(ws->CursorShown());
  FWShowCursor();
  FWBeep();
  EXPECT_EQ(ws->BeepCount(), 1);
}

TEST_F(Utilities, WindowTextColourIsTheSystemsWithAlphaZero) {
  EXPECT_EQ(FWGetWindowTextColor(), FWColor::RGB(0, 0, 0, 0));
  ws->SetWindowTextColor(0x102030);
  EXPECT_EQ(FWGetWindowTextColor(), FWColor::RGB(0x10, 0x20, 0x30, 0));
}

TEST_F(Utilities, PreferencesFolderIsThePerUserPreferencesFolder) {
  FS_ModuleAcquire();
  FWDynamicString path;
  FWGetPreferencesFolderPath(path);
  FS_ModuleRelease();
  std::string text(path.CString());
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base = config ? config : std::string(std::getenv("HOME")) + "/.config";
  EXPECT_EQ(text.rfind(base, 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 11), "Preferences") << text;
}

// Points are built vertical first, but the origin arguments go horizontal first. In the second
// case the vertical value is (31 - 1.25 * 3) / 1.25 + 0.5 = 22.3, so 22.
TEST(PixelsToUnits, RoundsToTheNearestUnitAfterTheOriginAtEveryScale) {
  // floor((c - scale * origin) / scale + 0.5): halves round up, also below 0.
  const struct {
    float scale;
    FWPoint pixels;  // vertical, horizontal
    int originH, originV;
    FWPoint units;
  } cases[] = {
      {1.0f, FWPoint(10, 30), 3, 25, FWPoint(-15, 27)},
      {1.25f, FWPoint(31, 30), 3, 3, FWPoint(22, 21)},
      {1.25f, FWPoint(-6, -5), 0, 0, FWPoint(-5, -4)},
      {1.5f, FWPoint(9, 10), 2, 2, FWPoint(4, 5)},
      {1.5f, FWPoint(-1, 0), 1, 0, FWPoint(-1, -1)},
      {2.0f, FWPoint(-3, 5), 1, 0, FWPoint(-1, 2)},
      {2.0f, FWPoint(7, -5), 0, -1, FWPoint(5, -2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.pixels.h << ", " << c.pixels.v);
    ResetScreenScale();
    SetScreenScale(c.scale);
    FWPoint p = c.pixels;
    FWPixelsToUnits(p, c.originH, c.originV);
    EXPECT_EQ(p, c.units);
  }
  // No fixture restores the scale, so later tests depend on this reset.
  ResetScreenScale();
}

}  // namespace
