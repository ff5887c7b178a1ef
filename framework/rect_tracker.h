#pragma once
// A rectangle the user draws and adjusts inside a picture (a camera view's
// render region, the crop of a preview): shown as an inverted outline, it
// follows the corner, edge or inside the mouse went down on, stays inside a
// limit rectangle and never turns inside out.
#include <cstdint>

#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;

enum RectTrackerHandle : std::int32_t {
  kTrackNone = 0,
  kTrackBottomRight = 1,
  kTrackBottomLeft = 2,
  kTrackTopLeft = 3,
  kTrackTopRight = 4,
  kTrackMove = 5,
  kTrackNew = 6,  // continues as the bottom-right corner
  kTrackLeft = 7,
  kTrackRight = 8,
  kTrackTop = 9,
  kTrackBottom = 10,
  // The edges moved with the opposite one mirrored about the centre.
  kTrackLeftSymmetric = 11,
  kTrackRightSymmetric = 12,
  kTrackTopSymmetric = 13,
  kTrackBottomSymmetric = 14,
};

struct RectTrackRequest {
  FWWindow* window = nullptr;
  FWPoint where;               // the press, window coordinates
  std::int32_t handle = 0;     // in: non-zero allows a new rectangle; out: the handle the press took
  bool symmetric = false;      // edges move symmetrically about the centre
};

class RectTracker {
 public:
  static constexpr int kTolerance = 5;

  // Rectangle and limit all 0, shown.
  void Reset();
  // Null rectangle: all 0; null limit: the rectangle.
  void Init(const FWRect* rect, const FWRect* limit);
  // Frames the rectangle inverted when shown; the context's pen mode and
  // colours come back afterwards.
  void Draw(FWDrawContext& context) const;
  // Follows the mouse until the button is up and keeps the last rectangle.
  void Track(RectTrackRequest& request);

  // The handle a press at the point takes (kTrackNone: nothing happens).
  std::int32_t HitTest(FWPoint p, bool allowNew) const;

  const FWRect& Rect() const { return rect_; }
  const FWRect& Limit() const { return limit_; }
  bool Shown() const { return (flags_ >> 31) & 1u; }

 private:
  FWRect rect_;
  FWRect limit_;
  std::uint32_t flags_ = 1u << 31;
};

// One drag: the handle, its offsets and the rectangle as the mouse moves.
class RectDrag {
 public:
  // Starts a drag of handle (as HitTest gave it) at the press.
  RectDrag(const FWRect& rect, const FWRect& limit, std::int32_t handle, FWPoint press, bool symmetric);
  // The rectangle for the mouse at p; the handle may change on the way.
  void MoveTo(FWPoint p);
  const FWRect& Rect() const { return rect_; }
  std::int32_t Handle() const { return handle_; }

 private:
  void CrossOver(int h, int v);
  FWRect rect_, start_, limit_;
  std::int32_t handle_;
  FWPoint press_;
  int offsetH_ = 0, offsetV_ = 0;  // the mouse less the grabbed sides at the press
  int centerH_ = 0, centerV_ = 0;
};
