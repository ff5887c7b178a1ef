#pragma once
// The idle-time choice of the mouse cursor for whatever window lies under
// the mouse: what kind of window and part the point is on, then the cursor
// by the modifier keys, that hit and the interactive tool state.
#include <cstdint>

#include "base/fw_rect.h"

class FWWindow;

enum WindowHitCode : std::int16_t {
  kHitNone = 0,
  kHitEditedText = 1,
  kHitWorldView = 2,
  kHitDialogPreview = 3,
  kHitDisplay = 4,
  kHitPalette = 5,
  kHitInactive = 6,
  kHitLayoutDivider = 7,
  kHitPathCurves = 8,
  kHitCameraView = 9,
  kHitCameraFrame = 10,
  kHitLayoutGrid = 12,
};

// The point in units of the main frame window.
WindowHitCode ClassifyWindowUnderMouse(FWPoint global, FWWindow** window);

// The cursor for modifiers (bit 0 Alt, 1 Shift, 2 Control, 3 F1, 4 Space,
// 6 O, 7 F) over a hit; 0 leaves the cursor as it is.
std::int32_t ChooseCursor(std::uint32_t modifiers, WindowHitCode hit, FWWindow* window);

// Re-chooses at most once per 60 ticks while the modifiers and the mouse
// stay the same.
void UpdateCursorUnderMouse();
// Stores the state and answers whether it differs or the deadline passed.
bool CursorNeedsUpdate(std::uint32_t modifiers, FWPoint point, std::uint32_t now);
// Forgets the stored state (a new program run, a test).
void CursorChoice_Reset();
