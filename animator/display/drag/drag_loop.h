#pragma once
// What the drag kinds' handlers share: the mouse in window points, the step
// loop with its redraws and constraint solving, the start values, the world
// point under the mouse and the editing of shown path keys.
#include <cmath>
#include <cstdint>

#include "animator/scene/rigging_services.h"
#include "animator/scene/element_drag.h"
#include "animator/views/transform_channel_binding.h"
#include "base/fw_rect.h"
#include "framework/platform_utilities.h"

struct Element;
class TWWindowView;

namespace drag_kinds {

constexpr std::uint16_t kKeyControl = 0x11;
constexpr std::uint16_t kKeyCapsLock = 0x14;

// The mouse as a point of the view's window.
FWPoint Mouse(TWWindowView* view);
inline bool Same(FWPoint a, FWPoint b) { return a.h == b.h && a.v == b.v; }
// A step's point: one past the largest double (far points turned or moved by
// far offsets) is not stored, and the element keeps the last good one.
inline bool Finite(const double v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The camera view's job for a drag elsewhere of one element: null unless the
// camera view is shown and looks through the element or the camera-view
// tracking preference is on.
ViewRedrawJob* Drag_NewCameraViewJobFor(Element* e);

// What a loop's redraw jobs follow: the dragged list, whose camera-view steps
// give way while the view's own pass has more to draw, or the one element of
// the camera and light value drags, whose camera-view steps never do.
// A move also names the element whose world point the view cursor follows.
struct RedrawSubject {
  const DependencyList* list = nullptr;
  Element* element = nullptr;
  Element* cursor = nullptr;
};

// The redraws of one handler's loop: the view's job and, for a drag outside
// the camera view of what it shows (or with the camera-view tracking
// preference on), the camera view's job for the subject.
class Redraws {
 public:
  explicit Redraws(TWWindowView* view, RedrawSubject subject = {});
  ~Redraws();
  Redraws(const Redraws&) = delete;
  Redraws& operator=(const Redraws&) = delete;
  // A poll: `moved` restarts the jobs, otherwise they take an idle step.
  void Continue(bool moved);

 private:
  std::int32_t Step(ViewRedrawJob* job, bool moved);

  DragViewServices* views_;
  TWWindowView* view_;
  ViewRedrawJob* job_ = nullptr;
  ViewRedrawJob* cameraJob_ = nullptr;
  bool cameraYields_ = true;
  Element* cursor_ = nullptr;
};

// Solves the dependants and shows the list's values.
void Solve(const DependencyList& list);

// A value of a live-value kind in the element's open dialog.
void Show(Element* e, std::int32_t valueKind, const double value[3]);
void Show(Element* e, std::int32_t valueKind, double value);
// A moved element's world position in the locator palette and the view's
// coordinate read-out.
void ShowWorldPosition(TWWindowView* view, Element* e);

// Calls step with every new mouse point while a button is held; a step that
// answers true changed the scene.  Without dependants to solve:
template <class Step>
void Follow(TWWindowView* view, FWPoint start, Step step, RedrawSubject subject = {}) {
  Redraws redraws(view, subject);
  FWPoint last = start;
  while (FWIsMouseButtonDown()) {
    const FWPoint point = Mouse(view);
    bool moved = false;
    if (!Same(point, last)) {
      moved = step(point);
      last = point;
    }
    redraws.Continue(moved);
  }
}

// Follow, solving the dependants after every step that changed the scene.
// The camera view follows the list, or with `e` that element alone.
template <class Step>
void Track(TWWindowView* view, FWPoint start, const DependencyList& list, Step step, Element* e = nullptr) {
  Follow(
      view, start,
      [&](FWPoint point) {
        const bool moved = step(point);
        if (moved) Solve(list);
        return moved;
      },
      e ? RedrawSubject{nullptr, e} : RedrawSubject{&list, nullptr});
}

// Track for the moves: after each solve the element's world position shows
// in the locator and the coordinate read-out.
template <class Step>
void TrackMove(TWWindowView* view, FWPoint start, const DependencyList& list, Element* e, Step step) {
  Follow(
      view, start,
      [&](FWPoint point) {
        const bool moved = step(point);
        if (moved) {
          Solve(list);
          ShowWorldPosition(view, e);
        }
        return moved;
      },
      RedrawSubject{&list, nullptr, e});
}

// The element's transform when the drag began, in its parent's space: the
// aim point (rotation modes 1 and 2) or the angles (mode 3) in `aim`.
struct Start {
  double position[3] = {0, 0, 0}, aim[3] = {0, 0, 0}, roll = 0, scale[3] = {1, 1, 1};
};

// The world point under a window point in the plane through `through` that
// faces the view (the origin by default).
bool WorldAt(TWWindowView* view, FWPoint point, double out[3], const double* through = nullptr);
// A window point of a world point; false when it has no finite one.
bool WindowAt(TWWindowView* view, const double world[3], FWPoint* out);
// Whether two points of the element's parent space show on different window
// points (false when either has none).
bool Drag_PointsApartOnScreen(TWWindowView* view, const Element* e, const double a[3], const double b[3]);

// The path keys of the dragged points while their paths are shown: the key
// at the current time, or with Ctrl at the start every selected key, moved
// by each step's change.  The start is recorded in the open step.
class PathEdit {
 public:
  enum Point { kPosition = 1, kAim = 2, kBoth = 3 };
  PathEdit(Element* e, Point points, const double* startPosition, const double* startAim);
  // A single point: position or aim.
  PathEdit(Element* e, Point point, const double start[3])
      : PathEdit(e, point, point == kAim ? nullptr : start, point == kAim ? start : nullptr) {}
  void Step(const double* position, const double* previousPosition, const double* aim, const double* previousAim);
  void Step(const double now[3], const double previous[3]) {
    if (points_ == kAim)
      Step(nullptr, nullptr, now, previous);
    else
      Step(now, previous, nullptr, nullptr);
  }

 private:
  TransformChannelBinding path_;
  Point points_;
  bool position_ = false, aim_ = false, shifted_ = false;
};

// The grid catches the point while snapping is on or Caps Lock is.
void SnapWhileCapsLock(double q[3], void* context);

}  // namespace drag_kinds
