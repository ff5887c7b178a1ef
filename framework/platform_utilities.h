#pragma once
// Small platform services of the framework: ticks, modifier keys and the
// mouse, cursors, the screen list and unit conversion, answered through the
// window system.  Text services and ticks live in the base library.

#include <cstdint>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "base/ticks.h"
#include "framework/draw/fw_color.h"
#include "framework/window_system.h"

std::uint32_t FWDoubleClickTicks();
std::uint32_t FWCaretBlinkTicks();

// The modifier word (bits as FWEvent::modifiers) of the keys held when the
// message being handled happened.
std::uint16_t FWGetModifiers();
// These poll the input as it is now, for loops that take no messages.
// Non-zero while the key is held, bit 0 set; for F1 also while the right
// button is held (the context click).
std::uint16_t FWIsKeyDown(std::uint16_t virtualKey);
bool FWIsKeyToggled(std::uint16_t virtualKey);
std::uint16_t FWIsEscapeDown();
bool FWIsMouseButtonDown();
// The mouse in interface units of the main frame window's client area.
void FWGetGlobalMouse(FWPoint& out);
void FWSetMousePosition(FWPoint p);

// 0 arrow, 1 wait, 2 I-beam; other kinds do nothing.
void FWSetCursor(int kind);
// Sets a cursor made from an image; 0 does nothing.
void FWSetCursorHandle(FWCursorHandle cursor);
// The colour cursor of the 'crsr' resource with that id; 0 when it is missing
// or malformed.  The caller destroys it with FWDestroyIcon.
FWCursorHandle FWLoadColorCursor(int id);
FWCursorHandle FWCopyIcon(FWCursorHandle cursor);
void FWDestroyIcon(FWCursorHandle cursor);
void FWHideCursor();
void FWShowCursor();
void FWBeep();

// The screen list: one record for the main frame window's client area,
// refilled on every call.
const FWScreen* FWGetMainScreen();
// The main screen's bounds: the main frame's client area, where global
// coordinates live.
FWRect MainScreenBounds();
void FWGetDesktopRect(FWRect& out);
// The colour of text in windows the user's settings ask for, alpha 0.
FWColor FWGetWindowTextColor();
// The user's country is known and is not "US" (LC_ALL, else LC_CTYPE, else
// LANG, in the form language_COUNTRY): controls then draw and edit their
// texts in the regional font.
bool IsNonUSLocale();
// The path of the program's preferences folder (named folder -3).
void FWGetPreferencesFolderPath(FWString& out);

// Pixels to interface units: floor((c - scale * origin) / scale + 0.5).
void FWPixelsToUnits(FWPoint& point, int originH, int originV);
