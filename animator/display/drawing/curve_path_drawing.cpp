/*
 * Draws the path of a set of position and offset curves as line segments, one point per frame.
 * DrawCurvePath joins neighbouring points from PathPoint, flushes when the segment buffer is full
 * and asks the interrupt only then.
 */
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/path_curve_set.h"
#include "base/math/scalar.h"

namespace {

// The position curves' point plus the offset curves' at the frame.
void PathPoint(const PathCurveSet& path, std::int32_t frame, float out[3]) {
  const double t = Time_FrameToTime(frame);
  double p[3] = {0, 0, 0}, offset[3] = {0, 0, 0};
  CurveBlock* const* c = path.curves;
  Curve_Evaluate3(c[0], c[1], c[2], frame, t, t, 0.0, &p[0], &p[1], &p[2]);
  Curve_Evaluate3(c[3], c[4], c[5], frame, t, t, 0.0, &offset[0], &offset[1], &offset[2]);
  for (int k = 0; k < 3; ++k) out[k] = Atlas::ClampToFloat(p[k] + offset[k]);
}

}  // namespace

// The end frame is excluded: first 10 and end 13 give the points 10, 11 and 12, joined by two
// segments. A range of one frame or less draws none and counts as finished.
bool GeometryDrawer::DrawCurvePath(const PathCurveSet& path, std::int32_t first, std::int32_t end) {
  if (Interrupted()) return false;
  ShadingModeGuard shading(engine, 0);
  BeginSegments();
  float previous[3], point[3];
  PathPoint(path, first, previous);
  bool finished = true;
  for (std::int32_t frame = first + 1; frame < end; ++frame) {
    PathPoint(path, frame, point);
    const bool full = AddSegment(previous, point);
    std::copy(point, point + 3, previous);
    if (!full) continue;
    FlushSegments();
    if (Interrupted()) {
      // An interrupt after the last segment has cut nothing off, so the path still counts as
      // finished.
      finished = frame + 1 >= end;
      break;
    }
  }
  if (SegmentBuffer())
    FlushSegments();
  else
    engine->EndPrimitive();
  return finished;
}
