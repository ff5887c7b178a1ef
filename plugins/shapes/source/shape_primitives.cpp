/*
 * Draws the sticks and balls that stand for edges and points, and does the sums and naming that go
 * with the shape kinds. EmitStick and EmitBall read the shared settings, turn a local piece
 * towards a direction with Frame, and send vertices and faces to the host, with Quad and Triangle
 * fixing the winding. Their tube and sphere forms keep vertex ids in the Slot grid and set
 * rowStride before touching it, which replaces the value SetRowStride stored for the shape itself.
 * ComputeScratchCount sizes one grid large enough for the shape, its balls and its sticks.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/shapes/source/shape_build.h"

namespace {

// The rotation taking +Z to d / |d|; false for a zero direction, which has
// no frame.
bool Frame(P3 d, double m[16]) {
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Written as a negation so that a NaN length is refused as well; m is not touched in that case.
  if (!(length > 0.0)) return false;
  // The clamp keeps asin defined should rounding push the quotient past 1. For d = (0, 2, 0) the
  // pitch is -90 degrees and the yaw 0, as atan2 of two zeros is 0.
  const double pitch = -std::asin(std::clamp(d.y / length, -1.0, 1.0));
  const double yaw = std::atan2(d.x / length, d.z / length);
  Matrix4Identity(m);
  // The tilt goes before the turn: turning about Y leaves the height alone, so the y reached by
  // the pitch survives. The other way round, the height would depend on the yaw.
  Matrix4RotateX(m, std::sin(pitch), std::cos(pitch));
  Matrix4RotateY(m, std::sin(yaw), std::cos(yaw));
  return true;
}

// Works on its own copy of the point. A matrix from Frame holds no translation, so it serves
// directions as well as offsets from a centre.
P3 Through(P3 p, const double m[16]) {
  TransformPoint(p.x, p.y, p.z, m);
  return p;
}

// A zero vector comes back unchanged instead of being divided by zero.
P3 Unit(P3 p) {
  const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  return l > 0.0 ? (1.0 / l) * p : p;
}

// Divisions plus one, capped far above any count the generation accepts
// so that sums of products of unused, damaged divisions cannot overflow.
std::int64_t Plus(std::int32_t n) { return std::clamp<std::int64_t>(std::int64_t(n) + 1, 0, std::int64_t(1) << 24); }

}  // namespace

// The reversed order keeps a as the first corner and runs a, d, c, b, which flips the side the
// face looks to without changing its starting vertex.
void Quad(std::uint32_t colour, bool reversed, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  if (reversed) {
    ShapeAddFace(colour, 4, a, d, c, b);
  } else {
    ShapeAddFace(colour, 4, a, b, c, d);
  }
}

void Triangle(std::uint32_t colour, bool reversed, std::int32_t a, std::int32_t b, std::int32_t c) {
  if (reversed) {
    ShapeAddFace(colour, 3, a, c, b, 0);
  } else {
    ShapeAddFace(colour, 3, a, b, c, 0);
  }
}

void EmitStick(P3 p0, P3 p1) {
  const ShapeParams& p = Params();
  const std::uint32_t colour = ColourWord(p.stickColor);
  if (p.stickMode == 1) {
    const std::int32_t e = ShapeAddVertexFlat(colour, p1.x, p1.y, p1.z);
    const std::int32_t s = ShapeAddVertexFlat(colour, p0.x, p0.y, p0.z);
    ShapeAddFace(colour, 2, s, e, 0, 0);
    return;
  }
  // Only the tube form goes on from here.
  if (p.stickMode != 2) return;
  const int lat = Divs(p.stickLatDivs, p.stickLatDivsRender);
  const int lon = Divs(p.stickLongDivs, p.stickLongDivsRender);
  const bool uv = p.textureCoords != 0;
  // With texture coordinates, 8 divisions give 9 columns: the last lies on the first, but has u =
  // 0 where the first has u = 1. Without them the first column is used again to close the tube.
  const int columns = uv ? lon + 1 : lon;
  gShape.params->rowStride = lat + 1;
  const P3 d = p1 - p0;
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  double r[16];
  if (!Frame(d, r)) return;  // a stick of no length has no frame
  const double radius = p.stickRadius;
  for (int i = 0; i <= lat; ++i) {
    // The rows run from p0 to p1 with both ends included: length 2 and 4 divisions give 0, 0.5, 1,
    // 1.5 and 2.
    const double z = i * length / lat;
    for (int j = 0; j < columns; ++j) {
      const double theta = j * 360.0 / lon;
      const double c = std::cos(theta * kDegrees), s = std::sin(theta * kDegrees);
      const P3 pos = p0 + Through({radius * c, radius * s, z}, r);
      // Taken from the angle and not from the position, so a stick of radius 0 still has proper
      // normals.
      const P3 n = Unit(Through({c, s, 0.0}, r));
      Slot(i, j) = uv ? VertexUV(colour, pos, n, 1.0 - theta / 360.0, z / length) : Vertex(colour, pos, n);
    }
  }
  for (int i = 0; i < lat; ++i) {
    for (int j = 0; j + 1 < columns; ++j) Quad(colour, false, Slot(i, j), Slot(i, j + 1), Slot(i + 1, j + 1), Slot(i + 1, j));
    // Joins the last column to column 0; with texture coordinates the loop above has already
    // reached the duplicate column. The tube's ends stay open.
    if (!uv) Quad(colour, false, Slot(i, columns - 1), Slot(i, 0), Slot(i + 1, 0), Slot(i + 1, columns - 1));
  }
}

// at is the centre and d the direction the ball is turned to. d need not have unit length:
// ReadPolyhedronText passes the unscaled point.
void EmitBall(P3 at, P3 d) {
  const ShapeParams& p = Params();
  const std::uint32_t colour = ColourWord(p.ballColor);
  const double radius = p.ballRadius;
  if (p.ballMode == 1) {
    const std::int32_t s = ShapeAddVertexFlat(colour, at.x, at.y, at.z);
    ShapeAddFace(colour, 1, s, 0, 0, 0);
    return;
  }
  if (p.ballMode == 2) {
    // The line's length is the radius times the length of d: radius 0.1 and d = (0, 2, 0) reach
    // 0.2 above the centre.
    const P3 end = at + radius * d;
    const std::int32_t e = ShapeAddVertexFlat(colour, end.x, end.y, end.z);
    const std::int32_t s = ShapeAddVertexFlat(colour, at.x, at.y, at.z);
    ShapeAddFace(colour, 2, s, e, 0, 0);
    return;
  }
  if (p.ballMode < 3 || p.ballMode > 5) return;
  const int mode = p.ballMode;
  double r[16];
  // Mode 3 ignores d, so it is the one sphere that is still drawn when d is zero.
  if (mode != 3 && !Frame(d, r)) return;  // no frame for a zero direction
  const int lat = Divs(p.ballLatDivs, p.ballLatDivsRender);
  const int lon = Divs(p.ballLongDivs, p.ballLongDivsRender);
  gShape.params->rowStride = lat + 1;
  const bool uv = p.textureCoords != 0;
  // With texture coordinates the rings include both ends, so 8 divisions give 9 rings. Without
  // them only the 7 inner rings are stored and each pole is a single vertex of its own.
  const int rings = uv ? lat + 1 : lat - 1;
  const int columns = uv ? lon + 1 : lon;
  // The direction from the centre: the normal, whatever the radius (a
  // radius animated to 0 still gives a finite one).
  auto direction = [&](double phi, double theta) {
    const double sp = std::sin(phi * kDegrees), cp = std::cos(phi * kDegrees);
    const double ct = std::cos(theta * kDegrees), st = std::sin(theta * kDegrees);
    // Mode 3 has its poles on the world's Y axis. Mode 4 puts the top pole on d itself, while mode
    // 5 turns the frame's Y axis into the pole, which leaves d on the equator.
    if (mode == 3) return P3{sp * ct, cp, sp * st};
    if (mode == 4) return Through({sp * ct, sp * st, cp}, r);
    return Through({sp * ct, cp, sp * st}, r);
  };
  for (int k = 0; k < rings; ++k) {
    // With 4 divisions the textured rings lie at 0.0001, 45.0001 and so on, the offset keeping
    // them from collapsing exactly onto a pole. The plain rings lie at 45, 90 and 135 degrees.
    const double phi = uv ? 0.0001 + k * 180.0 / lat : (k + 1) * 180.0 / lat;
    for (int j = 0; j < columns; ++j) {
      const double theta = j * 360.0 / lon;
      const P3 u = direction(phi, theta);
      Slot(k, j) = VertexUV(colour, at + radius * u, u, theta / 360.0, 1.0 - phi / 180.0);
    }
  }
  if (uv) {
    for (int k = 0; k + 1 < rings; ++k)
      for (int j = 0; j + 1 < columns; ++j) Quad(colour, mode == 4, Slot(k, j), Slot(k, j + 1), Slot(k + 1, j + 1), Slot(k + 1, j));
    return;
  }
  // The pole on +Z with (X, Y) around it turns the other way from the pole
  // on +Y with (X, Z): the same faces listed in reverse stay outward.
  const bool inward = mode == 4;
  // The same pole that direction gives for phi = 0 in each mode, so the caps fit the rings.
  const P3 t = mode == 3 ? P3{0, 1, 0} : (mode == 4 ? Through({0, 0, 1}, r) : Through({0, 1, 0}, r));
  const std::int32_t top = Vertex(colour, at + radius * t, t);
  const std::int32_t bottom = Vertex(colour, at - radius * t, -1.0 * t);
  const int last = rings - 1;
  // The fan names column j + 1 before j, against the order in the quads below, so a shared edge is
  // walked in opposite directions and both faces look the same way. With 2 latitude divisions
  // there is one ring, and both fans meet on it.
  for (int j = 0; j + 1 < columns; ++j) Triangle(colour, inward, top, Slot(0, j + 1), Slot(0, j));
  Triangle(colour, inward, top, Slot(0, 0), Slot(0, columns - 1));
  for (int k = 0; k + 1 < rings; ++k) {
    for (int j = 0; j + 1 < columns; ++j) Quad(colour, inward, Slot(k, j), Slot(k, j + 1), Slot(k + 1, j + 1), Slot(k + 1, j));
    Quad(colour, inward, Slot(k, columns - 1), Slot(k, 0), Slot(k + 1, 0), Slot(k + 1, columns - 1));
  }
  for (int j = 0; j + 1 < columns; ++j) Triangle(colour, inward, Slot(last, j), Slot(last, j + 1), bottom);
  Triangle(colour, inward, Slot(last, columns - 1), Slot(last, 0), bottom);
}

// The kind comes as an argument and is not read from the record. Sets the number of latitude
// divisions plus one; the torus counts its ring divisions as latitude.
void SetRowStride(int kind) {
  const ShapeParams& p = Params();
  std::int32_t lat;
  switch (kind) {
    case kShapePlane: lat = Divs(p.planeDivs, p.planeDivsRender); break;
    case kShapeCube: lat = Divs(p.cubeDivs, p.cubeDivsRender); break;
    case kShapeCylinder: lat = Divs(p.cylinderLatDivs, p.cylinderLatDivsRender); break;
    case kShapeCone: lat = Divs(p.coneLatDivs, p.coneLatDivsRender); break;
    case kShapeSphere: lat = Divs(p.sphereLatDivs, p.sphereLatDivsRender); break;
    case kShapeTorus: lat = Divs(p.torusRingDivs, p.torusRingDivsRender); break;
    case kShapeTube: lat = Divs(p.tubeLatDivs, p.tubeLatDivsRender); break;
    case kShapeCapsule: lat = Divs(p.capsuleLatDivs, p.capsuleLatDivsRender); break;
    case kShapeSuperEllipse: lat = Divs(p.superEllipseLatDivs, p.superEllipseLatDivsRender); break;
    // These kinds get a stride of 1.
    case kShapeTeapot:
    case kShapeRock:
    case kShapeGeodesic:
    case kShapeNuPlane:
    case kShapeNuCube: lat = 0; break;
    // Leaves the stride as it was. The uniform polyhedron ends here too, since its sticks and
    // balls set their own.
    default: return;
  }
  gShape.params->rowStride = lat + 1;
}

// Returns 64 bits because damaged divisions can give counts past 32: Plus stops at 2^24, so the
// largest sum, six products of 2^48 for the non-uniform cube, still fits.
std::int64_t ComputeScratchCount(const ShapeParams& p) {
  // The larger of the two complete grids: 10 by 20 against 30 by 5 gives max(11 * 21, 31 * 6) =
  // 231.
  auto pair = [](std::int32_t lat, std::int32_t lon, std::int32_t latR, std::int32_t lonR) {
    return std::max(Plus(lat) * Plus(lon), Plus(latR) * Plus(lonR));
  };
  // Takes the larger count in each direction separately, so it is never below pair: the same
  // numbers give 31 * 21 = 651.
  auto widest = [](std::int32_t lat, std::int32_t lon, std::int32_t latR, std::int32_t lonR) {
    return Plus(std::max(lat, latR)) * Plus(std::max(lon, lonR));
  };
  std::int64_t a = 0;
  switch (p.kind) {
    case kShapePlane: a = std::max(Plus(p.planeDivs) * Plus(p.planeDivs), Plus(p.planeDivsRender) * Plus(p.planeDivsRender)); break;
    case kShapeCube: a = std::max(Plus(p.cubeDivs) * Plus(p.cubeDivs), Plus(p.cubeDivsRender) * Plus(p.cubeDivsRender)); break;
    case kShapeCylinder: a = pair(p.cylinderLatDivs, p.cylinderLongDivs, p.cylinderLatDivsRender, p.cylinderLongDivsRender); break;
    case kShapeCone: a = pair(p.coneLatDivs, p.coneLongDivs, p.coneLatDivsRender, p.coneLongDivsRender); break;
    case kShapeTube: a = pair(p.tubeLatDivs, p.tubeLongDivs, p.tubeLatDivsRender, p.tubeLongDivsRender); break;
    case kShapeSphere: a = widest(p.sphereLatDivs, p.sphereLongDivs, p.sphereLatDivsRender, p.sphereLongDivsRender); break;
    case kShapeTorus: a = widest(p.torusRingDivs, p.torusSectionDivs, p.torusRingDivsRender, p.torusSectionDivsRender); break;
    case kShapeCapsule: a = widest(p.capsuleLatDivs, p.capsuleLongDivs, p.capsuleLatDivsRender, p.capsuleLongDivsRender); break;
    case kShapeSuperEllipse:
      a = widest(p.superEllipseLatDivs, p.superEllipseLongDivs, p.superEllipseLatDivsRender, p.superEllipseLongDivsRender);
      break;
    case kShapeNuPlane: a = pair(p.nuPlaneDivsX, p.nuPlaneDivsY, p.nuPlaneDivsXRender, p.nuPlaneDivsYRender); break;
    case kShapeNuCube: {
      auto sum = [](std::int32_t x, std::int32_t y, std::int32_t z) {
        return Plus(x) * Plus(y) + Plus(x) * Plus(z) + Plus(y) * Plus(z);
      };
      // One grid for each of the three face directions, doubled for the opposite sides: 1, 2 and 3
      // divisions give 2 * (6 + 8 + 12) = 52.
      a = 2 * std::max(sum(p.nuCubeDivsX, p.nuCubeDivsY, p.nuCubeDivsZ),
                       sum(p.nuCubeDivsXRender, p.nuCubeDivsYRender, p.nuCubeDivsZRender));
      break;
    }
    default: break;
  }
  const std::int64_t b = widest(p.ballLatDivs, p.ballLongDivs, p.ballLatDivsRender, p.ballLongDivsRender);
  const std::int64_t s = pair(p.stickLatDivs, p.stickLongDivs, p.stickLatDivsRender, p.stickLongDivsRender);
  // Balls and sticks count for every kind, whether or not they are switched on, so the largest of
  // the three needs is taken.
  std::int64_t n = std::max({a, b, s});
  // Rounds up to an even count before adding two: 651 becomes 652 and then 654.
  if (n % 2) ++n;
  return n + 2;
}

const char* ShapeKindName(const ShapeParams& p) {
  switch (p.kind) {
    case kShapePlane: return "Plane";
    case kShapeCube: return "Cube";
    // A height of 0 or below is named a disc.
    case kShapeCylinder: return p.cylinderHeight > 0.0 ? "Cylinder" : "Disc";
    case kShapeCone: return "Cone";
    case kShapeSphere: return p.hemisphere ? "Hemisphere" : "Sphere";
    case kShapeTorus: return "Torus";
    case kShapeTube: return "Tube";
    case kShapeCapsule: return "Capsule";
    case kShapeTeapot: return "Teapot";
    case kShapeRock: return "Rock";
    case kShapeGeodesic: return "Geodesic";
    case kShapePolyhedron: return "Uniform Polyhedron";
    case kShapeSuperEllipse: return "Super Ellipse";
    case kShapeNuPlane: return "Non-uniform Plane";
    case kShapeNuCube: return "Non-uniform Cube";
    default: return "Unknown";
  }
}

// Sends the name as a length byte followed by the characters, so "Cube" becomes 4, C, u, b, e; the
// cut at 255 is the most one length byte can express. The host's answer is passed back.
std::int32_t ShapeKindNames() {
  HostObjectNameBlock b{};
  b.object = 0;
  const char* name = ShapeKindName(Params());
  const std::size_t length = std::min<std::size_t>(std::strlen(name), 255);
  b.name[0] = std::uint8_t(length);
  std::memcpy(b.name + 1, name, length);
  return ShapeCallHost(kHost_SNAM, sizeof b, &b);
}

// Squares the base once for each bit of the exponent and multiplies in the squares whose bit is
// set: 2 to the 5th takes 2, skips 4 and takes 16, giving 32. An exponent of 0 gives 1 for every
// base, and results beyond 32 bits wrap.
std::uint32_t IntPower(std::uint32_t base, std::uint32_t exponent) {
  std::uint32_t result = 1;
  while (exponent != 0) {
    if (exponent & 1u) result *= base;
    base *= base;
    exponent /= 2;
  }
  return result;
}
