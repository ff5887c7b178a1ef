// The cloth's internal forces: its stretch and bend elements and the air
// drag of its faces, from the working positions and velocities.  Nothing is
// allocated: every pass is one walk over a flat array.
#include <cmath>

#include "plugins/cloth/engine/cloth_object.h"

namespace {

// Faces with a shorter unnormalised normal have no direction.
constexpr float kMinNormalLength = 1e-6f;
constexpr float kMinDrag = 1e-6f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void SanitizeForces(ClothVertex* vertices, std::int32_t count, float limit) {
  for (std::int32_t i = 0; i < count; ++i) {
    Vec3& f = vertices[i].force;
    // This test must come first: fmax ignores a NaN operand, so a NaN component could pass the
    // limit below. One bad component clears the whole vector.
    if (!Finite(f)) {
      f = Vec3{};
      continue;
    }
    const float m = std::fmax(std::fabs(f.x), std::fmax(std::fabs(f.y), std::fabs(f.z)));
    // Dividing all three by one factor keeps the direction: (2e8, 1e8, 0) with limit 1e8 is halved
    // to (1e8, 5e7, 0).
    if (m > limit) f = f / (m / limit);
  }
}

// Each pass adds to the forces already there, so ClearForces has to run before a new evaluation.
// The element lists of models not chosen are empty and their passes do nothing.
void ClothObject::AddInternalForces() {
  AddSpringForces(edgeSprings_);
  AddStretchShearForces();
  AddCorotatedForces();
  // The hinge and drag passes below read these normals, so they must be refreshed from the current
  // working positions first.
  UpdateFaceNormals();
  AddSpringForces(bendSprings_);
  AddDihedralForces();
  AddPlaneFitForces();
  AddDragForces();
  SanitizeForces(vertices_.data(), std::int32_t(vertices_.size()), kForceLimit);
}

void ClothObject::AddSpringForces(const std::vector<ClothSpring>& springs) {
  for (const ClothSpring& sp : springs) {
    ClothVertex& a = vertices_[std::size_t(sp.a)];
    ClothVertex& b = vertices_[std::size_t(sp.b)];
    const Vec3 d = b.workPosition - a.workPosition;
    const Vec3 dv = b.workVelocity - a.workVelocity;
    const float length = d.Length();
    // Negative when stretched, which pulls b towards a: rest length 2, length 3, ratio 1 and
    // stiffness 1000 give (1 - 1.5) * 1000 = -500.
    const float s = (sp.restRatio - length / sp.restLength) * sp.stiffness;
    // The speed at which the ends part, relative to the rest length. It is positive while they
    // separate and is subtracted below, so damping resists the motion either way.
    const float q = dv.Dot(d) / (length * sp.restLength) * sp.damping;
    const Vec3 f = d * ((s - q) / length);
    b.force += f;
    a.force -= f;
  }
}

void ClothObject::AddStretchShearForces() {
  for (const StretchShearTriangle& t : stretchShear_) {
    ClothVertex& p0 = vertices_[std::size_t(t.v[0])];
    ClothVertex& p1 = vertices_[std::size_t(t.v[1])];
    ClothVertex& p2 = vertices_[std::size_t(t.v[2])];
    const Vec3 e1 = p1.workPosition - p0.workPosition, e2 = p2.workPosition - p0.workPosition;
    // The inverse rest matrix maps the edges to the images of the two rest directions. Undeformed,
    // both have length 1 and are perpendicular, so the stretch and shear terms vanish.
    const Vec3 wu = e1 * t.i00 + e2 * t.i01, wv = e1 * t.i10 + e2 * t.i11;
    const float lu = wu.Length(), lv = wv.Length();
    const Vec3 hu = wu / lu, hv = wv / lv;
    const float cs = hu.Dot(hv);
    const float luv = lu * lv, luv2 = luv * luv;
    // Gradients of lu by p1 and p2. The one by p0 is minus their sum, which is why p0 simply takes
    // the opposite of both forces.
    const Vec3 ju1 = hu * t.i00, ju2 = hu * t.i01;
    const Vec3 jv1 = hv * t.i10, jv2 = hv * t.i11;
    // The exact gradient of cs.
    const Vec3 js1 = ((wv * t.i00 + wu * t.i10) * luv - (wu * (lv * lv * t.i00) + wv * (lu * lu * t.i10)) * cs) / luv2;
    const Vec3 js2 = ((wv * t.i01 + wu * t.i11) * luv - (wu * (lv * lv * t.i01) + wv * (lu * lu * t.i11)) * cs) / luv2;
    const Vec3 dv1 = p1.workVelocity - p0.workVelocity, dv2 = p2.workVelocity - p0.workVelocity;
    // The constraint's rate of change over the squared length of its gradients at p1 and p2.
    // Damping thus acts only along the direction the constraint itself pushes.
    const auto rate = [&](const Vec3& j1, const Vec3& j2) {
      return (j1.Dot(dv1) + j2.Dot(dv2)) / (j1.Dot(j1) + j2.Dot(j2));
    };
    const float mu = -t.stretchU * (lu - t.restStretch) * t.restArea - rate(ju1, ju2) * t.damping;
    const float mv = -t.stretchV * (lv - t.restStretch) * t.restArea - rate(jv1, jv2) * t.damping;
    const float ms = -t.shear * cs * t.restArea - rate(js1, js2) * t.damping;
    const Vec3 f1 = ju1 * mu + jv1 * mv + js1 * ms;
    const Vec3 f2 = ju2 * mu + jv2 * mv + js2 * ms;
    p1.force += f1;
    p2.force += f2;
    p0.force -= f1 + f2;
  }
}

void ClothObject::AddCorotatedForces() {
  for (const CorotatedTriangle& t : corotated_) {
    ClothVertex* p[3] = {&vertices_[std::size_t(t.v[0])], &vertices_[std::size_t(t.v[1])],
                         &vertices_[std::size_t(t.v[2])]};
    const Vec3 e1 = p[1]->workPosition - p[0]->workPosition, e2 = p[2]->workPosition - p[0]->workPosition;
    const Vec3 wu = e1 * t.i00 + e2 * t.i01, wv = e1 * t.i10 + e2 * t.i11;
    // These equal the sums of deformed corner offsets times the centred rest coordinates u and w,
    // taken from the stored rest moments without another loop.
    const Vec3 a = wu * t.suu + wv * t.suv, b = wu * t.suv + wv * t.svv;
    const Vec3 n = wu.Cross(wv).Normalized();
    // The best-fit rotation of the deformed frame, made orthonormal.
    Vec3 ru = a + b.Cross(n), rv = b - a.Cross(n);
    // ru and rv are already perpendicular and equally long, so one factor serves both: lengths of
    // 2 give sqrt(2 / 8) = 0.5.
    const float norm = std::sqrt(2 / (ru.LengthSquared() + rv.LengthSquared()));
    ru = ru * norm;
    rv = rv * norm;
    const Vec3 mean = (p[0]->workVelocity + p[1]->workVelocity + p[2]->workVelocity) / 3;
    Vec3 w[3];
    float spin = 0;
    for (int j = 0; j < 3; ++j) {
      w[j] = p[j]->workVelocity - mean;
      // The local w holds velocities relative to the mean, t.w rest coordinates. For a pure
      // in-plane spin at rate r the sum is r times the trace, so inverseTrace recovers r and the
      // damping below cancels out.
      spin += t.u[j] * w[j].Dot(rv) - t.w[j] * w[j].Dot(ru);
    }
    spin *= t.inverseTrace;
    for (int j = 0; j < 3; ++j) {
      p[j]->force += ((ru - wu) * t.u[j] + (rv - wv) * t.w[j]) * t.stiffness;
      // Only the in-plane motion that is no rigid spin is damped.
      p[j]->force += (rv * (spin * t.u[j] - w[j].Dot(rv)) + ru * (-spin * t.w[j] - w[j].Dot(ru))) * t.damping;
    }
  }
}

void ClothObject::UpdateFaceNormals() {
  for (FaceRecord& f : Faces()) {
    const Vec3& x0 = vertices_[std::size_t(f.v[0])].workPosition;
    const Vec3 n = (vertices_[std::size_t(f.v[1])].workPosition - x0).Cross(vertices_[std::size_t(f.v[2])].workPosition - x0);
    f.normalLength = n.Length();
    f.inverseNormalLength = 1 / f.normalLength;
    // A collapsed face, or one with a NaN length, gets the X axis so its normal stays finite. The
    // hinge pass tests normalLength itself and skips such faces.
    f.normal = f.normalLength > kMinNormalLength ? n * f.inverseNormalLength : Vec3{1, 0, 0};
  }
}

void ClothObject::AddDihedralForces() {
  std::vector<FaceRecord>& faces = Faces();
  for (const DihedralHinge& hg : dihedral_) {
    const FaceRecord& fa = faces[std::size_t(hg.faceA)];
    const FaceRecord& fb = faces[std::size_t(hg.faceB)];
    // A collapsed face has no normal to bend about.
    if (!(fa.normalLength > kMinNormalLength) || !(fb.normalLength > kMinNormalLength)) continue;
    ClothVertex& a = vertices_[std::size_t(hg.a)];
    ClothVertex& b = vertices_[std::size_t(hg.b)];
    ClothVertex& c = vertices_[std::size_t(hg.c)];
    ClothVertex& d = vertices_[std::size_t(hg.d)];
    const Vec3 e = b.workPosition - a.workPosition;
    const float le = e.Length(), le2 = le * le;
    const Vec3 &na = fa.normal, &nb = fb.normal;
    // atan2 keeps the sign of the fold, taken about the edge from a to b. No rest angle is
    // subtracted below, so the stiffness drives the two normals together.
    const float angle = std::atan2(na.Cross(nb).Dot(e) / le, na.Dot(nb));
    // normalLength / le is the height of c above the edge, so the gradient is one over that
    // height: le = 2 and normalLength = 4 give 0.5.
    const Vec3 gc = na * -(le * fa.inverseNormalLength);
    const Vec3 gd = nb * -(le * fb.inverseNormalLength);
    // Each opposite vertex's reaction is split by where its foot falls on the edge: a foot a
    // quarter of the way from a gives b 0.25 and a 0.75. The four gradients then sum to zero, so
    // the hinge adds no net force.
    const Vec3 gb = gc * -((c.workPosition - a.workPosition).Dot(e) / le2) -
                    gd * ((d.workPosition - a.workPosition).Dot(e) / le2);
    const Vec3 ga = -(gb + gc + gd);
    const float m = -(hg.damping * (ga.Dot(a.workVelocity) + gb.Dot(b.workVelocity) + gc.Dot(c.workVelocity) +
                                    gd.Dot(d.workVelocity)) +
                      hg.stiffness * angle);
    a.force += ga * m;
    b.force += gb * m;
    c.force += gc * m;
    d.force += gd * m;
  }
}

void ClothObject::AddPlaneFitForces() {
  for (const PlaneFitHinge& hg : planeFit_) {
    ClothVertex* p[4] = {&vertices_[std::size_t(hg.a)], &vertices_[std::size_t(hg.b)], &vertices_[std::size_t(hg.c)],
                         &vertices_[std::size_t(hg.d)]};
    const Vec3 e = p[1]->workPosition - p[0]->workPosition;
    const Vec3 f = p[3]->workPosition - p[2]->workPosition;
    const Vec3 n = e.Cross(f);
    // Opposite vertices on the edge's line (a duplicated triangle shares
    // both) fit no plane: the quotient would zero every force of the four.
    if (!(n.Length() > kMinNormalLength)) continue;
    // Scaled so that m.Dot(n) is 1: heights and rates are measured in units of n, and multiplying
    // by n at the end restores them.
    const Vec3 m = n / n.Dot(n);
    Vec3 xm{}, vm{};
    for (const ClothVertex* v : p) {
      xm += v->workPosition;
      vm += v->workVelocity;
    }
    xm = xm / 4;
    vm = vm / 4;
    float height[4], rate[4];
    for (int k = 0; k < 4; ++k) {
      height[k] = -(p[k]->workPosition - xm).Dot(m);
      rate[k] = (p[k]->workVelocity - vm).Dot(m);
    }
    // In-plane coordinates in the (e, f) basis: z = al e + be f.
    const Vec3 r = p[0]->workPosition - xm;
    const Vec3 z = r - n * (r.Dot(n) / n.Dot(n));
    const float al = z.Cross(f).Dot(m), be = e.Cross(z).Dot(m);
    // Coordinates of a, b, c and d about their mean; s and t each sum to zero. Diagonals crossing
    // at their midpoints have al = -0.5 and be = 0, giving s = (-0.5, 0.5, 0, 0) and t = (0, 0,
    // -0.5, 0.5).
    const float s[4] = {al, al + 1, -al - 0.5f, -al - 0.5f};
    const float t[4] = {be, be, -be - 0.5f, 0.5f - be};
    const float sss = 4 * al * (al + 1) + 1.5f, sst = 4 * al * be + 2 * be, stt = 4 * be * be + 0.5f;
    float qh[2] = {0, 0}, qr[2] = {0, 0};
    for (int k = 0; k < 4; ++k) {
      qh[0] += s[k] * height[k];
      qh[1] += t[k] * height[k];
      qr[0] += s[k] * rate[k];
      qr[1] += t[k] * rate[k];
    }
    // The least-squares planes of the heights and of the normal rates.
    const float det = sss * stt - sst * sst;
    const float xh = (stt * qh[0] - sst * qh[1]) / det, yh = (sss * qh[1] - sst * qh[0]) / det;
    const float xr = (stt * qr[0] - sst * qr[1]) / det, yr = (sss * qr[1] - sst * qr[0]) / det;
    // Only what the fitted plane leaves over makes a force, so four coplanar vertices get no
    // stiffness force and a rigid tilt no damping. height has the opposite sign to the offset
    // along n, so the push is back towards the plane.
    for (int k = 0; k < 4; ++k)
      p[k]->force += n * (hg.stiffness * (height[k] - (xh * s[k] + yh * t[k])) +
                          hg.damping * ((xr * s[k] + yr * t[k]) - rate[k]));
  }
}

void ClothObject::AddDragForces() {
  // Written as a negated comparison so that a NaN drag also skips the pass.
  if (!(drag_ > kMinDrag)) return;
  for (const FaceRecord& face : Faces()) {
    ClothVertex& a = vertices_[std::size_t(face.v[0])];
    ClothVertex& b = vertices_[std::size_t(face.v[1])];
    ClothVertex& c = vertices_[std::size_t(face.v[2])];
    const Vec3 vm = (a.workVelocity + b.workVelocity + c.workVelocity) / 3;
    // The whole drag on each corner; no area factor.
    const Vec3 f = face.normal * (-drag_ * face.normal.Dot(vm));
    a.force += f;
    b.force += f;
    c.force += f;
  }
}
