#pragma once
// The rubber-band editor of a crop rectangle shown inside a preview: the
// press on an edge or a corner moves it, inside the rectangle the whole
// rectangle moves, always inside the limit rectangle it is shown in.
#include <cstdint>
#include <functional>

#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;

// The parts of the rectangle a press takes: edges, and all four to move it.
enum CropGrip : std::uint32_t {
  kCropGripNone = 0,
  kCropGripLeft = 1,
  kCropGripTop = 2,
  kCropGripRight = 4,
  kCropGripBottom = 8,
  kCropGripWhole = 15
};

class CropTracker {
 public:
  CropTracker() = default;
  // A limit that does not hold the rectangle holds it from then on.
  void Set(const FWRect& rect, const FWRect& limit);
  void GetRect(FWRect& out) const { out = rect_; }
  const FWRect& Rect() const { return rect_; }
  const FWRect& Limit() const { return limit_; }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // Frames the rectangle when visible.
  void Draw(FWDrawContext* context) const;
  // What a press at the point takes: an edge or corner within a few pixels,
  // else the whole rectangle inside it, else nothing.
  std::uint32_t GripAt(FWPoint point) const;
  // Idle work: over a part a press would take, the cursor of the way it
  // moves; back to the arrow once the mouse leaves them.  Answers the part
  // under the mouse.
  std::uint32_t Idle(FWWindow* window);

 private:
  friend bool TrackCrop(CropTracker& tracker, FWWindow* window, FWPoint press, bool control, bool shift,
                        const std::function<void(const FWRect&)>& moved);
  FWRect rect_;
  FWRect limit_;
  bool visible_ = true;
  std::int32_t shownCursor_ = 0;  // set by Idle, 0 while none is
};

// The cursor over a grip: the views' move cursor for the whole rectangle
// and corners, their x and y move cursors for the side and the top or
// bottom edges; 0 for none.
std::int32_t CropGripCursor(std::uint32_t grip);

// The rectangle after the parts of the grip moved by (dh, dv): a moved
// rectangle stays whole inside the limit, a moved edge stops at the limit
// and one pixel short of the opposite edge.
FWRect CropTrackerMoved(const FWRect& start, const FWRect& limit, std::uint32_t grip, int dh, int dv);

// Follows the press until the release, telling `moved` each new rectangle,
// and leaves the last one in the tracker: true when it changed.  The two
// modifier options (Control and Shift) are taken as given; neither changes
// the drag.
bool TrackCrop(CropTracker& tracker, FWWindow* window, FWPoint press, bool control, bool shift,
               const std::function<void(const FWRect&)>& moved = {});
