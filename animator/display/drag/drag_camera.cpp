// The camera view's navigation and the camera, light and IK handle values
// that a drag changes.
#include <algorithm>
#include <cmath>
#include <functional>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drag/drag_handlers.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/shell/drag_routines.h"
#include "base/math/matrix.h"

namespace drag_kinds {

namespace {

// Held during a pan or a shift, X keeps the horizontal part of the motion and Y the vertical part;
// with both held nothing moves.
constexpr std::uint16_t kKeyX = 0x58, kKeyY = 0x59;

Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// The fallback is loaded first, so it remains the answer when the element has no such channel.
double Current(Element* e, std::int32_t id, double fallback) {
  double v = fallback;
  if (Channel* c = Find(e, id)) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

void StoreCurrent(Element* e, std::int32_t id, double v) {
  if (Channel* c = Find(e, id)) Channel_StoreCurrent(c, ValueTypeDouble, &v);
}

// Keeps an angle strictly between 0 and 180 degrees: 200 and 180 both become 179.99, and 0 or -5
// becomes 0.0001.
double ConeLimit(double v) { return v >= 180 ? 179.99 : v <= 0 ? 0.0001 : v; }

// The camera view shows a zoom or shift the drag has not written yet; a
// drag that ends by a throw writes nothing, so the view shows the start
// again.
class ShownUntilCommitted {
 public:
  // The callable is only stored here and runs in the destructor, so whatever it captures by
  // reference must be declared before the guard.
  template <class Show>
  explicit ShownUntilCommitted(Show show) : putBack_(show) {}
  ~ShownUntilCommitted() {
    if (!done_) putBack_();
  }
  ShownUntilCommitted(const ShownUntilCommitted&) = delete;
  ShownUntilCommitted& operator=(const ShownUntilCommitted&) = delete;
  void Done() { done_ = true; }

 private:
  std::function<void()> putBack_;
  bool done_ = false;
};

// Orthonormalizing first takes out scale, so the transpose of the result is its inverse. The orbit
// and pan code relies on that.
Atlas::Matrix4 RotationOf(const Atlas::Matrix4& m) {
  Atlas::Matrix4 orthonormal, rotation;
  Atlas::MatrixOrthonormalize(m, orthonormal);
  Atlas::MatrixRotationPart(orthonormal, rotation);
  return rotation;
}

// Works on a copy, so v and out may be the same array, as in most calls below.
void Turn(const double v[3], const Atlas::Matrix4& m, double out[3]) {
  double p[3] = {v[0], v[1], v[2]};
  Atlas::TransformPointInPlace(p[0], p[1], p[2], m);
  std::copy(p, p + 3, out);
}

}  // namespace

// The factor f is taken from the start point to the current one and multiplies the start values,
// so rounding does not build up over a long drag. The result in secondScalar is the new zoom for a
// camera, but the bare factor for a light.
void DragZoomOrCone(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, const Start& s,
                    DragResult& r) {
  const int kind = Atlas::ObjectNodeKind(e);
  if (kind != kKindCamera && kind != kKindLight) return;
  DragViewServices* views = DragViews::Get();
  const double zoom0 = Current(e, 2000, 1), edge0 = Current(e, 2010, 0);
  double last = kind == kKindCamera ? zoom0 : 1;
  r.secondScalar = last;
  // Runs on success as well as on a throw: a light's channels hold the preview angles only while
  // the drag lasts.
  struct PutBack {
    Element* e;
    bool light;
    double cone, edge;
    // The commit multiplies the start angles, and undo starts from them.
    ~PutBack() {
      if (!light) return;
      StoreCurrent(e, 2000, cone);
      StoreCurrent(e, 2010, edge);
    }
  } putBack{e, kind == kKindLight, zoom0, edge0};
  ShownUntilCommitted shown([&] {
    if (views && kind == kKindCamera) views->DragView_ShowCameraZoom(view, zoom0);
  });
  Track(view, start, list, [&](FWPoint point) {
    const double f = Time_TrackingSpeed(start, point);
    if (kind == kKindCamera) {
      double zoom = f * zoom0;
      // Written as a negated test so that a zoom that is no number also becomes 0.01.
      if (!(zoom > 0)) zoom = 0.01;
      if (zoom == last) return false;
      last = zoom;
      if (views) views->DragView_ShowCameraZoom(view, zoom);
      Show(e, 40, zoom);
    } else {
      if (f == last) return false;
      last = f;
      // Only the previewed angles are limited. With a start cone of 60, f = 2 shows 120 and f = 4
      // shows 179.99, while the result still carries f = 4.
      StoreCurrent(e, 2000, ConeLimit(f * zoom0));
      StoreCurrent(e, 2010, ConeLimit(f * edge0));
      Show(e, 41, f);
      Show(e, 42, f);
    }
    return true;
  }, e);
  (void)s;
  // Reached only when Track returns normally; after a throw the guard shows the starting zoom
  // again.
  shown.Done();
  r.secondScalar = last;
}

// Kind 44 swings the position round the aim; any other kind swings the aim round the position. The
// roll stays at its start value.
void DragCameraOrbit(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                     const Start& s, DragResult& r) {
  DragViewServices* views = DragViews::Get();
  const FWRect rect = views ? views->DragView_Rect(view) : FWRect();
  Atlas::Matrix4 world, local, parentToWorld;
  Element_GetWorldMatrix(e, &world);
  Element_GetCachedMatrix4(e, &parentToWorld);
  const Atlas::Matrix4 orientation0 = RotationOf(world);
  const Atlas::Matrix4 parentRotation = RotationOf(parentToWorld);
  Atlas::Matrix4 toParent, toCamera;
  Atlas::MatrixTranspose(parentRotation, toParent);
  Atlas::MatrixTranspose(orientation0, toCamera);
  // The moving point's offset from the fixed one, kept in the camera's
  // frame while the frame turns.
  const bool orbit = kind == 44;
  const double* fixed = orbit ? s.aim : s.position;
  const double* moving0 = orbit ? s.position : s.aim;
  double offset[3] = {moving0[0] - fixed[0], moving0[1] - fixed[1], moving0[2] - fixed[2]};
  // The offset goes from the parent's space to world space and then into the camera's starting
  // frame. Each mouse step applies the current orientation and toParent to bring it back.
  Turn(offset, parentRotation, offset);
  Turn(offset, toCamera, offset);
  Atlas::Matrix4 orientation = orientation0;
  double moving[3] = {moving0[0], moving0[1], moving0[2]};
  FWPoint previous = start;
  Track(view, start, list, [&](FWPoint point) {
    Atlas::Matrix4 turned;
    // The look turns the other way round.
    if (orbit)
      TrackballMatrix(rect, previous, point, turned, &orientation);
    else
      TrackballMatrix(rect, point, previous, turned, &orientation);
    // Turns accumulate from point to point, so both are advanced even when the check below rejects
    // the new position.
    previous = point;
    orientation = turned;
    double v[3];
    Turn(offset, orientation, v);
    Turn(v, toParent, v);
    double next[3] = {fixed[0] + v[0], fixed[1] + v[1], fixed[2] + v[2]};
    if (!Finite(next) || std::equal(next, next + 3, moving)) return false;
    std::copy(next, next + 3, moving);
    if (orbit)
      Element_RotateApply(e, moving, s.aim, s.roll);
    else
      Element_RotateApply(e, s.position, moving, s.roll);
    Show(e, orbit ? 1 : 2, moving);
    return true;
  });
  // Only the point that moved is written; without any movement it is the starting one.
  std::copy(moving, moving + 3, orbit ? r.first : r.second);
}

// Position and aim take the same step, so the viewing direction and the distance between them are
// kept.
void DragCameraPan(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, const Start& s,
                   DragResult& r) {
  DragViewServices* views = DragViews::Get();
  const double d = std::sqrt((s.aim[0] - s.position[0]) * (s.aim[0] - s.position[0]) +
                             (s.aim[1] - s.position[1]) * (s.aim[1] - s.position[1]) +
                             (s.aim[2] - s.position[2]) * (s.aim[2] - s.position[2]));
  Atlas::Matrix4 viewMatrix, inverse, parentToWorld;
  if (views) views->DragView_Matrix(view, &viewMatrix);
  // A view matrix without an inverse ends the pan before the element or the result is touched.
  if (!Atlas::MatrixInvert(viewMatrix, inverse)) return;
  const Atlas::Matrix4 toWorld = RotationOf(inverse);
  Element_GetCachedMatrix4(e, &parentToWorld);
  Atlas::Matrix4 toParent;
  Atlas::MatrixTranspose(RotationOf(parentToWorld), toParent);
  double position[3] = {s.position[0], s.position[1], s.position[2]};
  double aim[3] = {s.aim[0], s.aim[1], s.aim[2]};
  FWPoint previous = start;
  Track(view, start, list, [&](FWPoint point) {
    double scale = 1, aspect = 1;
    if (views) views->DragView_ScaleAndAspect(view, &scale, &aspect);
    double mx = 1, my = 1;
    // Pixels become distance at the depth of the aim point. With d = 200, scale = 100 and aspect =
    // 1, a pixel is worth 2 units, so moving the mouse 5 pixels left gives a step of 10. When d or
    // scale is 0 a pixel counts as one unit.
    if (d != 0 && scale != 0) mx = d * aspect / scale, my = d / scale;
    double step[3] = {(previous.h - point.h) * mx, (previous.v - point.v) * my, 0};
    // Updated before the key tests, so motion along a locked axis is dropped and does not jump in
    // when the key is released.
    previous = point;
    if (FWIsKeyDown(kKeyX)) step[1] = 0;
    if (FWIsKeyDown(kKeyY)) step[0] = 0;
    if (step[0] == 0 && step[1] == 0) return false;
    // The step is measured along the view's axes, while position and aim are in the parent's
    // space, so it is turned through world space.
    Turn(step, toWorld, step);
    Turn(step, toParent, step);
    // A view whose scale or aspect is no number gives no distance to pan.
    if (!std::isfinite(step[0]) || !std::isfinite(step[1]) || !std::isfinite(step[2])) return false;
    for (int i = 0; i < 3; ++i) position[i] += step[i], aim[i] += step[i];
    Element_RotateApply(e, position, aim, s.roll);
    Show(e, 1, position);
    Show(e, 2, aim);
    return true;
  });
  std::copy(position, position + 3, r.first);
  std::copy(aim, aim + 3, r.second);
}

void DragCameraShift(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, DragResult& r) {
  double h = Current(e, 2070, 0), v = Current(e, 2060, 0);
  // Set before the frame check, so an early return still reports the current shift.
  r.first[0] = h, r.first[1] = v;
  DragViewServices* views = DragViews::Get();
  const FWRect frame = views ? views->DragView_CameraFrame(view) : FWRect();
  // An empty frame has no size to measure the shift by.
  if (frame.Width() <= 0 || frame.Height() <= 0) return;
  // Separate copies, because h and v change during the drag and the guard must show the starting
  // shift.
  const double h0 = h, v0 = v;
  ShownUntilCommitted shown([&] {
    if (views) views->DragView_ShowCameraShift(view, h0, v0);
  });
  FWPoint previous = start;
  Track(view, start, list, [&](FWPoint point) {
    int dh = point.h - previous.h, dv = point.v - previous.v;
    previous = point;
    if (FWIsKeyDown(kKeyX)) dv = 0;
    if (FWIsKeyDown(kKeyY)) dh = 0;
    if (dh == 0 && dv == 0) return false;
    // The shift is a fraction of the camera frame: 64 pixels across a frame 640 wide add 0.1.
    h += double(dh) / frame.Width();
    v += double(dv) / frame.Height();
    if (views) views->DragView_ShowCameraShift(view, h, v);
    const double shift[3] = {h, v, 0};
    Show(e, 43, shift);
    return true;
  }, e);
  shown.Done();
  r.first[0] = h, r.first[1] = v;
}

// The value changes by one per horizontal pixel, measured from the start: from 10, a point 30
// pixels to the right gives 40. Vertical motion has no effect.
void DragIKHandleValue(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, DragResult& r) {
  if (Atlas::ObjectNodeKind(e) != kKindIKHandle) return;
  const double start0 = Current(e, 2000, 0);
  double value = start0;
  r.firstScalar = value;
  Track(view, start, list, [&](FWPoint point) {
    const double next = start0 + (point.h - start.h);
    if (next == value) return false;
    value = next;
    StoreCurrent(e, 2000, value);
    Show(e, 60, value);
    return true;
  });
  r.firstScalar = value;
}

}  // namespace drag_kinds
