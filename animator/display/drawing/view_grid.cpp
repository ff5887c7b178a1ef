/*
 * Turns a view, two world spacings and an origin into the numbers for drawing its grid.
 * ViewGridSetup runs ViewGridAxis once per spacing and stores both results, narrowed to float, in
 * one ViewGrid. The orthographic kinds get a line step and a starting line; kinds 7 and 8 get cell
 * counts instead. Colours are filled by a separate call.
 */
#include "animator/display/drawing/view_grid.h"

#include <algorithm>
#include <cmath>

#include "animator/display/drawing/view_record.h"

// On false both outputs stay untouched, so callers set them beforehand.
bool ViewGridPlaneAxes(std::int32_t kind, int* horizontal, int* vertical) {
  switch (kind) {
    case 1:
    case 4: *horizontal = 0, *vertical = 2; return true;
    case 2:
    case 5: *horizontal = 2, *vertical = 1; return true;
    case 3:
    case 6: *horizontal = 0, *vertical = 1; return true;
    default: return false;
  }
}

void ViewGridReset(ViewGrid* grid) {
  if (grid) *grid = ViewGrid{};
}

namespace {

// A divisor the grid can step by.
bool Divides(double d) { return std::isfinite(d) && d != 0; }

}  // namespace

float ViewGridMultiplier(const ViewRecord& view, const double spacing[3], std::int16_t minimum) {
  int h = 0, v = 0;
  if (!ViewGridPlaneAxes(view.kind, &h, &v)) return 1;
  const double s = view.scale;
  if (!Divides(s * spacing[h]) || !Divides(s * spacing[v])) return 1;
  const double onScreen = std::min(s * spacing[h], s * spacing[v]);
  // The rounded quotient plus one exceeds the quotient itself, so drawn lines end up further apart
  // than the minimum. With 2 pixels per spacing and a minimum of 10, m is 5 + 1 = 6, giving 12
  // pixels.
  const double m = std::floor(minimum / onScreen + 0.5) + 1;
  // A negative scale or spacing can bring m below 1; the plain spacing is used then.
  return std::isfinite(m) && m >= 1 ? float(m) : 1.0f;
}

ViewGridSteps ViewGridAxis(const ViewRecord& view, const double spacing[3], const double origin[3],
                           std::int16_t minimum, double extent) {
  ViewGridSteps out;
  out.multiplier = ViewGridMultiplier(view, spacing, minimum);
  int h = 0, v = 0;
  if (ViewGridPlaneAxes(view.kind, &h, &v)) {
    if (!Divides(view.scale) || !Divides(spacing[h]) || !Divides(spacing[v])) {
      out.drawable = false;
      return out;
    }
    // The reference point is the visible rectangle's top left corner, from
    // which the drawer walks right and down.
    float rh = 0, rv = 0;
    view.GetTopLeft(&rh, &rv);
    const double stepH = out.multiplier * spacing[h], stepV = out.multiplier * spacing[v];
    // Rounds to the nearest line counted from the origin, which may lie just outside the view:
    // corner -3.2, origin 0.5 and step 2 give -3.5.
    out.lineH = float(std::floor((rh - origin[h]) / stepH + 0.5) * stepH + origin[h]);
    out.lineV = float(std::floor((rv - origin[v]) / stepV + 0.5) * stepV + origin[v]);
    out.linesSet = true;
  } else if (view.kind == 7 || view.kind == 8) {
    if (!Divides(spacing[0]) || !Divides(spacing[2])) {
      out.drawable = false;
      return out;
    }
    const double c = std::floor(extent / spacing[0] + 0.5);
    out.lineH = out.countH = float(c);
    // Uses the rounded width, not the raw extent, so both directions span about the same length:
    // extent 104 with spacings 10 and 25 gives 10 and 4 cells.
    out.lineV = out.countV = float(std::floor(c * spacing[0] / spacing[2] + 0.5));
    out.linesSet = true;
  }
  return out;
}

void ViewGridSetup(ViewGrid* grid, const ViewRecord& view, const double firstSpacing[3],
                   const double secondSpacing[3], const double origin[3], std::int16_t minimum, double extent) {
  if (!grid) return;
  const ViewGridSteps first = ViewGridAxis(view, firstSpacing, origin, minimum, extent);
  const ViewGridSteps second = ViewGridAxis(view, secondSpacing, origin, minimum, extent);
  grid->firstMultiplier = first.multiplier, grid->secondMultiplier = second.multiplier;
  // Without new lines the grid keeps its earlier counts and positions.
  if (first.linesSet) {
    grid->firstCountH = first.countH, grid->firstCountV = first.countV;
    grid->firstLineH = first.lineH, grid->firstLineV = first.lineV;
  }
  if (second.linesSet) {
    grid->secondCountH = second.countH, grid->secondCountV = second.countV;
    grid->secondLineH = second.lineH, grid->secondLineV = second.lineV;
  }
  grid->phase = first.drawable && second.drawable ? 0 : 7;
  for (int axis = 0; axis < 3; ++axis) {
    grid->origin[axis] = float(origin[axis]);
    grid->firstSpacing[axis] = float(firstSpacing[axis]);
    grid->secondSpacing[axis] = float(secondSpacing[axis]);
  }
}

// The top byte is ignored; alpha is 1 for all three colours.
void ViewGridSetColors(ViewGrid* grid, std::uint32_t first, std::uint32_t second, std::uint32_t third) {
  const std::uint32_t words[3] = {first, second, third};
  for (int i = 0; i < 3; ++i)
    grid->colours[i].Set(float((words[i] >> 16) & 0xFF) / 255.0f, float((words[i] >> 8) & 0xFF) / 255.0f,
                         float(words[i] & 0xFF) / 255.0f, 1.0f);
}
