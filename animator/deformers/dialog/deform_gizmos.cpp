// The views' manipulator drags of the deformation dialog's current region:
// the move handle moves it, the rotate handle turns it and the scale handle
// scales its box, each drag one undo step.  The region follows the mouse
// without undo while the button is held; on release it goes back to where
// it started and the setter stores the final value as one step.
#include <algorithm>
#include <cmath>

#include "animator/deformers/deform_gizmo_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/dialog/deform_dialog.h"
#include "animator/deformers/dialog/deform_view_click.h"
#include "animator/deformers/region_editing.h"
#include "animator/display/drag/drag_handlers.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_drag.h"
#include "base/math/matrix.h"

// What the views hand back to the click: the dialog's selection is its own.
struct DeformGizmoRecords {};

namespace {

constexpr std::int32_t kShowPosition = 1001, kShowRotationX = 1002, kShowMinimum = 1005, kShowMaximum = 1006;

bool Finite(const DeformPoint& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The current region of the dialog when it belongs to the context.
DeformRegion* CurrentRegion(DeformerContext* context) {
  return context && context == DeformDialogGetContext() ? DeformDialogGetRegion() : nullptr;
}

// A world displacement in the element's own space (translation left out).
DeformPoint ToElement(Element* element, const double world[3]) {
  Atlas::Matrix4 toWorld, toElement;
  Element_GetWorldMatrix(element, &toWorld);
  if (!Atlas::MatrixInvert(toWorld, toElement)) return {0, 0, 0};
  double origin[3] = {0, 0, 0}, moved[3] = {world[0], world[1], world[2]};
  Atlas::TransformPointInPlace(origin[0], origin[1], origin[2], toElement);
  Atlas::TransformPointInPlace(moved[0], moved[1], moved[2], toElement);
  return {moved[0] - origin[0], moved[1] - origin[1], moved[2] - origin[2]};
}

class RegionGizmos final : public DeformGizmoServices {
 public:
  DeformerContext* DeformGizmo_CurrentContext() override {
    return DeformDialogIsActive() && DeformDialogGetRegion() ? DeformDialogGetContext() : nullptr;
  }
  Element* DeformGizmo_ContextElement(DeformerContext* context) override {
    return context ? context->owner : nullptr;
  }
  // The regions and the current deformer's handles answer a click away
  // from the manipulator.
  DeformGizmoRecords* DeformGizmo_Records(DeformerContext* context) override {
    return context && context == DeformGizmo_CurrentContext() ? &records_ : nullptr;
  }
  TWWindowView* DeformGizmo_SetPickWindow(DeformerContext*, TWWindowView* window) override {
    std::swap(window, pickWindow_);
    return window;
  }
  // The manipulator sits at the region's origin: no control point is hit.
  std::int32_t Deformer_HitGizmo(DeformerContext* context, DeformGizmoRecords*, ViewRecord*, FWPoint,
                                 Atlas::Matrix4* frame) override {
    if (CurrentRegion(context)) DeformDialogRegionWorldMatrix(frame);
    return 0;
  }

  // 100 in the view plane, 101 to 103 along the region's own x, y or z.
  bool DeformGizmo_MoveDrag(TWWindowView* view, FWPoint point, DeformerContext* context, DeformGizmoRecords*,
                            const DependencyList& list, std::int16_t kind) override {
    DeformRegion* region = CurrentRegion(context);
    if (!region || kind < 100 || kind > 103) return false;
    Atlas::Matrix4 frame;
    DeformDialogRegionWorldMatrix(&frame);
    const double through[3] = {frame.m[3][0], frame.m[3][1], frame.m[3][2]};
    double anchor[3];
    if (!drag_kinds::WorldAt(view, point, anchor, through)) return false;
    double axis[3] = {0, 0, 0};
    if (kind > 100) {
      const int row = kind - 101;
      const double length = std::hypot(frame.m[row][0], frame.m[row][1], frame.m[row][2]);
      if (!(length > 0) || !std::isfinite(length)) return false;
      for (int i = 0; i < 3; ++i) axis[i] = frame.m[row][i] / length;
    }
    const DeformPoint start = region->record.settings.position;
    return Drag(view, point, list, start, [&](FWPoint at, DeformPoint& next) {
      double q[3];
      if (!drag_kinds::WorldAt(view, at, q, through)) return false;
      double d[3] = {q[0] - anchor[0], q[1] - anchor[1], q[2] - anchor[2]};
      if (kind > 100) {
        const double along = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
        for (int i = 0; i < 3; ++i) d[i] = along * axis[i];
      }
      const DeformPoint local = ToElement(context->owner, d);
      for (int i = 0; i < 3; ++i) next[i] = start[i] + local[i];
      return true;
    }, [&](const DeformPoint& p) {
      DeformRegionTrackPosition(context, region, p);
      DeformDialogShowValue(kShowPosition, p.data());
    }, [&](const DeformPoint& p) { DeformRegionSetPosition(context, region, p); });
  }

  // A degree per pixel: the rings turn about their axis by the horizontal
  // motion, the inner sphere about x and y by the vertical and horizontal
  // motion, the outer sphere about z.
  bool DeformGizmo_RotateDrag(TWWindowView* view, FWPoint point, DeformerContext* context, DeformGizmoRecords*,
                              const DependencyList& list, std::int16_t kind) override {
    DeformRegion* region = CurrentRegion(context);
    if (!region || kind < 27 || kind > 31) return false;
    const DeformPoint start = region->record.settings.rotation;
    return Drag(view, point, list, start, [&](FWPoint at, DeformPoint& next) {
      const double dh = at.h - point.h, dv = at.v - point.v;
      next = start;
      if (kind >= 28 && kind <= 30) next[kind - 28] += dh;
      else if (kind == 27) next[0] += dv, next[1] += dh;
      else next[2] += dh;
      return true;
    }, [&](const DeformPoint& angles) {
      DeformRegionTrackRotation(context, region, angles);
      for (int i = 0; i < 3; ++i) DeformDialogShowValue(kShowRotationX + i, &angles[i]);
    }, [&](const DeformPoint& angles) { DeformRegionSetRotation(context, region, angles); });
  }

  // The box about the region's origin by the tracking speed of the
  // horizontal motion: 32 every axis, 33 to 35 one.
  bool DeformGizmo_ScaleDrag(TWWindowView* view, FWPoint point, DeformerContext* context, DeformGizmoRecords*,
                             const DependencyList& list, std::int16_t kind) override {
    DeformRegion* region = CurrentRegion(context);
    if (!region || kind < 32 || kind > 35) return false;
    DeformerNode* instance = DeformDialogGetInstance();
    const DeformPoint low = region->record.settings.box.minimum, high = region->record.settings.box.maximum;
    DeformPoint minimum = low;
    auto scaled = [&](const DeformPoint& corner, const DeformPoint& factor) {
      DeformPoint out;
      for (int i = 0; i < 3; ++i) out[i] = corner[i] * factor[i];
      return out;
    };
    return Drag(view, point, list, DeformPoint{1, 1, 1}, [&](FWPoint at, DeformPoint& factor) {
      const double f = Time_TrackingSpeed(point, at);
      factor = {1, 1, 1};
      if (kind == 32) factor = {f, f, f};
      else factor[kind - 33] = f;
      return true;
    }, [&](const DeformPoint& factor) {
      minimum = scaled(low, factor);
      const DeformPoint maximum = scaled(high, factor);
      DeformRegionTrackBox(context, region, instance, minimum, maximum);
      DeformDialogShowValue(kShowMinimum, minimum.data());
      DeformDialogShowValue(kShowMaximum, maximum.data());
    }, [&](const DeformPoint& factor) {
      DeformRegionSetBox(context, region, instance, scaled(low, factor), scaled(high, factor));
    });
  }

  bool Deformer_DragPoint(TWWindowView* view, FWPoint point, DeformerContext* context, DeformGizmoRecords* records,
                          const DependencyList&) override {
    return records == &records_ && DeformDialogViewClick(view, point, context);
  }
  bool DeformGizmo_Box(DeformerContext*, RegionBox*) override { return false; }

 private:
  // Follows the mouse from `start`: `next` makes the step's value, `track`
  // shows it without undo; after the release the value goes back to the
  // start and `commit` stores the last one as one step (nothing when it
  // never changed).
  template <class Next, class Track, class Commit>
  static bool Drag(TWWindowView* view, FWPoint point, const DependencyList& list, const DeformPoint& start,
                   Next next, Track track, Commit commit) {
    DeformPoint now = start;
    drag_kinds::Track(view, point, list, [&](FWPoint at) {
      DeformPoint value;
      if (!next(at, value) || !Finite(value) || value == now) return false;
      now = value;
      track(now);
      return true;
    });
    if (now == start) return true;
    track(start);
    commit(now);
    return true;
  }

  TWWindowView* pickWindow_ = nullptr;
  DeformGizmoRecords records_;
};

}  // namespace

void DeformGizmos_Install() {
  static RegionGizmos gizmos;
  DeformGizmos::Install(&gizmos);
}
