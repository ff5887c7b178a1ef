/*
 * Draws the brush circle and runs the mouse loop of a strength-brush press. A press becomes a
 * radius drag, a value drag or a paint stroke, chosen in that order from its modifier keys. For a
 * stroke, a ReblendBrush on the stack is installed as the view's overlay, the drag is cut into
 * segments that are painted one after another, and the earlier overlay is put back before
 * returning. Every palette, view and scene access goes through the host.
 */
#include "animator/groups/strength_brush.h"

#include "animator/display/vertex/vertex_list.h"
#include "animator/groups/strength_paint.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"

void ReblendBrush::Draw(FWDrawContext* pen, const FWRect& portRect) {
  if (previous_) previous_->Draw(pen, portRect);
  if (!pen) return;
  FWForeColorSaver colour(pen);
  pen->SetForeColorRGB(255, 0, 0);
  pen->FrameOval(FWRect(point_.h - radius_, point_.v - radius_, point_.h + radius_, point_.v + radius_));
}

namespace {

// Radius and value drags: the cursor is hidden and comes back where the
// press was, whatever the drag did to the mouse.
template <class Change>
void HiddenCursorDrag(StrengthBrushHost& host, const FWEvent& press, Change change) {
  FWHideCursor();
  host.SuspendCursorUpdates(true);
  FWPoint mouse = press.where;
  std::int32_t lastV = press.where.v;
  while (host.StillDown(&mouse)) {
    if (mouse.v == lastV) continue;
    lastV = mouse.v;
    // The change gets the whole vertical offset from the press, not the step since the last move,
    // so rounding cannot build up. A radius of 10 dragged 5 units down becomes 15, and 10 again
    // when the mouse returns.
    change(std::int32_t(mouse.v) - press.where.v);
  }
  host.SuspendCursorUpdates(false);
  FWSetMousePosition(press.globalWhere);
  FWShowCursor();
}

}  // namespace

bool StrengthBrushTrack(StrengthBrushHost& host, const FWEvent& press) {
  if (!host.PaletteActive()) return false;
  if (press.IsContextClick() && press.IsShiftDown()) {
    const std::int32_t radius = host.Radius();
    HiddenCursorDrag(host, press, [&](std::int32_t moved) { host.SetRadius(radius + moved); });
    return true;
  }
  if (press.IsContextClick() && press.IsControlDown()) {
    const float fraction = host.ValuePercent() * 0.01f;
    HiddenCursorDrag(host, press, [&](std::int32_t moved) { host.SetValueFraction(fraction + 0.01f * float(moved)); });
    return true;
  }
  GroupMapEntry* map = host.CurrentMap();
  // Nothing has been installed or suspended yet, so this exit needs no restoring.
  if (!map || !host.CanPaint(map)) return false;
  const VertexList* normals = nullptr;
  const VertexList* vertices = host.StrokeVertices(map, &normals);
  if (!vertices) {
    host.PostChange();
    return true;
  }
  ReblendBrush brush(nullptr);
  brush.SetRadius(host.Radius());
  brush.SetPoint(press.where);
  FrontLayerProc* previous = host.SwapOverlay(&brush);
  brush.SetPrevious(previous);
  host.Redraw(kRedrawStart);
  host.SuspendCursorUpdates(true);
  StrengthStroke stroke;
  stroke.map = map;
  // The percent is cut down to a byte, not rounded: 50 percent gives 127.5 and so 127.
  stroke.value = std::uint8_t(int(host.ValuePercent() * 0.01f * 255.0f));
  const float r = float(host.Radius());
  stroke.radiusSquared = r * r;
  stroke.soft = host.SoftBrush();
  const bool live = host.LiveDeformation();
  auto project = [&](const float p[3], const float* n, float w[2]) { return host.Project(p, n, w); };
  auto segment = [&](FWPoint from, FWPoint to) {
    host.BeginSegment(map);
    PaintStrokeSegment(project, *vertices, normals, &stroke, from, to);
    host.EndSegment();
    host.MapPainted(map, live);
  };
  FWPoint last = press.where;
  // A segment of no length paints under the press, so a click without a drag still leaves a mark.
  segment(last, last);
  host.Redraw(kRedrawContinue);
  FWPoint mouse = last;
  while (host.StillDown(&mouse)) {
    if (mouse.h == last.h && mouse.v == last.v) {
      host.Redraw(kRedrawContinue);
      continue;
    }
    segment(last, mouse);
    last = mouse;
    brush.SetPoint(last);
    host.Redraw(kRedrawRestart);
  }
  host.SetBrushPoint(last);
  host.SuspendCursorUpdates(false);
  // The overlay is a local object, so the view must let go of it before this function returns.
  host.SwapOverlay(previous);
  // Without live deformation the segments reported their weights only, so the deformation is
  // brought up to date once here.
  if (!live) host.MapPainted(map, true);
  host.Redraw(kRedrawFinish);
  host.PostChange();
  return true;
}
