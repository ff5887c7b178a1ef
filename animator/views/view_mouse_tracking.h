#pragma once
// Following the mouse while its button is held, for every view of the
// program: waiting for a drag or the release, the XOR rubber band, the
// drag constraint of the selection tool and the zoom animation.  The loops
// poll the pointer and wait on the framework's clock between polls, so a
// headless run follows the scripted pointer and the virtual clock.
#include <cstdint>
#include <functional>

#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;

// One tick of waiting between two polls of the pointer: blocks on the
// framework's clock instead of spinning.
void WaitOneTick();
// Returns once the mouse button is up.
void FWWaitMouseUp();
// While the button is held, reads the mouse (window coordinates) until it
// differs from the point: true, a drag begins; false when the button is
// released first.  `moved`, when given, takes the point the drag began at.
bool FWWaitMouseMoved(FWWindow* window, FWPoint point, FWPoint* moved = nullptr);
bool FWPointsDiffer(FWWindow* window, FWPoint a, FWPoint b);
// While the button is held, tells `moved` each mouse point (window
// coordinates) that differs from the last; answers the last point.
FWPoint FWFollowMouse(FWWindow* window, FWPoint start, const std::function<void(FWPoint)>& moved);
// True when the horizontal coordinates differ.
bool FWVerticalDiffers(FWWindow* window, FWPoint a, FWPoint b);

// Frames, in XOR, the rectangle spanned by the start point and the mouse,
// both kept inside the bounds, until the button is released; erases it.
// True with the rectangle when it is at least 4 x 4, else false with the
// result cleared.  False at once without a context.
bool FWTrackRubberBand(FWWindow* window, FWDrawContext* context, FWPoint start, const FWRect& bounds,
                       FWRect& result);
// The same on the drawing context of a view window's engine port, or on a
// context of the window made for the band.
bool TrackRubberBandInWindow(FWWindow* window, FWPoint start, const FWRect& bounds, FWRect& result);

// Frames, in XOR, the circle round the centre through the mouse until the
// button is released, telling `moved` each new mouse point; erases it and
// answers the last point.  The context is the one the rubber band takes.
FWPoint TrackRubberCircleInWindow(FWWindow* window, FWPoint centre, const std::function<void(FWPoint)>& moved);

// The selection tool's drag constraint: mode 1 keeps the anchor's vertical
// coordinate, 2 its horizontal one, 3 projects the point on the line through
// the anchor at the constraint angle; other modes and other tools leave it.
void ConstrainDragPoint(FWWindow* window, FWPoint& point, FWPoint anchor);
// The rule itself, for a given mode and angle in degrees.
void ConstrainPointToMode(std::int32_t mode, double degrees, FWPoint& point, FWPoint anchor);

// Ten XOR frames from one rectangle towards the other, one per tick, then
// the same ten again, which erases them.
void AnimateZoomRect(FWWindow* window, const FWRect& from, const FWRect& to);
void AnimateZoomRectOn(FWDrawContext* context, const FWRect& from, const FWRect& to);
