/*
 * Connects the windows and the scene to the interactive display by installing service objects that
 * mostly forward to free functions. The scene's service also keeps one path curve as shared state:
 * a path is set first, and later draws and hit tests work on whatever was set last. Part tests on
 * the manipulators go through the window being clicked. Apart from the services, two functions
 * carry the manipulators' sizes to and from the preferences as four floats per group.
 */
#include "animator/display/install/interactive_display_install.h"

#include <algorithm>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/motion_path.h"
#include "animator/channels/view_projection_services.h"
#include "animator/display/bounds/scene_bounds.h"
#include "animator/display/bounds/scene_extents.h"
#include "animator/display/drag/deformer_gizmo_drag.h"
#include "animator/display/drag/element_drag.h"
#include "animator/display/drag/selection_drag.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/primitives/path_curve.h"
#include "animator/display/vertex/vertex_copy.h"
#include "animator/rigging/element_path_curve.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/scene_display_services.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_display_prefs.h"
#include "animator/views/view_display_services.h"
#include "animator/views/view_drags.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {

// The methods have the same names as the free functions they forward to, so the leading :: is
// essential: without it a call would find the method itself and recurse.
class InteractiveDisplayViews : public ViewDisplayServices {
 public:
  bool View_DragElement(TWWindowView* view, FWPoint point, Element* element, std::int32_t kind) override {
    return ::View_DragElement(view, point, element, std::int16_t(kind));
  }
  bool View_DragSelection(TWWindowView* view, FWPoint point, std::int32_t kind) override {
    return ::View_DragSelection(view, point, kind);
  }
  bool View_NudgeSelection(TWWindowView* view, std::int16_t keyCode) override {
    return ::View_NudgeSelection(view, keyCode);
  }
  // Nothing while no deformation dialog fills the gizmo slot.
  bool View_DragDeformerGizmo(TWWindowView* view, FWEvent* event) override {
    return ::View_DragDeformerGizmo(view, event);
  }
  bool TransRotator_SetMode(std::int32_t axis) override {
    TransRotator* rotator = TransRotator::Instance();
    // Without a rotate handle the answer is false and no mode is set.
    return rotator && rotator->SetMode(axis);
  }
  void Scene_GetBounds(std::int32_t request, std::int32_t viewOptions, double min[3], double max[3]) override {
    ::Scene_GetBounds(request, viewOptions, min, max);
  }
  void Scene_GetPositionBounds(std::int32_t request, std::int32_t viewOptions, double min[3],
                               double max[3]) override {
    ::Scene_GetPositionBounds(request, viewOptions, min, max);
  }
};

// The service slots are given the address of this object, so it has static storage and outlives
// every install and uninstall.
InteractiveDisplayViews gViews;

// The channel layer's path picks project through the views' records.
ViewRecordProjection gProjection;

// Gives the handle for a manipulate mode. The result is null for any other mode, so callers have
// to test it before use.
Manipulator* HandleOfMode(std::int32_t mode) {
  switch (mode) {
    case kManipulateMove: return Translator::Instance();
    case kManipulateRotate: return TransRotator::Instance();
    case kManipulateScale: return TransScalar::Instance();
    default: return nullptr;
  }
}

// What the scene asks of the display.
class InteractiveDisplayScene : public DisplayServices {
 public:
  // Deformation through a parent's linked record is not built: no element
  // follows one, as without the display.
  bool HasFlaggedKind4Ancestor(const Element*) override { return false; }
  std::int32_t Manipulator_ActiveMode() override { return Manipulator_Mode(); }
  // The handles pick through the engine of the window being clicked, as
  // they draw: at the element's world position, in the handle's own
  // orientation.  Outside a click nothing is hit.
  std::int32_t Manipulator_PartAt(std::int32_t mode, ViewRecord* view, const FWPoint& point,
                                  const double worldPosition[3]) override {
    Manipulator* handle = HandleOfMode(mode);
    TWWindowView* window = View_PickingWindow();
    // The drawer comes from the picking window, not from the view passed in, so a click must be in
    // progress and its window must have a draw context; otherwise the answer is 0.
    GeometryDrawer* drawer = window ? window->GetShadeRec().GetDrawContext() : nullptr;
    if (!handle || !view || !drawer) return 0;
    Atlas::Matrix4 at;
    // Row 3 holds the translation. Only its first three entries are written, so an element at (5,
    // 0, 0) changes just m[3][0] to 5 and the rest stays as Matrix4 constructs it.
    at.m[3][0] = worldPosition[0], at.m[3][1] = worldPosition[1], at.m[3][2] = worldPosition[2];
    return handle->HitTest(view, drawer, at, point);
  }
  // One path curve serves every element the views draw a path for.
  void PathCurve_SetPath(const ElementPathCurves& curves, bool keyedVector, bool singleVector) override {
    PathCurveSet set;
    // The order matters to PathCurve_HitTest, which reads entries 0 to 2 as the x, y and z curves
    // and 3 to 5 as the offsets added to them. Only pointers are passed on, so the curves must
    // still exist when the path is tested.
    CurveBlock* all[6] = {curves.x, curves.y, curves.z, curves.sx, curves.sy, curves.sz};
    std::copy(all, all + 6, set.curves);
    ElementPathCurve(&pathCurve_)->SetPath(set, keyedVector, singleVector);
  }
  // The colours are colour words: path, keys, handles.
  bool PathCurve_Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, std::int32_t colour,
                      std::int32_t sharedColour1, std::int32_t sharedColour2) override {
    // DrawContext is just the type the scene passes around; the pointer must really be a
    // GeometryDrawer for this cast to hold.
    GeometryDrawer* drawer = reinterpret_cast<GeometryDrawer*>(context);
    // With no view or drawer nothing is drawn, yet the result is true.
    if (!view || !drawer) return true;
    std::uint8_t bytes[3][4];
    const std::int32_t numbers[3] = {colour, sharedColour1, sharedColour2};
    for (int i = 0; i < 3; ++i) {
      // Colour words: byte 0 unused, then red, green and blue; a number
      // that names no colour draws black.
      const FWColor c = GetViewColor(ViewColorEntryOfPrefsColour(numbers[i] > 0 ? numbers[i] - 1 : -1));
      bytes[i][0] = 0, bytes[i][1] = c.red, bytes[i][2] = c.green, bytes[i][3] = c.blue;
    }
    return ElementPathCurve(&pathCurve_)->DrawCurve(view, drawer, &matrix, bytes[0], bytes[1], bytes[2]);
  }
  // Handles of the current key first, then, when the key index is asked
  // for, every key: 1 a key of one vector channel, 2-4 a key of the x, y or
  // z channel, 5 the outgoing and 6 the incoming handle.
  std::int32_t PathCurve_HitTest(ViewRecord* view, DrawContext*, const Atlas::Matrix4& matrix,
                                 const FWPoint& point, std::int32_t* keyIndex) override {
    // Cleared before any test, so each miss, including the one for a null view, leaves 0 behind.
    if (keyIndex) *keyIndex = 0;
    const DisplayPathCurve* shown = ElementPathCurve(&pathCurve_);
    CurveBlock* const* c = shown->path.curves;
    const double px = point.h, py = point.v;
    if (!view) return 0;
    if (shown->showKeys) {
      std::int32_t index = 0;
      const std::int32_t handle =
          shown->showHandles ? MotionPath_HitCurrentKeyHandles(c[0], c[1], c[2], c[3], c[4], c[5], view, px, py,
                                                               &matrix, &index)
                             : 0;
      if (handle) {
        if (keyIndex) *keyIndex = index;
        // Adding 3 turns handle 2 into code 5 and handle 3 into code 6, apart from the 1 that
        // stands for a key.
        return handle + 3;
      }
      return keyIndex && MotionPath_HitKeys(c[0], c[1], c[2], c[3], c[4], c[5], view, px, py, &matrix, keyIndex)
                 ? 1
                 : 0;
    }
    // What follows can only hit keys, and keys are tested only for a caller that wants the index.
    if (!keyIndex) return 0;
    // Separate channels keep their own key times: each curve's keys are
    // tested where the whole path is at that time.
    for (int axis = 0; axis < 3; ++axis) {
      if (!c[axis]) continue;
      for (CurveKey* key = c[axis]->firstKey; key; key = static_cast<CurveKey*>(key->next)) {
        double p[3], s[3] = {0, 0, 0};
        const std::int32_t frame = Time_TimeToFrame(key->time);
        // All three curves are evaluated at this one key's time. An x key at 1 s is therefore
        // tested at x, y and z as they are at 1 s, even if y and z have no key there.
        Curve_Evaluate3(c[0], c[1], c[2], frame, key->time, key->time, 0.0, &p[0], &p[1], &p[2]);
        Curve_Evaluate3(c[3], c[4], c[5], frame, key->time, key->time, 0.0, &s[0], &s[1], &s[2]);
        // The offsets are added before the matrix is applied, so they are turned and scaled along
        // with the position.
        for (int i = 0; i < 3; ++i) p[i] += s[i];
        Atlas::TransformPointInPlace(p[0], p[1], p[2], matrix);
        double h = 0, v = 0;
        // A point that cannot be projected is skipped. The two directions are compared separately,
        // which makes the target a square around the key and not a circle.
        if (!gProjection.View_ProjectPoint(view, p, &h, &v) || !PickWithin(float(h), float(px), 3) ||
            !PickWithin(float(v), float(py), 3))
          continue;
        *keyIndex = ObjectNodePosition(key);
        // Axis 0, 1 or 2 gives code 2, 3 or 4. The first hit ends the search, so where keys
        // coincide on screen an x key wins over y, and y over z.
        return 2 + axis;
      }
    }
    return 0;
  }
  void CopyVertexList(const VertexList* source, VertexList* destination) override {
    ::CopyVertexList(source, destination);
  }

 private:
  // Holds the path last set, whichever element it belongs to, so a caller must set its own
  // element's path before drawing or testing it.
  PathCurveHolder pathCurve_;
};

InteractiveDisplayScene gScene;

}  // namespace

// Switches all five connections together; false puts null in the three service slots, so users of
// those have to cope with finding none.
void InteractiveDisplay_Install(bool on) {
  ViewDisplay::Install(on ? &gViews : nullptr);
  Display::Install(on ? &gScene : nullptr);
  ViewProjection::Install(on ? &gProjection : nullptr);
  ViewDrags_Install(on);
  SceneExtents_Install(on);
}

// Fills out in the order Manipulators_SetPrefsSizes reads it, so the four values can be handed
// straight back. An unknown group leaves out untouched.
bool Manipulators_GetPrefsSizes(int group, float out[4]) {
  switch (group) {
    case 1: {
      const ManipulatorSizeSet& common = ManipulatorSizes();
      out[0] = common.screenSize, out[1] = common.cubeSize, out[2] = common.axisLength, out[3] = common.lineWidth;
      return true;
    }
    case 2:
      out[0] = Translator::GetScreenSize(), out[1] = Translator::GetCubeSize();
      out[2] = Translator::GetAxisLength(), out[3] = Translator::GetLineWidth();
      return true;
    case 3:
      out[0] = TransRotator::GetScreenSize(), out[1] = TransRotator::GetCubeSize();
      // The third value is a radius here, where the other groups have an axis length.
      out[2] = TransRotator::GetRadius(), out[3] = TransRotator::GetLineWidth();
      return true;
    case 4:
      out[0] = TransScalar::GetScreenSize(), out[1] = TransScalar::GetCubeSize();
      out[2] = TransScalar::GetAxisLength(), out[3] = TransScalar::GetLineWidth();
      return true;
    default:
      return false;
  }
}

// True means that the group exists, not that a size was stored: for groups 2 to 4 the values are
// dropped while the handle has no instance. Group 1 writes directly to the common set and calls no
// handle.
bool Manipulators_SetPrefsSizes(int group, const float s[4]) {
  switch (group) {
    case 1: {
      ManipulatorSizeSet& common = ManipulatorSizes();
      common.screenSize = s[0], common.cubeSize = s[1], common.axisLength = s[2], common.lineWidth = s[3];
      return true;
    }
    case 2:
      if (Translator* handle = Translator::Instance()) handle->SetSize(s[0], s[1], s[2], s[3]);
      return true;
    case 3:
      if (TransRotator* handle = TransRotator::Instance()) handle->SetSize(s[0], s[1], s[2], s[3]);
      return true;
    case 4:
      if (TransScalar* handle = TransScalar::Instance()) handle->SetSize(s[0], s[1], s[2], s[3]);
      return true;
    default:
      return false;
  }
}
