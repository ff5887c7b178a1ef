#pragma once
// The framework event record: what the run loop makes of a native message and
// what the dispatcher hands along the handler chain.

#include <cstdint>

#include "base/fw_rect.h"

class FWWindow;

enum FWEventKind : std::int32_t {
  kNoEvent = 0,
  kFrameMouseDownEvent = 1,  // press in the frame strip
  kResizeEvent = 2,
  kMoveEvent = 3,
  kCloseEvent = 4,
  kZoomEvent = 5,
  kUpdateEvent = 6,
  kActivateEvent = 7,
  kMouseDownEvent = 8,
  kMouseUpEvent = 9,
  kMouseMovedEvent = 10,
  kKeyDownEvent = 11,
  kKeyUpEvent = 12,
  kAutoKeyEvent = 13,
  kCutEvent = 14,
  kCopyEvent = 15,
  kPasteEvent = 16,
  kClearEvent = 17,
  kSelectAllEvent = 18,
  kSelectNoneEvent = 19,
};

// Modifier bits of FWEvent::modifiers (and FWGetModifiers).
enum : std::uint16_t {
  kSpaceModifier = 0x0002,
  kControlModifier = 0x0100,
  kShiftModifier = 0x0200,
  kCapsLockModifier = 0x0400,
  kAltModifier = 0x0800,
  kContextModifier = 0x1000,  // F1 held, or the right button
};

struct FWEvent {
  std::int32_t kind = kNoEvent;
  std::int32_t when = 0;        // ticks at translation
  FWWindow* window = nullptr;
  // Keys: character in bits 0-7, key code in bits 8-15.  Presses: 1 for a
  // double click.  Frame presses: the frame part.  Activate: non-zero = on.
  std::int32_t message = 0;
  std::int32_t reserved1 = 0;
  FWPoint where;                // window units, vertical first
  FWPoint globalWhere;          // main frame client area, units
  FWPoint reserved2;
  std::uint16_t modifiers = 0;

  FWEvent() = default;
  FWEvent(std::int32_t kind_, FWWindow* window_, std::uint16_t modifiers_)
      : kind(kind_), window(window_), modifiers(modifiers_) {}

  bool IsControlDown() const { return (modifiers & kControlModifier) != 0; }
  bool IsShiftDown() const { return (modifiers & kShiftModifier) != 0; }
  bool IsAltDown() const { return (modifiers & kAltModifier) != 0; }
  bool IsContextClick() const { return (modifiers & kContextModifier) != 0; }
  std::uint8_t GetKeyChar() const { return static_cast<std::uint8_t>(message & 0xFF); }
  std::int32_t GetKeyCode() const { return message >> 8; }
};
