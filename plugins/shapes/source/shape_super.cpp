// The super ellipsoid: sign(w)|w|^p of the sphere's sines and cosines on a
// latitude-longitude grid, whole, half (down to the equator) or with its
// lower half pressed flat into the base plane, on one of six axes.
#include <cmath>

#include "plugins/shapes/source/shape_build.h"

namespace {

// The sign is set aside before pow and put back after, because pow of a negative base with a
// fractional exponent is NaN: w = -0.25 with p = 0.5 gives -0.5.
double SignedPower(double w, double p) { return (w < 0 ? -1.0 : 1.0) * std::pow(std::fabs(w), p); }
double SignOf(double w) { return w < 0 ? -1.0 : 1.0; }

// Latitude 0 is the pole at y = 1, 90 the equator and 180 the pole at y = -1; longitude 0 points
// along z.
P3 Surface(const SuperEllipseArgs& a, double latDegrees, double lonDegrees) {
  const double lat = latDegrees * kDegrees, lon = lonDegrees * kDegrees;
  const double ring = SignedPower(std::sin(lat), a.power1);
  return {SignedPower(std::sin(lon), a.power2) * ring, SignedPower(std::cos(lat), a.power1),
          SignedPower(std::cos(lon), a.power2) * ring};
}

struct Grid {
  bool half, flattened;
  double dt, dl, g;
};

// A flattened shape keeps the full 180 degrees, as its lower rows are pressed into the base later;
// only a plain half stops at the equator. With a.lat = 8 the step dt is 11.25 degrees for the half
// and 22.5 otherwise.
Grid GridOf(const SuperEllipseArgs& a) {
  Grid g;
  g.half = a.half && !a.flatBase;
  g.flattened = a.half && a.flatBase;
  g.dl = 360.0 / a.lon;
  g.dt = (g.half ? 90.0 : 180.0) / a.lat;
  g.g = g.half ? 4.0 : 1.0;
  return g;
}

// Before the axis: (x, y, z) with y up the pole axis.
P3 Place(int axis, P3 p) {
  switch (axis) {
    case 0: return {p.y, p.x, p.z};
    case 2: return {p.x, p.z, p.y};
    case 3: return {-p.y, p.x, p.z};
    case 4: return {p.x, -p.y, p.z};
    case 5: return {p.x, p.z, -p.y};
    default: return p;
  }
}

struct SurfacePoint {
  P3 position, normal;  // scaled and placed on the axis
};

// The normal comes from a tiny triangle, a thousandth of a grid step wide. Only the sizes of its
// components are used; the signs come from the position, so the normal points away from the centre
// whichever way the triangle turns.
SurfacePoint PointAt(const SuperEllipseArgs& a, const Grid& g, double lat, double lon) {
  const P3 p0 = Surface(a, lat, lon);
  const P3 p1 = Surface(a, lat + 0.001 * g.dt, lon);
  const P3 p2 = Surface(a, lat + 0.001 * g.dt, lon + 0.001 * g.dl);
  const double q0[3] = {p0.x, p0.y, p0.z}, q1[3] = {p1.x, p1.y, p1.z}, q2[3] = {p2.x, p2.y, p2.z};
  double n[3];
  // The fallback lies along the pole axis; its sign is replaced below, so it points up at the top
  // and down at the bottom.
  if (!TriangleNormalChecked(q1, q0, q2, n)) n[0] = 0, n[1] = -1, n[2] = 0;
  P3 pos = a.scale * p0;
  P3 normal{SignOf(pos.x) * std::fabs(n[0]), SignOf(pos.y) * std::fabs(n[1]), SignOf(pos.z) * std::fabs(n[2])};
  // Done before Place, while y is still the pole axis.
  if (g.flattened && pos.y < 0) {
    pos.y = 0;
    normal = {0, -1, 0};
  }
  return {Place(a.axis, pos), Place(a.axis, normal)};
}

}  // namespace

void BuildSuperEllipseFaces(const SuperEllipseArgs& a) {
  const Grid g = GridOf(a);
  const std::uint32_t colour = FaceColour();
  const bool mirrored = a.axis >= 3;
  for (int j = 0; j <= a.lon; ++j) {
    const double lon = j * g.dl;
    // This flag sets only the direction of u; the winding has its own flag below. The column at
    // 360 degrees repeats the positions of column 0 so that u can end at the other edge.
    const double u = mirrored ? lon / 360.0 : 1.0 - lon / 360.0;
    for (int i = 0; i <= a.lat; ++i) {
      const double lat = i * g.dt;
      const SurfacePoint s = PointAt(a, g, lat, lon);
      Slot(i, j) = ShapeAddVertexAxis(colour, s.position.x, s.position.y, s.position.z, s.normal.x, s.normal.y,
                                      s.normal.z, u, 1.0 - lat * g.g / 360.0);
    }
  }
  // Axes 0, 2 and 4 are mirror images of the grid's own orientation.
  const bool reversed = a.axis == 1 || a.axis == 3 || a.axis == 5;
  // Runs after all vertices are sent, since each quad needs the numbers of the next column too.
  for (int j = 0; j < a.lon; ++j)
    for (int i = 0; i < a.lat; ++i) Quad(colour, reversed, Slot(i, j), Slot(i, j + 1), Slot(i + 1, j + 1), Slot(i + 1, j));
}

void BuildSuperEllipseBalls(const SuperEllipseArgs& a) {
  const Grid g = GridOf(a);
  for (int j = 0; j <= a.lon; ++j)
    for (int i = 0; i <= a.lat; ++i) {
      const SurfacePoint s = PointAt(a, g, i * g.dt, j * g.dl);
      EmitBall(s.position, s.normal);
    }
}

void BuildSuperEllipseSticks(const SuperEllipseArgs& a) {
  const Grid g = GridOf(a);
  const int rows = g.half ? a.lat + 1 : a.lat;  // a half shape's rim gets its ring
  for (int i = 0; i < rows; ++i) {
    const double lat = i * g.dt;
    for (int j = 0; j < a.lon; ++j) {
      const double lon = j * g.dl;
      P3 pa = a.scale * Surface(a, lat, lon);
      P3 pb = a.scale * Surface(a, lat, lon + g.dl);
      P3 pc = a.scale * Surface(a, lat + g.dt, lon + g.dl);
      // Both tests must precede the flattening, which sets these heights to 0.
      const bool aBelow = pa.y < 0, cAbove = pc.y >= 0;
      if (g.flattened && aBelow) pa.y = pb.y = pc.y = 0;
      EmitStick(Place(a.axis, pa), Place(a.axis, pb));
      bool meridian = true;
      if (a.half && a.flatBase) {
        // A cell that starts on or above the base and ends below it is not flattened, so its
        // meridian stick would stick out underneath and is left out.
        meridian = aBelow || cAbove;
      } else if (a.half) {
        // The extra rim row has its far end below the equator, so it adds its ring but no
        // meridian.
        meridian = cAbove;
      }
      if (meridian) EmitStick(Place(a.axis, pb), Place(a.axis, pc));
    }
  }
}
