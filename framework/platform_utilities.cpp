/*
 * Answers questions about ticks, input, cursor, screen and locale, mostly by asking the window
 * system and converting the reply. Two conversions run through it: milliseconds become ticks, and
 * pixels are divided by the screen scale to become interface units. Mouse and screen positions are
 * relative to the main window's client area, so the mouse functions also map between that window
 * and the screen. No scale is kept here; each conversion asks for it afresh.
 */
#include "framework/platform_utilities.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/files/fs_folders.h"
#include "framework/event.h"
#include "framework/window_system.h"

namespace {
// A tick is 1/60 second, and ms * 3 / 50 is ms * 60 / 1000 reduced: 500 ms gives 30 ticks. The
// 64-bit product keeps large values from wrapping, and fractions are dropped.
std::uint32_t MsToTicks(std::uint32_t ms) { return static_cast<std::uint32_t>(std::uint64_t(ms) * 3 / 50); }

FWWindowSystem& System() { return FWGetWindowSystem(); }

FWRect ClientRectInUnits() {
  FWPixelRect r = System().GetClientRect(System().MainWindow());
  float s = GetScreenScale();
  return FWRect(static_cast<int>(r.left / s), static_cast<int>(r.top / s), static_cast<int>(r.right / s),
                static_cast<int>(r.bottom / s));
}
}  // namespace

std::uint32_t FWDoubleClickTicks() { return MsToTicks(System().DoubleClickMs()); }
std::uint32_t FWCaretBlinkTicks() { return MsToTicks(System().CaretBlinkMs()); }

std::uint16_t FWGetModifiers() {
  const FWWindowSystem& ws = System();
  std::uint16_t m = 0;
  if (ws.IsKeyDown(FWKey::kSpace)) m |= kSpaceModifier;
  if (ws.IsKeyDown(FWKey::kControl)) m |= kControlModifier;
  if (ws.IsKeyDown(FWKey::kShift)) m |= kShiftModifier;
  if (ws.IsKeyDown(FWKey::kCapsLock)) m |= kCapsLockModifier;
  if (ws.IsKeyDown(FWKey::kAlt)) m |= kAltModifier;
  if (ws.IsKeyDown(FWKey::kF1)) m |= kContextModifier;
  return m;
}

std::uint16_t FWIsKeyDown(std::uint16_t vk) {
  FWWindowSystem& ws = System();
  // F1 yields 1 and other keys 0x81, so callers should test for non-zero or bit 0, not for one
  // exact value.
  if (vk == FWKey::kF1) return ws.IsKeyDownNow(FWKey::kF1) || ws.IsButtonDownNow(FWMouseButton::kRight) ? 1 : 0;
  return ws.IsKeyDownNow(vk) ? 0x81 : 0;
}

bool FWIsKeyToggled(std::uint16_t vk) { return System().IsKeyToggledNow(vk); }

std::uint16_t FWIsEscapeDown() { return FWIsKeyDown(FWKey::kEscape); }

bool FWIsMouseButtonDown() {
  return System().IsButtonDownNow(FWMouseButton::kLeft) || System().IsButtonDownNow(FWMouseButton::kRight);
}

void FWGetGlobalMouse(FWPoint& out) {
  FWWindowSystem& ws = System();
  // Window 0 stands for the screen here; FWSetMousePosition maps the other way.
  FWPixelPoint p = ws.MapPoint(0, ws.MainWindow(), ws.CursorPosition());
  float s = GetScreenScale();
  out.Set(static_cast<int>(p.x / s), static_cast<int>(p.y / s));
}

void FWSetMousePosition(FWPoint p) {
  FWWindowSystem& ws = System();
  float s = GetScreenScale();
  FWPixelPoint px{static_cast<int>(p.h * s), static_cast<int>(p.v * s)};
  ws.SetCursorPosition(ws.MapPoint(ws.MainWindow(), 0, px));
}

void FWSetCursor(int kind) {
  switch (kind) {
    case 0: System().SetCursor(FWSystemCursor::kArrow); break;
    case 1: System().SetCursor(FWSystemCursor::kWait); break;
    case 2: System().SetCursor(FWSystemCursor::kIBeam); break;
    default: break;
  }
}

void FWHideCursor() { System().ShowCursor(false); }
void FWShowCursor() { System().ShowCursor(true); }
void FWBeep() { System().Beep(); }

const FWScreen* FWGetMainScreen() {
  static FWScreen screen;
  // The one static record is overwritten by each call, so a caller that needs old bounds must copy
  // them.
  screen.next = nullptr;
  screen.rect = ClientRectInUnits();
  screen.bounds = screen.rect;
  screen.depth = static_cast<std::int16_t>(System().Screen().depth);
  screen.hasMenuBar = 1;
  return &screen;
}

FWRect MainScreenBounds() { return FWGetMainScreen()->bounds; }

void FWGetDesktopRect(FWRect& out) { out = ClientRectInUnits(); }

FWColor FWGetWindowTextColor() { return FWColor::FromWord(System().WindowTextColor()).WithAlpha(0); }

void FWPixelsToUnits(FWPoint& point, int originH, int originV) {
  float s = GetScreenScale();
  // The origin is in interface units, hence its scaling before the subtraction. With scale 2, c =
  // 101 and origin 10: (101 - 20) / 2 + 0.5 = 41. Floor, unlike a cast, also rounds negative
  // results consistently.
  auto convert = [s](int c, int origin) { return static_cast<int>(std::floor((c - s * origin) / s + 0.5f)); };
  point.Set(convert(point.h, originH), convert(point.v, originV));
}

void FWGetPreferencesFolderPath(FWString& out) {
  Atlas::FS_Locator folder;
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, folder);
  folder.GetPathText(out);
}

bool IsNonUSLocale() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    // An empty variable counts as unset and the next is tried. "de_DE.UTF-8" gives "DE" and true;
    // "en_US" and "C" give false.
    if (name && *name) break;
  }
  if (!name) return false;
  const char* underscore = std::strchr(name, '_');
  if (!underscore) return false;
  const std::string_view rest(underscore + 1);
  const std::string_view country = rest.substr(0, rest.find_first_of(".@"));
  return !country.empty() && country != "US";
}
