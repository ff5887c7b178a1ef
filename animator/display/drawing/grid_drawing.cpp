/*
 * Draws a view's reference grid phase by phase: phases 1 and 2 are the first grid's two line
 * directions, 3 and 4 the second grid's, 5 and 6 the lines through the origin, and phase 0
 * produces no lines. DrawGrid picks the flat or perspective producer, and RunGridPhases calls it
 * between opening and closing a batch of segments. The phase and the next line positions live in
 * ViewGrid, not in locals, so a call stopped by an interruption leaves the grid where a later call
 * can carry on.
 */
#include <cmath>

#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/view_grid.h"
#include "animator/display/drawing/view_record.h"

namespace {

// A grid from damaged settings (a spacing of 0, an extent of 1e30) would
// never finish a phase: no phase draws more lines than this.
constexpr int kMaxLinesPerPhase = 10000;

const Engine3D::Fcolor& PhaseColour(const ViewGrid& grid, std::int32_t phase) {
  return grid.colours[phase <= 2 ? 2 : phase <= 4 ? 1 : 0];
}

// Rejects NaN as well as infinity and zero, since a step that cannot advance a line position would
// leave the loops to their line cap.
bool Usable(double step) { return std::isfinite(step) && step > 0; }

// The view's visible rectangle in its plane.
struct Visible {
  double h0, h1, v0, v1;
};

Visible VisibleOf(const ViewRecord& view) {
  return {view.originHorizontal, double(view.originHorizontal) + view.visibleWidth, view.originVertical,
          double(view.originVertical) + view.visibleHeight};
}

class GridLines {
 public:
  // h and v must be different axes from 0 to 2: the third is found as 3 - h - v, so axes 0 and 2
  // leave 1, while two equal axes could index past the arrays.
  GridLines(GeometryDrawer* drawer, int h, int v) : drawer_(drawer), h_(h), v_(v) {}
  // A line from (a0, b0) to (a1, b1) in the plane, the third axis at d.
  void Add(double a0, double b0, double a1, double b1, double d) {
    float from[3], to[3];
    const int third = 3 - h_ - v_;
    from[h_] = float(a0), from[v_] = float(b0), from[third] = float(d);
    to[h_] = float(a1), to[v_] = float(b1), to[third] = float(d);
    if (drawer_->AddSegment(from, to)) drawer_->FlushSegments();
  }

 private:
  GeometryDrawer* drawer_;
  int h_, v_;
};

}  // namespace

bool GeometryDrawer::DrawGrid(ViewGrid* grid, const ViewRecord& view) {
  if (!grid) return true;
  if (Interrupted()) return false;
  ShadingModeGuard shading(engine, 0);
  DepthFunctionGuard depth(engine, 7);
  return view.kind == 7 || view.kind == 8 ? DrawPerspectiveGrid(grid) : DrawFlatGrid(grid, view);
}

bool GeometryDrawer::RunGridPhases(ViewGrid* grid, bool thinFirst,
                                   const std::function<bool(std::int32_t)>& producePhase) {
  while (grid->phase < 7) {
    // A first grid whose lines had to be thinned is left out.
    if (thinFirst && (grid->phase == 1 || grid->phase == 2) && grid->firstMultiplier > 1.0f) grid->phase = 3;
    if (grid->phase > 0) engine->SetColor(PhaseColour(*grid, grid->phase));
    BeginSegments();
    const bool complete = producePhase(grid->phase);
    if (SegmentBuffer())
      FlushSegments();
    else
      engine->EndPrimitive();
    // Returning before the increment keeps the phase number, so the next call with this grid runs
    // the same phase again from its stored line positions.
    if (complete && Interrupted()) return false;
    ++grid->phase;
  }
  return true;
}

bool GeometryDrawer::DrawFlatGrid(ViewGrid* grid, const ViewRecord& view) {
  int h = 0, v = 0;
  const bool flat = ViewGridPlaneAxes(view.kind, &h, &v);
  const Visible r = VisibleOf(view);
  GridLines lines(this, h, v);
  // One phase's lines, continuing from the grid's line positions; true once
  // the phase is complete.
  return RunGridPhases(grid, true, [&](std::int32_t phase) {
    // When the view kind has no plane axes the phases still run to the end but add nothing, so
    // GridLines is never used without valid axes.
    if (!flat || phase == 0) return true;
    const bool first = phase <= 2;
    const float multiplier = first ? grid->firstMultiplier : grid->secondMultiplier;
    const float* spacing = first ? grid->firstSpacing : grid->secondSpacing;
    float& lineH = first ? grid->firstLineH : grid->secondLineH;
    float& lineV = first ? grid->firstLineV : grid->secondLineV;
    const double d = 0;
    switch (phase) {
      case 1:
      case 3: {
        const double step = double(multiplier) * spacing[h];
        if (!Usable(step)) return true;
        for (int n = 0; n < kMaxLinesPerPhase; ++n) {
          // The line is drawn before the test, so one line at or past the right edge is included.
          // With lineH 0, step 10 and r.h1 25 the lines fall at 0, 10, 20 and 30, and lineH is
          // left at 40.
          lines.Add(lineH, r.v0, lineH, r.v1, d);
          const bool done = lineH >= r.h1;
          lineH = float(lineH + step);
          if (done) return true;
        }
        return true;
      }
      case 2:
      case 4: {
        const double step = double(multiplier) * spacing[v];
        if (!Usable(step)) return true;
        for (int n = 0; n < kMaxLinesPerPhase; ++n) {
          lines.Add(r.h0, lineV, r.h1, lineV, d);
          const bool done = lineV <= r.v0;
          lineV = float(lineV - step);
          if (done) return true;
        }
        return true;
      }
      case 5:
        // Half-open range: an origin exactly on the left edge draws nothing, one on the right edge
        // does. Unlike the grid lines, which lie at 0 on the third axis, this line lies at the
        // origin's depth.
        if (r.h0 < grid->origin[h] && grid->origin[h] <= r.h1)
          lines.Add(grid->origin[h], r.v0, grid->origin[h], r.v1, grid->origin[3 - h - v]);
        return true;
      case 6:
        if (r.v0 < grid->origin[v] && grid->origin[v] <= r.v1)
          lines.Add(r.h0, grid->origin[v], r.h1, grid->origin[v], grid->origin[3 - h - v]);
        return true;
      default: return true;
    }
  });
}

bool GeometryDrawer::DrawPerspectiveGrid(ViewGrid* grid) {
  const double ox = grid->origin[0], oy = grid->origin[1], oz = grid->origin[2];
  auto segment = [&](double x0, double z0, double x1, double z1) {
    const float from[3] = {float(x0), float(oy), float(z0)}, to[3] = {float(x1), float(oy), float(z1)};
    if (AddSegment(from, to)) FlushSegments();
  };
  // Lines parallel to z reach e either side of the origin, as far as the
  // farthest x-parallel line; lines parallel to x reach f, as far as the
  // farthest z-parallel one: the ground square.
  const double e = double(grid->firstCountV) * grid->firstSpacing[2];
  const double f = double(grid->firstCountH) * grid->firstSpacing[0];
  return RunGridPhases(grid, false, [&](std::int32_t phase) {
    if (phase == 0) return true;
    const bool first = phase <= 2;
    const float multiplier = first ? grid->firstMultiplier : grid->secondMultiplier;
    const float* spacing = first ? grid->firstSpacing : grid->secondSpacing;
    float& lineH = first ? grid->firstLineH : grid->secondLineH;
    float& lineV = first ? grid->firstLineV : grid->secondLineV;
    // Tested before the switch because the origin lines of phases 5 and 6 use e and f too.
    if (!std::isfinite(e) || !std::isfinite(f)) return true;
    switch (phase) {
      case 1:
      case 3:
        if (!Usable(multiplier)) return true;
        // Here lineH counts spacings from the origin instead of holding a position, and runs down
        // to 0. With lineH 3, spacing 10 and multiplier 1 the pairs lie 30, 20 and 10 either side;
        // the line at 0 itself is left to phase 5.
        for (int n = 0; n < kMaxLinesPerPhase && lineH > 0; ++n) {
          const double x = double(lineH) * spacing[0];
          segment(ox - x, oz - e, ox - x, oz + e);
          segment(ox + x, oz - e, ox + x, oz + e);
          lineH -= multiplier;
        }
        return true;
      case 2:
      case 4:
        if (!Usable(multiplier)) return true;
        for (int n = 0; n < kMaxLinesPerPhase && lineV > 0; ++n) {
          const double z = double(lineV) * spacing[2];
          segment(ox - f, oz - z, ox + f, oz - z);
          segment(ox - f, oz + z, ox + f, oz + z);
          lineV -= multiplier;
        }
        return true;
      case 5: segment(ox, oz - e, ox, oz + e); return true;
      case 6: segment(ox - f, oz, ox + f, oz); return true;
      default: return true;
    }
  });
}
