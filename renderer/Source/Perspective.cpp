// Projection of eye-space points to the frame's sub-sample grid, and
// clipping of facets at the near and oblique planes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/errors/UError.h"

namespace {

// Works in place, eye space in, screen space out. In perspective, z becomes -1/z, so nearer points
// get more negative depths: with focal 2, x = 8 at z = 4 gives w = 0.25, x = 4 and depth -0.25. A
// z too small to change 1.0 when added takes w = 1e10 instead of a division by zero.
void Project(const CameraProjection& c, double* x, double* y, double* z) {
  if (c.perspective) {
    const double w = (1.0 + *z == 1.0) ? 1e10 : 1.0 / *z;
    *z = -w;
    *x = *x * (w * c.focal);
    *y = *y * (w * c.focal);
  } else {
    *x = *x * c.focal;
    *y = *y * c.focal;
  }
  // The aspect factor belongs to this step, so y is left unscaled by it when offsetOn is false.
  if (c.offsetOn) {
    *x = *x + c.offsetX;
    *y = *y * c.aspect + c.offsetY;
  }
}

// Expects an eye-space point, before projection. The near test is strict, so a point exactly on
// the near plane is kept.
bool Cut(const CameraRec& c, const double* p) {
  if (c.nearDistance > p[2]) return true;
  return c.obliqueOn && ((c.obliqueA * p[0] + c.obliqueB * p[1] + c.obliqueC < p[2]) == c.obliqueSide);
}

// Negative where the plane expression in Cut is less than z, which lets Crossing repeat Cut's side
// test and also use the value as a signed measure for interpolation.
double Oblique(const CameraRec& c, const double* p) { return c.obliqueA * p[0] + c.obliqueB * p[1] + c.obliqueC - p[2]; }

// Where the edge from the kept vertex k towards the cut vertex x leaves the
// clip volume.
void Crossing(const CameraRec& c, const double* k, const double* x, double* out) {
  // t runs from 0 at k to 1 at x. With k at z = 5, x at z = 1 and the near plane at 2, t = 3/4 and
  // the result lies at 5 - 4 * 0.75 = 2. An x beyond the near plane leaves the whole edge to the
  // oblique test.
  double t = x[2] > c.nearDistance ? 1.0 : (k[2] - c.nearDistance) / (k[2] - x[2]);
  if (c.obliqueOn && ((Oblique(c, x) < 0) == c.obliqueSide)) {
    const double gk = Oblique(c, k);
    // When both planes cut the edge, the crossing nearer to k bounds the kept part, hence the
    // minimum.
    t = std::min(t, gk / (gk - Oblique(c, x)));
  }
  for (int i = 0; i < 3; ++i) out[i] = k[i] - (k[i] - x[i]) * t;
}

// Scale from world-unit widths to sub-samples at a screen depth.
double WidthScale(double depth) {
  const CameraProjection& p = gRenderScene.camera.projection;
  // The depth is already -1/z, so the product is focal / z: focal 2 at depth -0.25 gives 0.5
  // sub-samples per world unit.
  return p.perspective ? -p.focal * depth : p.focal;
}

}  // namespace

std::int32_t FloorToInt(double value) {
  // Written as a negated range test so that NaN fails it too; NaN and out-of-range values all give
  // INT32_MIN.
  if (!(value >= -2147483648.0 && value < 2147483648.0)) return static_cast<std::int32_t>(0x80000000u);
  auto t = static_cast<std::int64_t>(value);  // towards zero
  // The cast rounds negatives up: -2.5 becomes -2, which is above the value, so one is taken off
  // to give -3.
  if (static_cast<double>(t) > value) --t;
  return static_cast<std::int32_t>(std::max<std::int64_t>(t, INT32_MIN));
}

bool BeyondClipPlanes(const double* p) { return Cut(gRenderScene.camera, p); }

void PointPerspective(double* x, double* y, double* z) { Project(gRenderScene.camera.projection, x, y, z); }

// The facet's depth plane is evaluated in screen coordinates, which works because the depth -1/z
// varies linearly across a projected plane. The unprojection then turns the result into an
// eye-space point.
void ScreenToFacetPoint(const Facet* facet, double* x, double* y, double* z, double sx, double sy) {
  *x = sx;
  *y = sy;
  *z = facet->depthPlane[0] * sx + facet->depthPlane[1] * sy + facet->depthPlane[2];
  PointUnperspective(x, y, z);
}

void DominantAxis(double a, double b, double c, std::int32_t* axis, bool* sign) {
  const double fa = std::fabs(a), fb = std::fabs(b), fc = std::fabs(c);
  // Ties go to c first, then to a over b. The sign convention differs by axis: true means negative
  // for axis 2 but positive for axes 0 and 1. For (1, -3, 2) the result is axis 1 with sign false.
  if (fc >= fa && fc >= fb) {
    *axis = 2;
    *sign = c < 0;
  } else if (fc >= fa) {
    *axis = 1;
    *sign = b > 0;
  } else if (fa >= fb) {
    *axis = 0;
    *sign = a > 0;
  } else {
    *axis = 1;
    *sign = b > 0;
  }
}

void BlurPerspective(double* x, double* y, double* z) { Project(gRenderScene.camera.blur, x, y, z); }

// Undoes Project in reverse order, offset and aspect first and the scale by focal after.
void PointUnperspective(double* x, double* y, double* z) {
  const CameraProjection& c = gRenderScene.camera.projection;
  if (c.offsetOn) {
    *x = *x - c.offsetX;
    *y = (*y - c.offsetY) * c.inverseAspect;
  }
  // z has to be restored before x and y, which are multiplied by the restored value: depth -0.25
  // gives z = 4, and with inverseFocal 0.5 a screen x of 4 returns to 8.
  if (c.perspective) {
    *z = -1.0 / *z;
    *x = *x * (c.inverseFocal * *z);
    *y = *y * (c.inverseFocal * *z);
  } else {
    *x = *x * c.inverseFocal;
    *y = *y * c.inverseFocal;
  }
}

// Takes a screen position in x and y and replaces it with a direction. In perspective the
// direction reaches the plane z = 1 and is not normalised; without it, each ray is (0, 0, 1)
// wherever it starts.
void ScreenToCameraRay(double* x, double* y, double* z) {
  if (!gRenderScene.camera.projection.perspective) {
    *x = *y = 0;
    *z = 1;
    return;
  }
  *z = -1;  // screen depth of the plane z = 1
  PointUnperspective(x, y, z);
}

// Projects the group's coordinates in place, so running it twice on the same coordinates would
// project them twice. An abort ends the loop early and leaves the later coordinates in eye space.
void CalcPerspective(GroupRec* g) {
  StageStatus status("Calculating Coordinates", "Coordinate", g->coordCount, 256);
  RenderScene& s = gRenderScene;
  const bool rayTraced = s.RayTracingActive;
  double lo[3], hi[3];
  // The bounds start from the scene's current ones, so they grow from group to group and an empty
  // group leaves them unchanged.
  std::memcpy(lo, s.sceneBoundsMin, sizeof lo);
  std::memcpy(hi, s.sceneBoundsMax, sizeof hi);
  CoordWalk walk = WalkCoords(g);
  for (std::uint32_t i = 0; i < g->coordCount && !UEAborted(); ++i) {
    Coord* c = walk.At(i);
    double* p = c->position;
    if (rayTraced) {
      // The eye position must be saved before PointPerspective overwrites it; the bounds below are
      // likewise taken in eye space.
      std::memcpy(c->eyePosition, p, sizeof c->eyePosition);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    }
    PointPerspective(&p[0], &p[1], &p[2]);
    status.Poll(i);
  }
  if (rayTraced) {
    std::memcpy(s.sceneBoundsMin, lo, sizeof lo);
    std::memcpy(s.sceneBoundsMax, hi, sizeof hi);
  }
}

// Returns false, with count 0, when nothing is left. Otherwise it unprojects the points, clips
// them in eye space, where the planes are defined, and projects the result again, even when no
// vertex turned out to be cut.
bool ClipFacet(ScreenFacet* s) {
  const CameraRec& camera = gRenderScene.camera;
  const int n = s->count;
  bool cut[5] = {};
  int cutCount = 0;
  double screen[5][3];  // the points may already lie in clipPoint, in any order
  // Taking all copies first matters because writing clipPoint[0] below could overwrite the source
  // of a later point.
  for (int k = 0; k < n; ++k) std::memcpy(screen[k], s->point[k], sizeof screen[k]);
  for (int k = 0; k < n; ++k) {
    double* q = s->clipPoint[k];
    std::memcpy(q, screen[k], sizeof screen[k]);
    PointUnperspective(&q[0], &q[1], &q[2]);
    cut[k] = Cut(camera, q);
    cutCount += cut[k];
  }
  s->clippedCount = cutCount;
  if (n == 0 || cutCount == n) {
    s->count = 0;
    return false;
  }
  if (cutCount > 0) {
    double v[5][3];
    std::memcpy(v, s->clipPoint, sizeof v);
    if (n == 2) {
      // A line keeps its direction: its cut end moves to the crossing.
      const int kept = cut[0] ? 1 : 0;
      // Only the cut end's slot changes, so the two ends keep their order and still match
      // halfWidth0 and halfWidth1.
      Crossing(camera, v[kept], v[1 - kept], s->clipPoint[1 - kept]);
    } else {
      // The first kept vertex followed by a cut one, then the cut run after
      // it, as a convex polygon cut by one plane has.
      int j = 0;
      while (cut[j] || !cut[(j + 1) % n]) ++j;
      int last = (j + 1) % n, m = 1;
      while (cut[(last + 1) % n]) {
        last = (last + 1) % n;
        ++m;
      }
      // For a quad with only vertex 1 cut, j = 0, first = last = 1 and resume = 2. The output is
      // 2, 3, 0, the crossing on edge 0-1 and the crossing on edge 2-1: five vertices in the
      // original winding.
      const int first = (j + 1) % n, resume = (last + 1) % n;
      int out = 0;
      for (int k = resume;; k = (k + 1) % n) {
        std::memcpy(s->clipPoint[out++], v[k], 3 * sizeof(double));
        if (k == j) break;
      }
      Crossing(camera, v[j], v[first], s->clipPoint[out++]);
      Crossing(camera, v[resume], v[last], s->clipPoint[out++]);
      s->count = out;
    }
  }
  for (int k = 0; k < s->count; ++k) {
    double* q = s->clipPoint[k];
    PointPerspective(&q[0], &q[1], &q[2]);
    // From here the points refer to the facet's clipPoint storage and no longer to the coordinates
    // they came from.
    s->point[k] = q;
  }
  return true;
}

// The vertices must already be projected, since their positions are borrowed as screen points
// without copying. A null band leaves s->band as it was.
void BuildScreenFacet(const Facet* f, ScreenFacet* s, const std::int32_t* band) {
  if (band) std::memcpy(s->band, band, sizeof s->band);
  s->count = static_cast<std::int32_t>(FacetVertexCount(f));
  for (int k = 0; k < s->count; ++k) s->point[k] = f->vertex[k]->position;
  if (s->count <= 2) {
    const float r0 = FacetHalfWidth(f, 2), r1 = FacetHalfWidth(f, 3);
    s->halfWidth0 = r0;
    s->halfWidth1 = r1;
    if (f->group && (f->group->flags & kGroupWorldWidths)) {
      s->halfWidth0 = static_cast<float>(r0 * WidthScale(s->point[0][2]));
      // Each end is scaled at its own depth, except that equal radii reuse the first end's result
      // and give the line one width throughout. This uses the depths before clipping moves an end.
      s->halfWidth1 = r1 == r0 ? s->halfWidth0 : static_cast<float>(r1 * WidthScale(s->point[s->count - 1][2]));
    }
  }
  if (FacetClippedCount(f) == 0) {
    s->clippedCount = 0;
    return;
  }
  ClipFacet(s);
}

// The points must differ, because the direction is divided by their distance. For (0,0) to (10,0)
// with both radii 1, the corners are (-1,-1), (11,-1), (11,1) and (-1,1): each end reaches out by
// its radius.
void LineCorners(const double* p0, const double* p1, double r0, double r1, bool extendedEnds, double c[4][2]) {
  const double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
  const double length = std::sqrt(dx * dx + dy * dy);
  const double d[2] = {dx / length, dy / length};
  const double n[2] = {dy / length, -dx / length};
  double a[2] = {p0[0] - r0 * d[0], p0[1] - r0 * d[1]};
  double b[2] = {p1[0] + r1 * d[0], p1[1] + r1 * d[1]};
  // This moves both ends sideways by their radius, so one long edge falls on the line through p0
  // and p1 instead of the line running down the middle.
  if (extendedEnds) {
    for (int i = 0; i < 2; ++i) {
      a[i] += r0 * n[i];
      b[i] += r1 * n[i];
    }
  }
  for (int i = 0; i < 2; ++i) {
    c[0][i] = a[i] + r0 * n[i];
    c[1][i] = b[i] + r1 * n[i];
    c[2][i] = b[i] - r1 * n[i];
    c[3][i] = a[i] - r0 * n[i];
  }
}

bool CalcFacetExtents(const Facet* f, const ScreenFacet* s, std::int32_t* firstRow, std::int32_t* lastRow) {
  double minX, minY, maxX, maxY;
  const double* p0 = s->point[0];
  if (s->count >= 3) {
    minX = maxX = p0[0];
    minY = maxY = p0[1];
    for (int k = 1; k < s->count; ++k) {
      minX = std::min(minX, s->point[k][0]);
      maxX = std::max(maxX, s->point[k][0]);
      minY = std::min(minY, s->point[k][1]);
      maxY = std::max(maxY, s->point[k][1]);
    }
  } else if (s->count == 1) {
    minX = p0[0] - s->halfWidth0;
    maxX = p0[0] + s->halfWidth0;
    minY = p0[1] - s->halfWidth0;
    maxY = p0[1] + s->halfWidth0;
  } else {
    const double* p1 = s->point[1];
    const double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
    // Ends closer than about 0.01 give no usable direction for LineCorners, so the line is treated
    // as a square with the mean half-width.
    if (dx * dx + dy * dy < static_cast<double>(1e-4f)) {
      const double r = (double(s->halfWidth0) + s->halfWidth1) / 2;
      minX = p0[0] - r;
      maxX = p1[0] + r;
      minY = p0[1] - r;
      maxY = p1[1] + r;
    } else {
      double c[4][2];
      LineCorners(p0, p1, s->halfWidth0, s->halfWidth1, (f->flags & kFacetExtendedEnds) != 0, c);
      minX = maxX = c[0][0];
      minY = maxY = c[0][1];
      for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, c[k][0]);
        maxX = std::max(maxX, c[k][0]);
        minY = std::min(minY, c[k][1]);
        maxY = std::max(maxY, c[k][1]);
      }
    }
  }
  // A range covers whole positions above its minimum up to and including its maximum: 2.0 to 5.3
  // gives 3 to 5, while 2.2 to 2.8 gives 3 to 2, which is empty. Adding in 64 bits keeps the +1
  // from overflowing at INT32_MAX.
  const std::int64_t firstColumn = std::int64_t(FloorToInt(minX)) + 1, lastColumn = FloorToInt(maxX);
  const std::int64_t first = std::int64_t(FloorToInt(minY)) + 1, last = FloorToInt(maxY);
  const FrameWindow& w = gRenderScene.frameWindow;
  // The window's end values are exclusive, but lastRow is inclusive. The rows returned are not
  // clamped to the window, so they can reach outside it.
  if (firstColumn < w.endColumn && lastColumn >= w.firstColumn && first < w.endRow && last >= w.firstRow &&
      lastColumn >= firstColumn && last >= first) {
    *firstRow = static_cast<std::int32_t>(first);
    *lastRow = static_cast<std::int32_t>(last);
    return true;
  }
  *firstRow = kNoRow;
  *lastRow = kNoLastRow;
  return false;
}
