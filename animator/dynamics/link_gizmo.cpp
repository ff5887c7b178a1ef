#include "animator/dynamics/link_gizmo.h"

#include <memory>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/region.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/dynamics/link_apply.h"
#include "animator/palettes/gnome.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/math/matrix.h"
#include "base/math/scalar.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

constexpr std::int32_t kLinkField = 6;
constexpr std::int32_t kPerspective = 7;
constexpr std::int16_t kMoveTool = 0, kRotateTool = 1, kTurnXTool = 13, kTurnZTool = 15;
constexpr std::uint32_t kAlt = 1u << 0, kControl = 1u << 2, kF1 = 1u << 3;
constexpr double kDegrees = 57.29577951308232;

std::unique_ptr<GeometryDrawer> Scratch(DialogDrawView* view) {
  Engine3D::TriD_Engine* engine = view->GetEngine();
  return engine ? std::make_unique<GeometryDrawer>(engine) : nullptr;
}

// The matrix the gizmo is drawn and hit at: the orbit's pivot turn applied
// in the perspective view.
Atlas::Matrix4 Shown(DialogDrawView* view, const Atlas::Matrix4& link) {
  Atlas::Matrix4 m = link;
  if (view->viewKind == kPerspective) BuildPivotRotation(view, m);
  return m;
}

Atlas::Matrix4 ElementLinkMatrix(Element* element) {
  HierarchyLink link;
  if (element) Element_GetBaseFrame(element, &link);
  Atlas::Matrix4 m;
  LinkGizmoMatrix(link, &m);
  return m;
}

std::int16_t Tool() { return App_ToolState().current; }

FWPoint Mouse(DialogDrawView* view) {
  FWPoint p;
  view->dialog->GetMouse(p);
  return p;
}

bool MovedBeforeRelease(DialogDrawView* view, FWPoint press) {
  while (FWIsMouseButtonDown()) {
    const FWPoint p = Mouse(view);
    if (p.h != press.h || p.v != press.v) return true;
    WaitOneTick();
  }
  return false;
}

double PixelSize(DialogDrawView* view) {
  ViewRecord* record = view->GetViewRecord();
  const double k = record ? record->GetScale() : 0;
  return k > 0 ? 1 / k : 1;
}

// A difference in the perspective view turned back by the orbit.
void TurnBack(DialogDrawView* view, double d[3]) {
  if (view->viewKind != kPerspective) return;
  Atlas::Matrix4 r;
  BuildRotation(view, r);
  const double v[3] = {d[0], d[1], d[2]};
  for (int i = 0; i < 3; ++i) d[i] = r.m[i][0] * v[0] + r.m[i][1] * v[1] + r.m[i][2] * v[2];
}

// The rotate handle's part as the axis it selects (parts 2-5 axes 1-4).
std::int32_t AxisOfPart(std::int32_t part) { return part >= 2 && part <= 5 ? part - 1 : 0; }

// Until the release: `step` with every new mouse point, the preview drawn
// with the held link matrix.
template <class Step>
void DragLoop(DialogDrawEngine3D* view, GnomeAction& action, HierarchyLink& link, FWPoint press, Step step) {
  BeginDrag(view);
  FWPoint last = press;
  while (FWIsMouseButtonDown()) {
    const FWPoint p = Mouse(view);
    if (p.h != last.h || p.v != last.v) {
      step(last, p);
      Atlas::Matrix4 m;
      LinkGizmoMatrix(link, &m);
      action.Hold(m);
      view->RestartDrawing();
      last = p;
    }
    DrawDuringDrag(view, &action, kPreviewModelMask);
    WaitOneTick();
  }
  EndDrag(view);
}

}  // namespace

void LinkGizmoMatrix(const HierarchyLink& link, Atlas::Matrix4* out) { HierarchyLinkInverseRotation(out, &link); }

void LinkGizmoDraw(DialogDrawView* view, Gnome* gizmo, Element* element, const Atlas::Matrix4* matrix) {
  if (!view || !gizmo) return;
  ViewRecord* record = view->GetViewRecord();
  std::unique_ptr<GeometryDrawer> scratch = Scratch(view);
  if (!record || !scratch) return;
  const Atlas::Matrix4 m = Shown(view, matrix ? *matrix : ElementLinkMatrix(element));
  view->BeginOverlayLit();
  gizmo->Draw(record, scratch.get(), &m);
  if (Tool() == kMoveTool) {
    if (Translator* handle = GetDialogTranslator()) handle->Draw(record, scratch.get(), m);
  } else if (Tool() == kRotateTool) {
    if (TransRotator* handle = GetDialogRotator()) handle->Draw(record, scratch.get(), m);
  }
  view->ApplyLamps();
}

void GnomeAction::Draw(DialogDrawView* view) { LinkGizmoDraw(view, gizmo_, element_, held_ ? &matrix_ : nullptr); }

void LinkGizmoFrameView(DialogDrawEngine3D* view, Gnome* gizmo, Element* element) {
  if (!view || !gizmo) return;
  ViewRecord* record = view->GetViewRecord();
  if (!record) return;
  const Atlas::Matrix4 m = Shown(view, ElementLinkMatrix(element));
  RegionBox bounds = view->bounds;
  gizmo->AddToExtent(record, nullptr, &m, &bounds);
  if (Tool() == kMoveTool) {
    if (Translator* handle = GetDialogTranslator()) handle->AddToExtent(record, nullptr, m, &bounds);
  } else if (Tool() == kRotateTool) {
    if (TransRotator* handle = GetDialogRotator()) handle->AddToExtent(record, nullptr, m, &bounds);
  }
  view->SetBounds(bounds);
  record->SetExtentFromRegion(bounds);
  record->FitExtent(nullptr);
  // Fitting keeps the extent at the viewport's left edge; the gizmo stands
  // in the middle, with room for the handle around it.
  record->CenterExtent(nullptr);
  float cx, cy;
  record->GetCenter(&cx, &cy);
  record->ZoomAbout(cx, cy, 1.8);
  view->RestartDrawing();
  view->Redraw();
}

void LinkDragOffset(DialogDrawView* view, std::int32_t part, FWPoint press, FWPoint now, const double start[3],
                    double out[3]) {
  double s[3] = {0, 0, 0}, at[3] = {0, 0, 0};
  PreviewWindowToWorld(view, press, s);
  PreviewWindowToWorld(view, now, at);
  double d[3] = {at[0] - s[0], at[1] - s[1], at[2] - s[2]};
  if (view->viewKind == 2 || view->viewKind == 6) d[0] = -d[0];
  if (view->viewKind == 3) d[2] = -d[2];
  TurnBack(view, d);
  for (int i = 0; i < 3; ++i)
    if (part >= 2 && part <= 4 && part - 2 != i) d[i] = 0;
  const double pixel = PixelSize(view);
  for (int i = 0; i < 3; ++i) out[i] = d[i] == 0 ? start[i] : Atlas::RoundToDecade(pixel, start[i] + d[i]);
}

void LinkDragPoint(DialogDrawView* view, FWPoint press, FWPoint now, const double start[3], double out[3]) {
  double at[3] = {0, 0, 0};
  PreviewWindowToWorld(view, now, at);
  const double pixel = PixelSize(view);
  const std::int32_t kind = view->viewKind;
  if (kind == 2 || kind == 4 || kind == 6) {
    double s[3] = {0, 0, 0};
    PreviewWindowToWorld(view, press, s);
    double d[3] = {at[0] - s[0], at[1] - s[1], at[2] - s[2]};
    if (kind == 2 || kind == 6) d[0] = -d[0];
    if (kind == 4) d[2] = -d[2];
    for (int i = 0; i < 3; ++i) out[i] = d[i] == 0 ? start[i] : Atlas::RoundToDecade(pixel, start[i] + d[i]);
    return;
  }
  TurnBack(view, at);
  for (int i = 0; i < 3; ++i) out[i] = Atlas::RoundToDecade(pixel, at[i]);
}

bool LinkGizmoClick(DialogDrawEngine3D* view, Gnome* gizmo, Element* element, FWPoint press, std::uint32_t keys,
                    const LinkDragShow& show) {
  if (!view || !gizmo || !element) return false;
  ViewRecord* record = view->GetViewRecord();
  if (!record) return false;
  std::unique_ptr<GeometryDrawer> scratch = Scratch(view);
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  const HierarchyLink old = link;
  const Atlas::Matrix4 m = Shown(view, ElementLinkMatrix(element));
  const std::int16_t tool = Tool();
  Translator* mover = tool == kMoveTool ? GetDialogTranslator() : nullptr;
  TransRotator* turner = tool == kRotateTool ? GetDialogRotator() : nullptr;
  const std::int32_t movePart = mover ? mover->HitTest(record, scratch.get(), m, press) : 0;
  const std::int32_t turnPart = turner ? turner->HitTest(record, scratch.get(), m, press) : 0;

  if (!MovedBeforeRelease(view, press)) {
    if (!turner || !turnPart) return false;
    if (turner->SetMode(AxisOfPart(turnPart))) view->Redraw();
    return true;
  }
  GnomeAction action(gizmo, element);
  const auto record6 = [&] {
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(element, kLinkField, sizeof old, &old);
  };
  const auto show3 = [&](std::int32_t what, const double* v) {
    if (show) show(what, v);
  };
  if (movePart >= 1 && movePart <= 4) {
    record6();
    const double start[3] = {link.loff[0], link.loff[1], link.loff[2]};
    DragLoop(view, action, link, press, [&](FWPoint, FWPoint p) {
      LinkDragOffset(view, movePart, press, p, start, link.loff);
      show3(1, link.loff);
    });
  } else if (turnPart >= 1 && turnPart <= 5) {
    turner->SetMode(AxisOfPart(turnPart));
    record6();
    Atlas::Matrix4 turn;
    Atlas::MatrixRotateEuler(turn, kLinkRotationOrder, link.lrot[0] / kDegrees, link.lrot[1] / kDegrees,
                             link.lrot[2] / kDegrees);
    const double start[3] = {link.lrot[0], link.lrot[1], link.lrot[2]};
    DragLoop(view, action, link, press, [&](FWPoint last, FWPoint p) {
      Atlas::Matrix4 out;
      TrackballMatrix(view->frame, last, p, out, &turn);
      turn = out;
      double a[3];
      Atlas::MatrixDecompose(turn, kLinkRotationOrder, a[0], a[1], a[2]);
      for (int i = 0; i < 3; ++i) {
        const bool free = turnPart == 5 || turnPart == 1 || turnPart - 2 == i;
        link.lrot[i] = free ? a[i] * kDegrees : start[i];
      }
      show3(3, link.lrot);
    });
  } else {
    if (!gizmo->HitTest(record, scratch.get(), &m, press)) return false;
    record6();
    int axis = -1;
    if (tool >= kTurnXTool && tool <= kTurnZTool) axis = tool - kTurnXTool;
    else if (keys == (kF1 | kAlt)) axis = 0;
    else if (keys == (kF1 | kControl)) axis = 1;
    else if (keys == (kF1 | kAlt | kControl)) axis = 2;
    if (axis >= 0) {
      DragLoop(view, action, link, press, [&](FWPoint last, FWPoint p) {
        link.lrot[axis] += p.h - last.h;  // a degree a pixel
        show3(20 + axis, &link.lrot[axis]);
      });
    } else {
      const double start[3] = {link.loff[0], link.loff[1], link.loff[2]};
      DragLoop(view, action, link, press, [&](FWPoint, FWPoint p) {
        LinkDragPoint(view, press, p, start, link.loff);
        show3(1, link.loff);
      });
    }
  }
  LinkQueuePositionChannels(element);
  Element_SetBaseFrame(element, link);
  return true;
}
