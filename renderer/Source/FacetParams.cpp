// Facet parametrisation: (u, v) over a facet from a point of its plane.
#include "renderer/Source/FacetParams.h"

#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"

namespace {

// Inverts the mapping from a facet's unit square to its plane, with the costly part done once per
// facet. BuildUVData brings the corners back from perspective, picks two projection axes from the
// normal, and stores coefficients and flags in UVData; CalcUV then evaluates them for single
// points. The p and q given to CalcUV must come from the axis held in those flags, as
// ProjectOntoAxes yields them. CalcPos and CalcPositionVectors work from screen coordinates
// instead, and GetGroupWinding caches a property of the group's matrix.
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Whether a normal points away from the eye at the point p.
bool FacesAway(const double* n, const double* p) {
  return gRenderScene.camera.projection.perspective ? Dot(n, p) > 0 : n[2] > 0;
}

bool NonZero(const double* n) { return n[0] != 0 || n[1] != 0 || n[2] != 0; }

bool Normalise(double* n) {
  const double length = std::sqrt(Dot(n, n));
  if (length == 0) return false;
  for (int k = 0; k < 3; ++k) n[k] /= length;
  return true;
}

// Expects d->corner to be filled for n = 3 or 4. The corners P0, P1, P2, P3 get (u,v) = (0,0),
// (1,0), (1,1), (0,1); in a triangle P2 gets (0,1).
void Polygon(UVData* d, const Facet* f, int n) {
  // 1. Normal.
  bool reversed = false;
  if (gRenderScene.RayTracingActive) {
    std::memcpy(d->normal, f->plane, sizeof d->normal);
    reversed = (f->flags & kFacetFlipped) != 0;
  } else {
    const double* c[4] = {d->corner[0], d->corner[1], d->corner[2], d->corner[3]};
    double m[3];
    CrossNormal(c[0], c[1], c[2], m);
    if (std::sqrt(Dot(m, m)) < 1e-10) PolygonNormal(c, n, m);  // first three collinear
    const double length = std::sqrt(Dot(m, m));
    if (length < 1e-10) {
      // A degenerate polygon goes on with a zero normal, for which FindFacetAxis picks axis 2,
      // that is x and y.
      d->normal[0] = d->normal[1] = d->normal[2] = 0;
    } else {
      reversed = FacesAway(m, c[1]);
      for (int k = 0; k < 3; ++k) d->normal[k] = (reversed ? -m[k] : m[k]) / length;
    }
  }
  // 2. Projection axes.
  std::int32_t axis;
  bool sign;
  FindFacetAxis(d->normal[0], d->normal[1], d->normal[2], &axis, &sign);
  d->flags = static_cast<std::uint32_t>(axis) | (reversed ? kUVReversed : 0);
  double p[4], q[4];
  for (int i = 0; i < n; ++i) ProjectOntoAxes(axis, d->corner[i], &p[i], &q[i]);
  d->origin[0] = p[0];
  d->origin[1] = q[0];
  double* k = d->coef;
  if (n == 3) {
    // 3. Affine inverse.
    d->flags |= kUVAffine;
    const double l = p[1] - p[0], h = q[1] - q[0], g = p[2] - p[0], ff = q[2] - q[0];
    // Solves a = u*l + v*g, b = u*h + v*ff. The float test treats an l that vanishes beside 1 as
    // zero, since k[0] divides by it. For (0,0), (4,0), (0,2), D is 8 and k is (0.25, 0, 0, 0.5),
    // so point (2,1) gives (0.5, 0.5).
    if (static_cast<float>(l) + 1.0f != 1.0f) {
      const double D = ff * l - g * h;
      k[0] = (g * h / D + 1) / l;
      k[1] = -g / D;
      k[2] = -h / D;
      k[3] = l / D;
    } else {
      // With l = 0 the first equation holds v alone, so v = a / g, and u follows from the second.
      k[1] = 1 / h;
      k[2] = 1 / g;
      k[0] = -ff / (g * h);
      k[3] = 0;
    }
    return;
  }
  // 4. Bilinear inverse.
  const double e1p = p[1] - p[0], e1q = q[1] - q[0], e3p = p[3] - p[0], e3q = q[3] - q[0];
  const double d23p = p[3] - p[2], d23q = q[3] - q[2];
  const double eps = 0.00001 * (std::abs(p[2] - p[0]) + std::abs(q[2] - q[0]) + std::abs(p[3] - p[1]) +
                                std::abs(q[3] - q[1]));
  const double H = e1p * d23q - d23p * e1q;
  double B = e1p * e3q - e1q * e3p;
  // (w, A) is P0 - P1 + P2 - P3, the factor of the u*v term; it is zero for a parallelogram.
  const double w = -(d23p + e1p), A = -(e1q + d23q);
  const double p21 = p[2] - p[1], q21 = q[2] - q[1];
  // H is the cross product of edges P0P1 and P2P3. When they are parallel v is linear in the
  // point, and CalcUV gets u by one division.
  if (std::abs(H) < eps) {
    d->flags |= kUVParallel2;
    const double K = 1 / (e3p * (e1q - d23q) - e3q * (e1p - d23p));
    k[2] = (e1p - d23p) * K;
    k[3] = (e1q - d23q) * K;
    k[0] = -w;
    k[1] = -A;
  } else if (std::abs(p21 * e3q - q21 * e3p) < eps) {
    d->flags |= kUVParallel1;
    const double E = 1 / (e1p * (q21 + e3q) - e1q * (p21 + e3p));
    k[2] = (p21 + e3p) * E;
    k[3] = (q21 + e3q) * E;
    // This is the same solution with u and v exchanged, which turns the cross product B round.
    B = -B;
    k[0] = -w;
    k[1] = -A;
  } else {
    // Which of the two roots lies in the facet depends on the winding after projection and on the
    // sign of H.
    if (!(reversed ^ sign ^ (H < 0))) d->flags |= kUVRootChoice;
    // The bracket equals -H, which the first test has kept away from zero. Scaling by E brings the
    // quadratic to the form u = c ± sqrt(c*c + e) that CalcUV evaluates.
    const double E = -0.5 / (e1p * A - e1q * w);
    k[2] = -2 * E * e3p;
    k[3] = -2 * E * e3q;
    B = B * E;
    k[1] = -E * A;
    k[0] = -E * w;
  }
  d->e1p = e1p;
  d->e1q = e1q;
  d->e3p = e3p;
  d->e3q = e3q;
  d->w = w;
  d->A = A;
  d->B = B;
  d->eps = eps;
  d->eps2 = 0.0001 * eps;
}

// Fills d in any case; the answer only tells whether a real normal was found or (0,0,1) was put
// in.
bool PointOrLine(const GroupRec* g, UVData* d, const Facet* f, int n) {
  double normal[3] = {0, 0, 0};
  bool usable = false;
  if ((g->flags & kGroupStoresNormals) && !(f->flags & kFacetOutline)) {
    double a[3];
    CoordNormal(g, f->vertex[0], a);
    if (n == 2) {
      double b[3];
      CoordNormal(g, f->vertex[1], b);
      if (NonZero(a) && NonZero(b)) {
        for (int k = 0; k < 3; ++k) normal[k] = a[k] + b[k];
        usable = Normalise(normal);
      } else if ((g->flags & 0xC00) == 0xC00) {
        for (int k = 0; k < 3; ++k) normal[k] = d->corner[1][k] - d->corner[0][k];
        usable = Normalise(normal);
      }
    } else if (NonZero(a)) {
      std::memcpy(normal, a, sizeof normal);
      usable = true;
    }
  }
  if (usable) {
    if (FacesAway(normal, d->corner[0]))
      for (double& v : normal) v = -v;
    std::memcpy(d->normal, normal, sizeof normal);
  } else {
    d->normal[0] = d->normal[1] = 0;
    d->normal[2] = 1;
  }
  d->origin[0] = d->origin[1] = 0;
  for (double& k : d->coef) k = 0;
  // All coefficients are zero here, so CalcUV answers (0,0) for a point facet wherever it is
  // asked.
  if (n == 1) {
    d->flags = kUVAffine | 2;
    return usable;
  }
  const double dx = d->corner[1][0] - d->corner[0][0], dy = d->corner[1][1] - d->corner[0][1],
               dz = d->corner[1][2] - d->corner[0][2];
  std::uint32_t axis;
  // u runs along the coordinate that changes most, which keeps the divisor large, and v stays 0. A
  // line from x = 2 to x = 6 has coefficient 0.25, so x = 3 gives u = 0.25.
  if (std::abs(dx) > std::abs(dy) && std::abs(dx) > std::abs(dz)) {
    d->coef[0] = 1 / dx;
    d->origin[0] = d->corner[0][0];
    axis = 2;
  } else if (std::abs(dy) >= std::abs(dx) && std::abs(dy) > std::abs(dz)) {
    d->coef[1] = 1 / dy;
    d->origin[1] = d->corner[0][1];
    axis = 2;
  } else {
    d->coef[0] = 1 / dz;
    d->origin[0] = d->corner[0][2];
    axis = 0;
  }
  d->flags = axis | kUVAffine;
  return usable;
}

}  // namespace

// The order within the pairs matters: PointOrLine counts on z being p for axis 0, and the signs of
// FindFacetAxis follow from it.
void ProjectOntoAxes(std::int32_t axis, const double* c, double* p, double* q) {
  switch (axis) {
    case 0:
      *p = c[2];
      *q = c[1];
      break;
    case 1:
      *p = c[0];
      *q = c[2];
      break;
    default:
      *p = c[0];
      *q = c[1];
      break;
  }
}

// Sign is true when the normal opposes the cross product of the p and q axes: (x,y) gives +z, but
// (z,y) gives -x and (x,z) gives -y, hence the differing comparisons. Ties prefer z, then x.
void FindFacetAxis(double nx, double ny, double nz, std::int32_t* axis, bool* sign) {
  const double ax = std::abs(nx), ay = std::abs(ny), az = std::abs(nz);
  if (az >= ax) {
    if (az >= ay) {
      *axis = 2;
      *sign = nz < 0;
    } else {
      *axis = 1;
      *sign = ny > 0;
    }
  } else if (ax >= ay) {
    *axis = 0;
    *sign = nx > 0;
  } else {
    *axis = 1;
    *sign = ny > 0;
  }
}

// False only for a point or line without a usable normal. The corners are copied because
// PointUnperspective works in place and the facet's vertices must stay as they are.
bool BuildUVData(const GroupRec* g, const Facet* f, UVData* d) {
  int n = static_cast<int>(FacetVertexCount(f));
  // A triangle cut from a quadrilateral is parametrised as the whole quadrilateral.
  if (n == 3 && f->vertex[3]) n = 4;
  for (int i = 0; i < n; ++i) {
    double* c = d->corner[i];
    std::memcpy(c, f->vertex[i]->position, 3 * sizeof(double));
    PointUnperspective(&c[0], &c[1], &c[2]);
  }
  if (n >= 3) {
    Polygon(d, f, n);
    return true;
  }
  return PointOrLine(g, d, f, n);
}

void CalcUV(const UVData* d, double p, double q, float* u, float* v) {
  const double a = p - d->origin[0], b = q - d->origin[1];
  const double* k = d->coef;
  if (d->flags & kUVAffine) {
    *u = static_cast<float>(k[0] * a + k[1] * b);
    *v = static_cast<float>(k[2] * a + k[3] * b);
    return;
  }
  // For corners (0,0), (4,0), (3,2), (1,2) the parallel edges give v = b / 2 and c = 8 - 2b; the
  // point (2,1) then has u = (2*2 - 1) / 6 = 0.5.
  const double c = k[1] * a + d->B - k[0] * b;
  double e = k[3] * a - k[2] * b;
  if (d->flags & kUVParallel2) {
    *u = std::abs(c) < d->eps ? 0.0f : static_cast<float>((a * d->e3q - b * d->e3p) / c);
    *v = static_cast<float>(e);
    return;
  }
  if (d->flags & kUVParallel1) {
    *v = std::abs(c) < d->eps ? 0.0f : static_cast<float>((a * d->e1q - b * d->e1p) / c);
    *u = static_cast<float>(e);
    return;
  }
  e = c * c + e;
  // A negative value has no real root: the point lies where the bilinear mapping does not reach.
  if (e <= 0) {
    *u = *v = 0;
    return;
  }
  // For corners (0,0), (2,0), (3,3), (0,2) and the point (1.25,1.25), c is -1 and e is 2.25, so
  // the plus root gives u = 0.5; f is then 0.5 and v = 0.25 / 0.5 = 0.5.
  const double uu = (d->flags & kUVRootChoice) ? c - std::sqrt(e) : c + std::sqrt(e);
  const double f = d->w * uu + d->e3p;
  double vv;
  // v comes from the p equation unless its factor f is nearly zero; then the q equation is used if
  // its own factor is large enough.
  if (std::abs(f) < d->eps && std::abs(d->A * uu + d->e3q) >= d->eps2) {
    vv = (b - d->e1q * uu) / (d->A * uu + d->e3q);
  } else if (std::abs(f) < d->eps && std::abs(f) < d->eps2) {
    vv = 0;
  } else {
    vv = (a - d->e1p * uu) / f;
  }
  *u = static_cast<float>(uu);
  *v = static_cast<float>(vv);
}

void CalcPos(const Facet* f, double* x, double* y, double* z, double sx, double sy) {
  const CameraProjection& c = gRenderScene.camera.projection;
  const double depth = f->depthPlane[0] * sx + f->depthPlane[1] * sy + f->depthPlane[2];
  double h = sx, g = sy;
  if (c.offsetOn) {
    h = sx - c.offsetX;
    g = (sy - c.offsetY) * c.inverseAspect;
  }
  // In perspective the depth plane holds -1/z, because the reciprocal of z, not z itself, is
  // linear across the screen. A value of -0.25 gives z = 4.
  if (c.perspective) {
    *z = -1 / depth;
    *x = h * (*z * c.inverseFocal);
    *y = (*z * c.inverseFocal) * g;
  } else {
    *x = h * c.inverseFocal;
    *y = g * c.inverseFocal;
    *z = depth;
  }
}

void CalcPositionVectors(const double P[3], const float N[3], float x, float y, float s, double right[3],
                         double down[3]) {
  const CameraProjection& cam = gRenderScene.camera.projection;
  float xr = x + s, yd = y + s;
  if (cam.offsetOn) {
    const auto ox = static_cast<float>(cam.offsetX), oy = static_cast<float>(cam.offsetY);
    x -= ox;
    xr -= ox;
    y -= oy;
    yd -= oy;
  }
  const double n[3] = {N[0], N[1], N[2]};
  const double c = Dot(n, P);
  auto difference = [&](double rx, double ry, double* out, int fallbackAxis) {
    const double dir[3] = {rx * cam.inverseFocal, ry * cam.inverseAspect * cam.inverseFocal, 1};
    const double t = Dot(n, dir);
    if (t != 0) {
      // The ray from the eye meets the tangent plane at dir * (c / t), and the result points from
      // there to P. With P = (0,0,4), N = (0,0,-1) and dir = (0.1,0,1), it is (-0.4,0,0).
      for (int k = 0; k < 3; ++k) out[k] = P[k] - dir[k] * (c / t);
    } else {
      // A ray parallel to the plane never meets it, so a unit vector along x for right or y for
      // down stands in.
      for (int k = 0; k < 3; ++k) out[k] = k == fallbackAxis ? 1 : 0;
    }
  };
  difference(xr, y, right, 0);
  difference(x, yd, down, 1);
}

bool GetGroupWinding(GroupRec* g) {
  // The cached answer does not follow the matrix: whoever changes modelToCamera has to clear
  // kGroupWindingKnown.
  if (g->flags & kGroupWindingKnown) return (g->flags & kGroupWindingPositive) != 0;
  const bool positive = SenseMatrix4(&g->modelToCamera) != 0;
  g->flags |= kGroupWindingKnown;
  if (positive) {
    g->flags |= kGroupWindingPositive;
  } else {
    g->flags &= ~kGroupWindingPositive;
  }
  return positive;
}
