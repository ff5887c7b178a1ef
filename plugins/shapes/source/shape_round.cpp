// Shapes made of rings about an axis: disc, cylinder, annulus, tube, cone,
// sphere, torus and capsule.
#include <cmath>

#include "plugins/shapes/source/shape_build.h"

namespace {

// Caps acts on 0, 1 and 2, so 3 leaves both ends open. The tube and the capsule pass it because
// they close or extend the ends themselves.
constexpr int kNoCaps = 3;

// Builders that take an axis return before emitting when this fails, so a bad axis yields an empty
// shape and not an error.
bool ValidAxis(int axis) { return axis >= 0 && axis <= 2; }
P3 AxisUnit(int axis, double s) { return AxisPoint(axis, s, 0.0, 0.0); }
P3 Radial(int axis, double degrees) { return Polar(axis, 0.0, 1.0, degrees); }
// At j equal to segments this gives 360, the same place as column 0; the textured grids use that
// extra column as a seam. With 8 segments, j of 3 gives 135.
double Theta(int j, int segments) { return j * 360.0 / segments; }
// Ring 0 is the outer edge and ring number rings the inner one: outer 10, width 4 and 4 rings give
// 10, 9, 8, 7, 6. A disc passes its radius as the width too, so its last ring would fall on the
// centre.
double Ring(double outer, double width, int i, int rings) { return outer - (i * width) / rings; }

// The in-plane coordinates of a polar point, for the flat texture spaces.
void InPlane(double r, double degrees, double& a, double& b) {
  a = r * std::cos(degrees * kDegrees);
  b = r * std::sin(degrees * kDegrees);
}

// Rings of a flat shape from the outer radius inward: the faces of a disc
// (with its centre fan) or of an annulus.
void FlatRingFaces(double outer, double width, int ringCount, int segments, int axis, double offset, bool plus, bool uv,
                   bool centre, double uvScale, double uvBias) {
  // Vertices go out first and their indices are kept in Slot(i, j); the faces are then formed from
  // those. The pieces of a shape reuse the same slots, so the faces of one piece must be sent
  // before the vertices of the next.
  const std::uint32_t colour = FaceColour();
  const P3 n = AxisUnit(axis, plus ? 1.0 : -1.0);
  // With one column per segment the grid needs a closing face back to column 0. A textured annulus
  // repeats column 0 at 360 degrees instead.
  const int columns = (uv && !centre) ? segments + 1 : segments;  // a disc keeps its layout
  // A disc leaves out ring ringCount, where the radius is 0 and its points would coincide; one
  // centre vertex stands in for it. Radius 8 with 4 rings gives 8, 6, 4, 2 and then the centre.
  const int rings = centre ? ringCount : ringCount + 1;
  for (int i = 0; i < rings; ++i) {
    const double r = Ring(outer, width, i, ringCount);
    for (int j = 0; j < columns; ++j) {
      const double theta = Theta(j, segments);
      const P3 p = Polar(axis, offset, r, theta);
      double a, b;
      InPlane(r, theta, a, b);
      // For a disc uvScale is 1 / radius, so a from -radius to radius maps to 0 to 1. For an
      // annulus the terms come to 0.5 + a / (4 * width): inner 1 and outer 3 give 0.875 at a = 3
      // and 0.125 at a = -3.
      Slot(i, j) = uv ? VertexUV(colour, p, n, (a * uvScale + 1) * (centre ? 0.5 : 0.25) + uvBias,
                                 (b * uvScale + 1) * (centre ? 0.5 : 0.25) + uvBias)
                      : Vertex(colour, p, n);
    }
  }
  // The corner order follows the side the shape faces, and axis 1 takes the opposite order from
  // axes 0 and 2: plus gives false on axis 0 and true on axis 1. The normal n changes sign with
  // plus as well, so the two must change together.
  const bool reversed = !((axis == 1) ? !plus : plus);
  const bool closing = !(uv && !centre);
  for (int i = 0; i + 1 < rings; ++i) {
    for (int j = 0; j + 1 < columns; ++j)
      Quad(colour, reversed, Slot(i, j), Slot(i, j + 1), Slot(i + 1, j + 1), Slot(i + 1, j));
    if (closing) Quad(colour, reversed, Slot(i, columns - 1), Slot(i, 0), Slot(i + 1, 0), Slot(i + 1, columns - 1));
  }
  if (!centre) return;
  // 0.5 is what the texture formula gives at a = b = 0, so the fan continues the texture of the
  // rings without a jump.
  const std::int32_t c = uv ? VertexUV(colour, AxisPoint(axis, offset, 0, 0), n, 0.5, 0.5)
                            : Vertex(colour, AxisPoint(axis, offset, 0, 0), n);
  // With a single ring there are no quads, and the fan joins the rim directly to the centre.
  const int last = rings - 1;
  for (int j = 0; j + 1 < columns; ++j) Triangle(colour, reversed, c, Slot(last, j), Slot(last, j + 1));
  Triangle(colour, reversed, c, Slot(last, columns - 1), Slot(last, 0));
}

// The side wall of a cylinder or tube at signed radius rho; reference order
// for axes X and Z unless flipped.
void Wall(double height, double rho, double normalSign, int axis, int lat, int lon, bool flip) {
  // A normalSign of -1 turns the normals toward the axis for the inner wall of a tube; flip has to
  // go with it so that corner order and normals agree.
  const std::uint32_t colour = FaceColour();
  for (int i = 0; i <= lat; ++i) {
    // lat bands need lat + 1 rings, centred on the origin: height 10 and lat 4 give -5, -2.5, 0,
    // 2.5 and 5.
    const double z = -height / 2 + (i * height) / lat;
    for (int j = 0; j < lon; ++j) {
      const double theta = Theta(j, lon);
      Slot(i, j) = Vertex(colour, Polar(axis, z, rho, theta), normalSign * Radial(axis, theta));
    }
  }
  const bool reversed = (axis == 1) != flip;
  for (int i = 0; i < lat; ++i) {
    for (int j = 0; j + 1 < lon; ++j) Quad(colour, reversed, Slot(i, j), Slot(i, j + 1), Slot(i + 1, j + 1), Slot(i + 1, j));
    // Columns stop at lon - 1, so this quad spans the gap from the last column back to column 0.
    Quad(colour, reversed, Slot(i, lon - 1), Slot(i, 0), Slot(i + 1, 0), Slot(i + 1, lon - 1));
  }
}

// The balls stand on the same grid as Wall, both end rings included; that is why the cylinder and
// tube builders ask for end balls without the rims.
void WallBalls(double height, double radius, double sign, int axis, int lat, int lon) {
  for (int i = 0; i <= lat; ++i) {
    const double z = -height / 2 + (i * height) / lat;
    for (int j = 0; j < lon; ++j) EmitBall(Polar(axis, z, radius, Theta(j, lon)), sign * Radial(axis, Theta(j, lon)));
  }
}

// A stick ends at its own start angle plus one step, so the last one closes the circle with no
// index wrap: with lon 8 it runs from 315 to 360 degrees.
void WallRingSticks(double height, double radius, int axis, int lat, int lon) {
  for (int i = 0; i <= lat; ++i) {
    const double z = -height / 2 + (i * height) / lat;
    for (int j = 0; j < lon; ++j)
      EmitStick(Polar(axis, z, radius, Theta(j, lon)), Polar(axis, z, radius, Theta(j, lon) + 360.0 / lon));
  }
}

// Both ends are computed from the ring number and not by adding up steps, so neighbouring sticks
// meet at the same point and rounding does not build up.
void WallLengthSticks(double height, double radius, int axis, int lat, int lon) {
  for (int i = 0; i < lat; ++i) {
    const double z0 = -height / 2 + (i * height) / lat, z1 = -height / 2 + ((i + 1) * height) / lat;
    for (int j = 0; j < lon; ++j) EmitStick(Polar(axis, z0, radius, Theta(j, lon)), Polar(axis, z1, radius, Theta(j, lon)));
  }
}

// Balls or sticks on the rings of a flat shape, first ring to last.
void FlatRingBalls(double outer, double width, int ringCount, int first, int last, int segments, int axis,
                   double offset, bool plus) {
  // first and last are inclusive ring numbers. A range such as 1 to 0, which a one-ring disc
  // without its rim asks for, emits nothing.
  const P3 d = AxisUnit(axis, plus ? 1.0 : -1.0);
  for (int i = first; i <= last; ++i)
    for (int j = 0; j < segments; ++j) EmitBall(Polar(axis, offset, Ring(outer, width, i, ringCount), Theta(j, segments)), d);
}

// first and last limit the circles alone. The radial sticks cross the full set of ringCount bands,
// so leaving out the edge circles still leaves spokes that reach the edges.
void FlatRingSticks(double outer, double width, int ringCount, int first, int last, int segments, int axis,
                    double offset) {
  for (int i = first; i <= last; ++i) {
    const double r = Ring(outer, width, i, ringCount);
    for (int j = 0; j < segments; ++j)
      EmitStick(Polar(axis, offset, r, Theta(j, segments)), Polar(axis, offset, r, Theta(j, segments) + 360.0 / segments));
  }
  for (int i = 0; i < ringCount; ++i)
    for (int j = 0; j < segments; ++j)
      EmitStick(Polar(axis, offset, Ring(outer, width, i, ringCount), Theta(j, segments)),
                Polar(axis, offset, Ring(outer, width, i + 1, ringCount), Theta(j, segments)));
}

// Cone and sphere orientation: axis and sign.
int OrientAxis(int o) { return o % 3; }
// Orientations 0 to 2 point along the positive axes and 3 to 5 along the negative ones: 4 gives
// axis 1 with sign -1.
double OrientSign(int o) { return o < 3 ? 1.0 : -1.0; }

}  // namespace

// ---------------------------------------------------------------- disc

void BuildDiscFaces(double radius, int rings, int segments, int axis, double offset, bool plus, bool uv) {
  if (!ValidAxis(axis)) return;
  FlatRingFaces(radius, radius, rings, segments, axis, offset, plus, uv, true, 1.0 / radius, 0.0);
}

// Without rim the circles start at ring 1, for callers that have already put balls on the rim. The
// centre gets a single ball, since a ring of radius 0 would stack one ball per segment on the same
// spot.
void BuildDiscBalls(double radius, int rings, int segments, int axis, double offset, bool rim, bool plus) {
  if (!ValidAxis(axis)) return;
  FlatRingBalls(radius, radius, rings, rim ? 0 : 1, rings - 1, segments, axis, offset, plus);
  EmitBall(AxisPoint(axis, offset, 0, 0), AxisUnit(axis, plus ? 1.0 : -1.0));
}

// rim affects the outer circle alone; the spokes run from the rim to the centre in both cases.
// With 4 rings and no rim, circles 1, 2 and 3 are drawn.
void BuildDiscSticks(double radius, int rings, int segments, int axis, double offset, bool rim) {
  if (!ValidAxis(axis)) return;
  FlatRingSticks(radius, radius, rings, rim ? 0 : 1, rings - 1, segments, axis, offset);
}

// ---------------------------------------------------------------- cylinder

namespace {
// Caps of a cylinder: setting 0 the + end, 1 the - end, 2 both (faces +
// first, balls and sticks - first), others none.
template <class F>
void Caps(int caps, double height, bool plusFirst, F cap) {
  if (caps == 0) cap(height / 2, true);
  if (caps == 1) cap(-height / 2, false);
  if (caps == 2) {
    if (plusFirst) {
      cap(height / 2, true);
      cap(-height / 2, false);
    } else {
      cap(-height / 2, false);
      cap(height / 2, true);
    }
  }
}
}  // namespace

// lat also serves as the ring count of the caps and lon as their segments, so the cap rims fall on
// the end points of the wall. The caps still send their own vertices there, because their normals
// run along the axis and those of the wall away from it.
void BuildCylinderFaces(double height, double radius, int axis, int caps, int lat, int lon) {
  if (!ValidAxis(axis)) return;
  Wall(height, radius, 1.0, axis, lat, lon, false);
  Caps(caps, height, true, [&](double at, bool plus) { BuildDiscFaces(radius, lat, lon, axis, at, plus, false); });
}

void BuildCylinderFacesUV(double height, double radius, int axis, int caps, int lat, int lon, bool inside,
                          bool capsuleRange, bool reversedOrder) {
  if (!ValidAxis(axis)) return;
  const std::uint32_t colour = FaceColour();
  // A negative radius puts the point for theta on the opposite side of the axis. Radial(axis,
  // theta) stays as it is and so points from there back to the axis, which is the normal an inner
  // wall needs.
  const double rho = inside ? -radius : radius;
  for (int i = 0; i <= lat; ++i) {
    const double z = -height / 2 + (i * height) / lat;
    // v rises from 0 to 1 over a plain wall. In a capsule it leaves room for the round ends:
    // radius 2 and body 6 give 2 / 10 = 0.2 at the lower edge and 8 / 10 = 0.8 at the upper.
    const double v = capsuleRange ? (rho + height / 2 + z) / (2 * rho + height) : (height / 2 + z) / height;
    // Running to lon inclusive repeats the first column with the other end of the u range. Going
    // back to column 0 instead would squeeze the whole texture in reverse into the last quad.
    for (int j = 0; j <= lon; ++j) {
      const double theta = Theta(j, lon);
      // u grows with theta on axis 1 and falls on the other two, just as the corner order differs
      // between them.
      const double u = axis == 1 ? theta / 360.0 : 1.0 - theta / 360.0;
      Slot(i, j) = VertexUV(colour, Polar(axis, z, rho, theta), Radial(axis, theta), u, v);
    }
  }
  const bool reversed = (axis == 1) != reversedOrder;
  for (int i = 0; i < lat; ++i)
    for (int j = 0; j < lon; ++j) Quad(colour, reversed, Slot(i, j), Slot(i, j + 1), Slot(i + 1, j + 1), Slot(i + 1, j));
  Caps(caps, height, true, [&](double at, bool plus) { BuildDiscFaces(rho, lat, lon, axis, at, plus, true); });
}

// The wall has put balls on both end rings, so the caps ask for the circles inside the rim and the
// centre.
void BuildCylinderBalls(double height, double radius, int axis, int caps, int lat, int lon) {
  if (!ValidAxis(axis)) return;
  WallBalls(height, radius, 1.0, axis, lat, lon);
  Caps(caps, height, false, [&](double at, bool plus) { BuildDiscBalls(radius, lat, lon, axis, at, false, plus); });
}

// WallRingSticks has drawn the end circles, so the caps add spokes and inner circles without
// repeating the rim.
void BuildCylinderSticks(double height, double radius, int axis, int caps, int lat, int lon) {
  if (!ValidAxis(axis)) return;
  WallLengthSticks(height, radius, axis, lat, lon);
  WallRingSticks(height, radius, axis, lat, lon);
  Caps(caps, height, false, [&](double at, bool) { BuildDiscSticks(radius, lat, lon, axis, at, false); });
}

// ---------------------------------------------------------------- annulus and tube

void BuildAnnulusFaces(double inner, double outer, int rings, int segments, int axis, double offset, bool plus, bool uv) {
  if (!ValidAxis(axis)) return;
  const double width = outer - inner;
  // Scale and bias centre the texture on the axis at 0.5, although no vertex lies there.
  FlatRingFaces(outer, width, rings, segments, axis, offset, plus, uv, false, 1.0 / width, 0.25);
}

// With edges the circles run from 0 to rings, both borders included; without, from 1 to rings - 1.
// For 4 rings that is five circles against three, the two border circles being left to the tube
// walls.
void BuildAnnulusBalls(double inner, double outer, int rings, int segments, int axis, double offset, bool edges,
                       bool plus) {
  if (!ValidAxis(axis)) return;
  FlatRingBalls(outer, outer - inner, rings, edges ? 0 : 1, edges ? rings : rings - 1, segments, axis, offset, plus);
}

// edges concerns the circles; the spokes span the full width in both cases.
void BuildAnnulusSticks(double inner, double outer, int rings, int segments, int axis, double offset, bool edges) {
  if (!ValidAxis(axis)) return;
  FlatRingSticks(outer, outer - inner, rings, edges ? 0 : 1, edges ? rings : rings - 1, segments, axis, offset);
}

// A height of 0 or less leaves no walls, and the tube shrinks to one annulus facing plus.
// Otherwise it is two walls and two annuli, with the minus annulus ahead of the plus one when
// textured and after it when not.
void BuildTubeFaces(double height, double inner, double outer, int axis, int lat, int lon, bool uv) {
  if (!ValidAxis(axis)) return;
  if (height > 0) {
    if (uv) {
      // inside gives the inner wall its negative radius and so its normals toward the axis;
      // reversedOrder turns the corners to match.
      BuildCylinderFacesUV(height, inner, axis, kNoCaps, lat, lon, true, false, true);
      BuildCylinderFacesUV(height, outer, axis, kNoCaps, lat, lon, false, false, false);
      BuildAnnulusFaces(inner, outer, lat, lon, axis, -height / 2, false, true);
    } else {
      Wall(height, inner, -1.0, axis, lat, lon, true);
      Wall(height, outer, 1.0, axis, lat, lon, false);
    }
  }
  BuildAnnulusFaces(inner, outer, lat, lon, axis, height / 2, true, uv);
  if (height > 0 && !uv) BuildAnnulusFaces(inner, outer, lat, lon, axis, -height / 2, false, false);
}

// The flat case draws one annulus with its border circles. With a height, the walls supply those
// border balls and the two annuli add what lies between them.
void BuildTubeBalls(double height, double inner, double outer, int axis, int lat, int lon) {
  if (!ValidAxis(axis)) return;
  if (height <= 0) {
    BuildAnnulusBalls(inner, outer, lat, lon, axis, 0.0, true, true);
    return;
  }
  WallBalls(height, inner, -1.0, axis, lat, lon);
  WallBalls(height, outer, 1.0, axis, lat, lon);
  BuildAnnulusBalls(inner, outer, lat, lon, axis, height / 2, false, true);
  BuildAnnulusBalls(inner, outer, lat, lon, axis, -height / 2, false, false);
}

// The end annuli leave out their border circles, which the walls have drawn, but still add the
// spokes that tie the inner wall to the outer one.
void BuildTubeSticks(double height, double inner, double outer, int axis, int lat, int lon) {
  if (!ValidAxis(axis)) return;
  if (height <= 0) {
    BuildAnnulusSticks(inner, outer, lat, lon, axis, 0.0, true);
    return;
  }
  WallRingSticks(height, inner, axis, lat, lon);
  WallLengthSticks(height, inner, axis, lat, lon);
  WallRingSticks(height, outer, axis, lat, lon);
  WallLengthSticks(height, outer, axis, lat, lon);
  BuildAnnulusSticks(inner, outer, lat, lon, axis, height / 2, false);
  BuildAnnulusSticks(inner, outer, lat, lon, axis, -height / 2, false);
}

// ---------------------------------------------------------------- cone

namespace {
// The base lies at 0 on the axis and the apex at h times the sign. Height 4 and radius 2 with
// orientation 4 put the apex at -4 on axis 1, and a distance d of 1 gives -3 with a ring radius of
// 0.5.
struct Cone {
  double h, r;
  int o;
  // A cone of height 0 is flat: every ring at the apex, the normal along the axis.
  P3 Point(double d, double theta) const {  // d: distance from the apex along the axis
    const double radius = h != 0.0 ? d * r / h : 0.0;
    return AxisPoint(OrientAxis(o), OrientSign(o) * (h - d), radius * std::cos(theta * kDegrees),
                     radius * std::sin(theta * kDegrees));
  }
  // The true surface normal: a radial part of length 1 and the slope R/h.
  P3 Normal(double theta) const {
    // The slope divides by the height, so height 0 needs its own answer. The sloped result is not
    // scaled to length 1: r 3 and h 4 give an axial part of 0.75 and a length of 1.25.
    if (h == 0.0) return AxisDir();
    return AxisPoint(OrientAxis(o), OrientSign(o) * r / h, std::cos(theta * kDegrees), std::sin(theta * kDegrees));
  }
  P3 Apex() const { return AxisPoint(OrientAxis(o), OrientSign(o) * h, 0, 0); }
  P3 AxisDir() const { return AxisUnit(OrientAxis(o), OrientSign(o)); }
};
}  // namespace

// The textured form sends an apex vertex per column, because u differs from column to column
// there. The plain form shares one apex vertex and closes the seam with extra faces.
void BuildConeFaces(double height, double radius, int orientation, bool base, int lat, int lon, bool uv) {
  if (orientation < 0 || orientation > 5) return;
  const Cone c{height, radius, orientation};
  const std::uint32_t colour = FaceColour();
  // Odd orientations are the positive direction on axis 1 and the negative one on axes 0 and 2.
  // Axis 1 flips the corner order and so does a negative sign, which makes the two cancel at
  // orientation 4.
  const bool reversed = orientation % 2 == 1;
  const int axis = OrientAxis(orientation);
  if (uv) {
    for (int i = 0; i <= lat; ++i) {
      // The small shift gives ring 0 a radius above 0 for a cone with a base radius, so its
      // columns are distinct points and the first quads do not collapse. It moves the other rings
      // by the same amount.
      const double d = 0.0001 + (i * height) / lat;
      for (int j = 0; j <= lon; ++j) {
        const double theta = Theta(j, lon);
        Slot(i, j) = VertexUV(colour, c.Point(d, theta), c.Normal(theta), reversed ? theta / 360.0 : 1.0 - theta / 360.0,
                              1.0 - d / height);
      }
    }
    for (int i = 0; i < lat; ++i)
      for (int j = 0; j < lon; ++j) Quad(colour, reversed, Slot(i, j), Slot(i + 1, j), Slot(i + 1, j + 1), Slot(i, j + 1));
  } else {
    // Ring 0 is left out, so the slots start at row 1; the single apex vertex takes its place.
    for (int i = 1; i <= lat; ++i) {
      const double d = (i * height) / lat;
      for (int j = 0; j < lon; ++j) Slot(i, j) = Vertex(colour, c.Point(d, Theta(j, lon)), c.Normal(Theta(j, lon)));
    }
    // The apex belongs to the whole fan, so it gets the direction of the axis and not the slope
    // normal of one column.
    const std::int32_t apex = Vertex(colour, c.Apex(), c.AxisDir());
    for (int j = 0; j + 1 < lon; ++j) Triangle(colour, reversed, apex, Slot(1, j), Slot(1, j + 1));
    Triangle(colour, reversed, apex, Slot(1, lon - 1), Slot(1, 0));
    for (int i = 1; i < lat; ++i) {
      for (int j = 0; j + 1 < lon; ++j) Quad(colour, reversed, Slot(i, j), Slot(i + 1, j), Slot(i + 1, j + 1), Slot(i, j + 1));
      Quad(colour, reversed, Slot(i, lon - 1), Slot(i + 1, lon - 1), Slot(i + 1, 0), Slot(i, 0));
    }
  }
  // The base faces away from the apex: to minus for orientations 0 to 2 and to plus for 3 to 5. It
  // has to follow the side faces, since the disc refills the slots.
  if (base) BuildDiscFaces(radius, lat, lon, axis, 0.0, orientation >= 3, uv);
}

// Ring lat is the rim of the base, so the disc is asked for no rim. Ring 0 would pile lon balls on
// the apex, so one is placed there on its own.
void BuildConeBalls(double height, double radius, int orientation, bool base, int lat, int lon) {
  if (orientation < 0 || orientation > 5) return;
  const Cone c{height, radius, orientation};
  for (int i = 1; i <= lat; ++i)
    for (int j = 0; j < lon; ++j) EmitBall(c.Point((i * height) / lat, Theta(j, lon)), c.Normal(Theta(j, lon)));
  EmitBall(c.Apex(), c.AxisDir());
  if (base) BuildDiscBalls(radius, lat, lon, OrientAxis(orientation), 0.0, false, orientation >= 3);
}

void BuildConeSticks(double height, double radius, int orientation, bool base, int lat, int lon) {
  if (orientation < 0 || orientation > 5) return;
  const Cone c{height, radius, orientation};
  for (int i = 1; i <= lat; ++i)
    for (int j = 0; j < lon; ++j) {
      const double theta = Theta(j, lon);
      EmitStick(c.Point((i * height) / lat, theta), i == 1 ? c.Apex() : c.Point(((i - 1) * height) / lat, theta));
    }
  for (int i = 1; i <= lat; ++i)
    for (int j = 0; j < lon; ++j) {
      const double d = (i * height) / lat;
      EmitStick(c.Point(d, Theta(j, lon)), c.Point(d, Theta(j, lon) + 360.0 / lon));
    }
  // The circle at i = lat has already drawn the rim of the base.
  if (base) BuildDiscSticks(radius, lat, lon, OrientAxis(orientation), 0.0, false);
}

// ---------------------------------------------------------------- sphere

namespace {
// The arguments are held by reference, so a Sphere must not outlive them; the builders keep it as
// a local. phi is 0 at Top and 180 at Bottom. The sign turns the whole figure over, offset
// included: radius 2, offset 5 and orientation 3 put Top at -7.
struct Sphere {
  const SphereArgs& a;
  int Axis() const { return OrientAxis(a.orientation); }
  double Sign() const { return OrientSign(a.orientation); }
  // An angle of 0 or less stands for 90 degrees, a full half sphere.
  double Cap() const { return a.capAngle > 0 ? a.capAngle : 90.0; }
  // Polar step of the faces without texture coordinates, balls and sticks.
  double Step() const { return a.hemisphere ? Cap() / (a.lat - 1) : 180.0 / a.lat; }
  P3 Point(double phi, double theta) const {
    const double sp = std::sin(phi * kDegrees), cp = std::cos(phi * kDegrees);
    return AxisPoint(Axis(), Sign() * (a.radius * cp + a.offset), a.radius * sp * std::cos(theta * kDegrees),
                     a.radius * sp * std::sin(theta * kDegrees));
  }
  // The direction is that of Point without radius and offset, so its length is 1 already.
  P3 Normal(double phi, double theta) const {
    const double sp = std::sin(phi * kDegrees), cp = std::cos(phi * kDegrees);
    return AxisPoint(Axis(), Sign() * cp, sp * std::cos(theta * kDegrees), sp * std::sin(theta * kDegrees));
  }
  P3 Top() const { return AxisPoint(Axis(), Sign() * (a.radius + a.offset), 0, 0); }
  P3 Bottom() const { return AxisPoint(Axis(), Sign() * (a.offset - a.radius), 0, 0); }
  bool Valid() const { return a.orientation >= 0 && a.orientation <= 5; }
};
}  // namespace

void BuildSphereFaces(const SphereArgs& a) {
  const Sphere s{a};
  if (!s.Valid()) return;
  const std::uint32_t colour = FaceColour();
  // With lat 10 a full sphere steps 18 degrees and its nine rings run from 18 to 162, the poles
  // being single vertices. A 90 degree hemisphere steps 10 and its nine rings run from 10 to 90,
  // so the last one is the open edge. The division by lat - 1 there needs a lat of at least 2.
  const double step = s.Step();
  const int n = a.lat, m = a.lon;
  for (int k = 0; k <= n - 2; ++k)
    for (int j = 0; j < m; ++j) {
      const double phi = (k + 1) * step, theta = Theta(j, m);
      Slot(k, j) = Vertex(colour, s.Point(phi, theta), s.Normal(phi, theta));
    }
  const std::int32_t top = Vertex(colour, s.Top(), AxisUnit(s.Axis(), s.Sign()));
  std::int32_t bottom = 0;
  if (!a.hemisphere) bottom = Vertex(colour, s.Bottom(), AxisUnit(s.Axis(), -s.Sign()));
  const bool reversed = a.orientation % 2 == 1;
  for (int j = 0; j + 1 < m; ++j) Triangle(colour, reversed, top, Slot(0, j), Slot(0, j + 1));
  Triangle(colour, reversed, top, Slot(0, m - 1), Slot(0, 0));
  for (int k = 0; k <= n - 3; ++k) {
    for (int j = 0; j + 1 < m; ++j) Quad(colour, reversed, Slot(k, j), Slot(k + 1, j), Slot(k + 1, j + 1), Slot(k, j + 1));
    Quad(colour, reversed, Slot(k, m - 1), Slot(k + 1, m - 1), Slot(k + 1, 0), Slot(k, 0));
  }
  if (!a.hemisphere) {
    // These are the quads of the loop above with their lower edge drawn together into one point.
    // bottom therefore stands second, which keeps the corner order.
    for (int j = 0; j + 1 < m; ++j) Triangle(colour, reversed, Slot(n - 2, j), bottom, Slot(n - 2, j + 1));
    Triangle(colour, reversed, Slot(n - 2, m - 1), bottom, Slot(n - 2, 0));
  } else if (a.closed) {
    // edge equals the cap angle, where the last ring lies, and the disc takes the radius of that
    // ring: radius 2 and 30 degrees give 1.
    const double edge = (n - 1) * step;
    BuildDiscFaces(a.radius * std::sin(edge * kDegrees), n, m, s.Axis(), s.Sign() * a.radius * std::cos(edge * kDegrees),
                   a.orientation >= 3, false);
  }
}

void BuildSphereFacesUV(const SphereArgs& a) {
  const Sphere s{a};
  if (!s.Valid()) return;
  const std::uint32_t colour = FaceColour();
  const int n = a.lat, m = a.lon;
  // This grid has a ring near the pole as well, so n bands share the angle. That differs from
  // Step(), which spreads a hemisphere over lat - 1.
  const double step = a.hemisphere ? s.Cap() / n : 180.0 / n;
  // v starts at about 1 at the pole. It falls to about 0.5 at the far pole of a full sphere, to 0
  // at the edge of a 90 degree hemisphere, and to 0.75 at the edge of a capsule end with
  // orientation 0 to 2.
  const double g = (a.hemisphere && !a.capsule) ? 4.0 : 1.0;
  const bool odd = a.orientation % 2 == 1;
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= m; ++j) {
      // The shift keeps ring 0 off the pole, so its columns are distinct points. The last ring
      // moves too, which is why the closing disc adds the same amount to its edge.
      const double phi = 0.0001 + k * step, theta = Theta(j, m);
      double u = odd ? theta / 360.0 : 1.0 - theta / 360.0;
      double v = 1.0 - g * phi / 360.0;
      // The minus end counts v up from 0 at its pole to 0.25 at its edge. u follows the rule of
      // the cylinder wall, where orientation 4 is axis 1, so a column carries the same u on both
      // sides of the join.
      if (a.capsule && a.orientation >= 3) {
        u = a.orientation == 4 ? theta / 360.0 : 1.0 - theta / 360.0;
        v = phi / 360.0;
      }
      Slot(k, j) = VertexUV(colour, s.Point(phi, theta), s.Normal(phi, theta), u, v);
    }
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < m; ++j) Quad(colour, odd, Slot(k, j), Slot(k + 1, j), Slot(k + 1, j + 1), Slot(k, j + 1));
  if (a.hemisphere && a.closed) {
    const double edge = 0.0001 + n * step;
    BuildDiscFaces(a.radius * std::sin(edge * kDegrees), n, m, s.Axis(), s.Sign() * a.radius * std::cos(edge * kDegrees),
                   a.orientation >= 3, true);
  }
}

void BuildSphereBalls(const SphereArgs& a) {
  const Sphere s{a};
  if (!s.Valid()) return;
  const double step = s.Step();
  // A capsule end stops one ring short because WallBalls of the body fills the edge: lat 10 gives
  // rings at 10 to 80 degrees there, and 10 to 90 for a plain 90 degree hemisphere.
  const int rings = a.capsule ? a.lat - 2 : a.lat - 1;
  for (int k = 0; k < rings; ++k)
    for (int j = 0; j < a.lon; ++j) {
      const double phi = (k + 1) * step, theta = Theta(j, a.lon);
      EmitBall(s.Point(phi, theta), s.Normal(phi, theta));
    }
  EmitBall(s.Top(), AxisUnit(s.Axis(), s.Sign()));
  if (a.hemisphere) {
    if (a.closed) {
      const double edge = (a.lat - 1) * step;
      BuildDiscBalls(a.radius * std::sin(edge * kDegrees), a.capsule ? a.lat - 1 : a.lat, a.lon, s.Axis(),
                     s.Sign() * a.radius * std::cos(edge * kDegrees), false, a.orientation >= 3);
    }
  } else {
    EmitBall(s.Bottom(), AxisUnit(s.Axis(), -s.Sign()));
  }
}

void BuildSphereSticks(const SphereArgs& a) {
  const Sphere s{a};
  if (!s.Valid()) return;
  const double step = s.Step();
  // The edge circle of a capsule end is left to WallRingSticks of the body in the same way.
  const int rings = a.capsule ? a.lat - 1 : a.lat;
  const int m = a.lon;
  for (int k = 0; k <= rings - 2; ++k)
    for (int j = 0; j < m; ++j) {
      const double phi = (k + 1) * step;
      EmitStick(s.Point(phi, Theta(j, m)), s.Point(phi, Theta(j, m) + 360.0 / m));
    }
  // The bands are counted apart from the circles, so the sticks from the pole still reach the edge
  // when its circle is left out.
  const int bands = a.hemisphere ? a.lat - 1 : a.lat;
  for (int k = 0; k < bands; ++k)
    for (int j = 0; j < m; ++j) EmitStick(s.Point(k * step, Theta(j, m)), s.Point((k + 1) * step, Theta(j, m)));
  if (a.hemisphere && a.closed) {
    const double edge = bands * step;
    BuildDiscSticks(a.radius * std::sin(edge * kDegrees), rings, m, s.Axis(), s.Sign() * a.radius * std::cos(edge * kDegrees),
                    false);
  }
}

// ---------------------------------------------------------------- torus

namespace {
struct Torus {
  double a, b;
  int axis;
  // phi turns about the axis and psi about the tube. The normal is the step from the centre circle
  // of the tube to the point, divided by b, so its length is 1. On axis 2 with a 5, b 1 and phi 0,
  // psi 0 gives (6, 0, 0) facing outward, and psi 180 gives (4, 0, 0) facing the axis.
  void At(double phi, double psi, P3& p, P3& n) const {
    const double cf = std::cos(phi * kDegrees), sf = std::sin(phi * kDegrees);
    const double cs = std::cos(psi * kDegrees), ss = std::sin(psi * kDegrees);
    const double rho = a + b * cs;
    switch (axis) {
      case 0: p = {b * ss, rho * cf, -rho * sf}, n = {ss, cf * cs, -sf * cs}; break;
      case 1: p = {rho * cf, b * ss, -rho * sf}, n = {cf * cs, ss, -sf * cs}; break;
      default: p = {rho * cf, -rho * sf, b * ss}, n = {cf * cs, -sf * cs, ss}; break;
    }
  }
  P3 Point(double phi, double psi) const {
    P3 p, n;
    At(phi, psi, p, n);
    return p;
  }
};
}  // namespace

void BuildTorusFaces(double ring, double section, int axis, int n, int m, bool uv) {
  if (!ValidAxis(axis)) return;
  const Torus t{ring, section, axis};
  const std::uint32_t colour = FaceColour();
  const bool reversed = axis == 1;
  // The texture needs a seam in both directions, so its grid gains a ring and a section that
  // repeat the first ones. Without texture the faces wrap round to the shared vertices.
  const int rings = uv ? n + 1 : n, sections = uv ? m + 1 : m;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sections; ++j) {
      const double phi = i * 360.0 / n, psi = j * 360.0 / m;
      P3 p, nn;
      t.At(phi, psi, p, nn);
      Slot(i, j) = uv ? VertexUV(colour, p, nn, psi / 360.0, axis == 1 ? phi / 360.0 : 1.0 - phi / 360.0)
                      : Vertex(colour, p, nn);
    }
  if (uv) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j) Quad(colour, reversed, Slot(i, j), Slot(i, j + 1), Slot(i + 1, j + 1), Slot(i + 1, j));
    return;
  }
  for (int i = 0; i < n; ++i) {
    // After the last ring next becomes 0 and joins the torus to its start: with n 12, ring 11
    // meets ring 0.
    const int next = (i + 1) % n;
    for (int j = 0; j + 1 < m; ++j) Quad(colour, reversed, Slot(i, j), Slot(i, j + 1), Slot(next, j + 1), Slot(next, j));
    Quad(colour, reversed, Slot(i, m - 1), Slot(i, 0), Slot(next, 0), Slot(next, m - 1));
  }
}

void BuildTorusBalls(double ring, double section, int axis, int n, int m) {
  if (!ValidAxis(axis)) return;
  const Torus t{ring, section, axis};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      P3 p, nn;
      t.At(i * 360.0 / n, j * 360.0 / m, p, nn);
      EmitBall(p, nn);
    }
}

// The first pass goes round the tube and the second along the ring. An end angle may reach 360
// degrees, where sine and cosine return to the start, so no wrap is needed.
void BuildTorusSticks(double ring, double section, int axis, int n, int m) {
  if (!ValidAxis(axis)) return;
  const Torus t{ring, section, axis};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const double phi = i * 360.0 / n, psi = j * 360.0 / m;
      EmitStick(t.Point(phi, psi), t.Point(phi, psi + 360.0 / m));
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const double phi = i * 360.0 / n, psi = j * 360.0 / m;
      EmitStick(t.Point(phi, psi), t.Point(phi + 360.0 / n, psi));
    }
}

// ---------------------------------------------------------------- capsule

void BuildCapsule(double length, double radius, int axis, int ends, int lat, int lon) {
  if (!ValidAxis(axis)) return;
  const ShapeParams& p = Params();
  // The round ends take one radius each: length 10 and radius 2 leave a body of 6, and ends
  // centred 3 from the middle reach out to 5.
  const double body = length - 2 * radius;
  // ends is numbered like the setting of Caps: 0 plus, 1 minus, 2 both; another value leaves the
  // body alone.
  const bool plusEnd = ends == 0 || ends == 2, minusEnd = ends == 1 || ends == 2;
  // Side 0 is the plus end with orientation axis, side 1 the minus end with axis + 3, so axis 1
  // gives 1 and 4. The ends are open hemispheres centred on the ends of the body.
  auto eachEnd = [&](double cap, auto build) {
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? !plusEnd : !minusEnd) continue;
      const SphereArgs a{radius, body / 2, cap, true, axis + 3 * side, false, lat, lon, true};
      build(a);
    }
  };
  if (p.emitFaces) {
    if (p.textureCoords) {
      BuildCylinderFacesUV(body, radius, axis, kNoCaps, lat, lon, false, true, false);
      eachEnd(90.0, [](const SphereArgs& a) { BuildSphereFacesUV(a); });
    } else {
      BuildCylinderFaces(body, radius, axis, kNoCaps, lat, lon);
      eachEnd(90.0, [](const SphereArgs& a) { BuildSphereFaces(a); });
    }
  }
  // Sticks and balls do not exclude faces or each other. The body goes out in both styles before
  // the ends do.
  if (p.stickMode) BuildCylinderSticks(body, radius, axis, kNoCaps, lat, lon);
  if (p.ballMode) BuildCylinderBalls(body, radius, axis, kNoCaps, lat, lon);
  if (p.stickMode) eachEnd(90.0, [](const SphereArgs& a) { BuildSphereSticks(a); });
  if (p.ballMode) eachEnd(0.0, [](const SphereArgs& a) { BuildSphereBalls(a); });
}
