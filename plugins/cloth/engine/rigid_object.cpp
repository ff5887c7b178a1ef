// The rigid body: a centroid, an orientation and their velocities, driven by
// the integrator's residual and the contacts' corrections.
#include "plugins/cloth/engine/rigid_object.h"

#include "plugins/cloth/collision/collision_mesh.h"
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

// The velocity rows of the residual are scaled down so the solve's one
// tolerance fits positions and velocities alike; the step scales them back.
constexpr float kVelocityScale = 1024;

// Offsets closer to the centroid than this carry no angular term.
constexpr float kMinOffsetSquared = 1e-12f;

// Row 0 kept in direction, row 1 rebuilt perpendicular from rows 2 and 0; a
// degenerate frame keeps the fallback given.
RigidObject::Orientation Orthonormal(const RigidObject::Orientation& o, const RigidObject::Orientation& fallback) {
  // The incoming row 1 is never read. Rows 0 = (2,0,0) and 2 = (0,0,1) give y = (0,2,0), and so
  // the unit axes.
  const float l0 = o.row[0].Length();
  const Vec3 y = o.row[2].Cross(o.row[0]);
  const float l1 = y.Length();
  // Written as negated comparisons so that a NaN length also takes the fallback.
  if (!(l0 > 0) || !(l1 > 0)) return fallback;
  RigidObject::Orientation out;
  out.row[0] = o.row[0] / l0;
  out.row[1] = y / l1;
  out.row[2] = out.row[0].Cross(out.row[1]);
  return out;
}

}  // namespace

// Clearing the arrays leaves the body without vertices until LoadGeometry. The mass setting keeps
// its former value when the owner or the object's settings are not found.
void RigidObject::AttachRigid(VeltrixToTW* owner, PlugInObjectId id) {
  Attach(owner, id);
  weights_.clear();
  body_.clear();
  if (owner && owner->owner)
    if (const CVXItem* info = GetClothObjectInfo(*owner->owner, id)) massSetting_ = info->Param1;
}

std::int32_t RigidObject::VertexFlags(std::int32_t) {
  return std::int32_t(CollisionFlags::kCollides | CollisionFlags::kIntersectionCheck);
}

// Gravity and the ApplyAt methods only add to these sums, so without this call the contributions
// of an earlier evaluation would count again.
void RigidObject::ClearForces() {
  force_ = torque_ = Vec3{};
  positionFix_ = velocityFix_ = spinFix_ = rotationFix_ = Vec3{};
}

// Builds the body frame, the vertex weights and the starting pose. It reads massSetting_, so the
// setting must be in place before, and it resets all motion.
void RigidObject::LoadGeometry(CMeshTW* entry, const Matrix34* m) {
  const TVector<MeshVertex>& host = entry->mesh.vertices;
  const std::int32_t n = host.Count();
  centroid_ = Vec3{};
  // The centroid is the plain average of the vertices, not weighted by area; a mesh without
  // vertices keeps it at zero and skips the division.
  for (std::int32_t i = 0; i < n; ++i) centroid_ += HostPosition(host.At(i));
  if (n > 0) centroid_ = centroid_ / float(n);
  body_.assign(std::size_t(n), Vec3{});
  for (std::int32_t i = 0; i < n; ++i) body_[std::size_t(i)] = HostPosition(host.At(i)) - centroid_;
  weights_.assign(std::size_t(n), 0.0f);
  for (const FaceRecord& f : Faces()) {
    // Faces that name a vertex outside the mesh add no weight; they would index past body_ and
    // weights_.
    if (f.v[0] < 0 || f.v[1] < 0 || f.v[2] < 0 || f.v[0] >= n || f.v[1] >= n || f.v[2] >= n) continue;
    const Vec3 &b0 = body_[std::size_t(f.v[0])], &b1 = body_[std::size_t(f.v[1])], &b2 = body_[std::size_t(f.v[2])];
    // Each corner gets a third of the triangle's area: legs of 3 and 4 give area 6 and so 2 per
    // corner.
    const float third = 0.5f * (b1 - b0).Cross(b2 - b0).Length() / 3;
    for (const std::int32_t v : f.v) weights_[std::size_t(v)] += third;
  }
  mass_ = 0;
  // A body without area or with no positive mass setting cannot be moved:
  // it keeps answering the detector but takes no force.
  if (massSetting_ > 0) {
    for (float& w : weights_) {
      // The weights sum to mass_. With a setting of 1 the triangle above has corner weights of
      // 2/1024 and a mass of 6/1024.
      w /= massSetting_ * kVelocityScale;
      mass_ += w;
    }
  } else {
    for (float& w : weights_) w = 0;
  }
  // Zero stands for a body that takes no force, and keeps the division in the residual's place
  // from ever being by zero.
  inverseMass_ = mass_ > 0 ? 1 / mass_ : 0;
  position_ = workPosition_ = m->Apply(centroid_);
  for (int k = 0; k < 3; ++k) orientation_.row[k] = m->axis[k];
  workOrientation_ = orientation_;
  velocity_ = spin_ = workVelocity_ = workSpin_ = increment_ = Vec3{};
}

// Restarts the working state from the last committed one, so a trial that never reached EndSubstep
// is dropped. The time itself is not needed, as the pose is solved for and not interpolated.
void RigidObject::SetTime(float) {
  workPosition_ = position_;
  workOrientation_ = orientation_;
  workVelocity_ = velocity_;
  workSpin_ = spin_;
  increment_ = Vec3{};
}

// Each row is the end-of-step target minus the working value, so it reaches zero when the step is
// solved. Positions use the working velocity, which makes the step implicit. The output order is
// position, velocity, rotation increment, spin, three floats each, and ApplyStep reads the same
// order.
void RigidObject::ComputeResidual(float* out, float h) {
  const Vec3 r[4] = {
      position_ + workVelocity_ * h - workPosition_ + positionFix_,
      (velocity_ + force_ * (h * inverseMass_) - workVelocity_ + velocityFix_) / kVelocityScale,
      workSpin_ * h - increment_ + rotationFix_,
      (spin_ + torque_ * (h * inverseMass_) - workSpin_ + spinFix_) / kVelocityScale,
  };
  for (int k = 0; k < 4; ++k) {
    out[3 * k] = r[k].x;
    out[3 * k + 1] = r[k].y;
    out[3 * k + 2] = r[k].z;
  }
}

// Adds the solution d, scaled by s, to the working state only; nothing is committed until
// EndSubstep.
void RigidObject::ApplyStep(const float* d, float s) {
  const auto at = [&](int k) { return Vec3{d[3 * k], d[3 * k + 1], d[3 * k + 2]}; };
  workPosition_ += at(0) * s;
  workVelocity_ += at(1) * (s * kVelocityScale);
  increment_ += at(2) * s;
  workSpin_ += at(3) * (s * kVelocityScale);
  Orientation turned;
  // A first-order turn, exact only for small increments. It starts from the committed orientation
  // because increment_ holds the whole turn since SetTime; starting from workOrientation_ would
  // apply earlier parts twice.
  for (int k = 0; k < 3; ++k) turned.row[k] = orientation_.row[k] + increment_.Cross(orientation_.row[k]);
  workOrientation_ = Orthonormal(turned, orientation_);
}

// Makes the working state the base for the next SetTime. Orthonormalising here keeps rounding from
// building up over many substeps.
void RigidObject::EndSubstep() {
  position_ = workPosition_;
  orientation_ = Orthonormal(workOrientation_, orientation_);
  velocity_ = workVelocity_;
  spin_ = workSpin_;
}

// The queries use the working pose, so the detector sees the trial state and not the last
// committed one.
Vec3* RigidObject::VertexPosition(Vec3* out, std::int32_t i) { return &(*out = WorldOf(body_[std::size_t(i)])); }
Vec3* RigidObject::VertexVelocity(Vec3* out, std::int32_t i) { return &(*out = VelocityAt(body_[std::size_t(i)])); }
Vec3* RigidObject::VertexAcceleration(Vec3* out, std::int32_t i) {
  return &(*out = AccelerationAt(body_[std::size_t(i)]));
}

// The blend is done on body offsets and the pose applied afterwards, so position, velocity and
// acceleration all refer to the same point of the edge.
Vec3 RigidObject::EdgeBody(std::int32_t e, float t) {
  std::int32_t ends[2];
  GetEdge(e, ends);
  return body_[std::size_t(ends[0])] * (1 - t) + body_[std::size_t(ends[1])] * t;
}

Vec3 RigidObject::FaceBody(std::int32_t f, float u, float v) {
  std::int32_t c[3];
  GetFace(f, c);
  return body_[std::size_t(c[0])] * (1 - u - v) + body_[std::size_t(c[1])] * u + body_[std::size_t(c[2])] * v;
}

Vec3* RigidObject::EdgePoint(Vec3* out, std::int32_t e, float t) { return &(*out = WorldOf(EdgeBody(e, t))); }
Vec3* RigidObject::EdgeVelocity(Vec3* out, std::int32_t e, float t) { return &(*out = VelocityAt(EdgeBody(e, t))); }
Vec3* RigidObject::EdgeAcceleration(Vec3* out, std::int32_t e, float t) {
  return &(*out = AccelerationAt(EdgeBody(e, t)));
}
Vec3* RigidObject::FacePoint(Vec3* out, std::int32_t f, float u, float v) {
  return &(*out = WorldOf(FaceBody(f, u, v)));
}
Vec3* RigidObject::FaceVelocity(Vec3* out, std::int32_t f, float u, float v) {
  return &(*out = VelocityAt(FaceBody(f, u, v)));
}
Vec3* RigidObject::FaceAcceleration(Vec3* out, std::int32_t f, float u, float v) {
  return &(*out = AccelerationAt(FaceBody(f, u, v)));
}

void RigidObject::ApplyAtVertex(std::int32_t i, const Vec3* dPos, const Vec3* dVel, const Vec3* dForce,
                                const Vec3*) {
  // Inverse mass times weight is the vertex's share of the body, 1/3 for each corner of a single
  // triangle, so k is 1/12 there.
  const float k = inverseMass_ * weights_[std::size_t(i)] * 0.25f;
  // Covers immovable bodies and vertices that no valid face uses.
  if (k == 0) return;
  positionFix_ += *dPos * k;
  velocityFix_ += *dVel * k;
  force_ += *dForce * k;
  const Vec3 r = workOrientation_.Apply(body_[std::size_t(i)]);
  const float r2 = r.LengthSquared();
  if (r2 < kMinOffsetSquared) return;
  // Dividing by the squared distance turns an offset into the rotation that causes it: r = (2,0,0)
  // and a correction (0,4,0) give (0,0,2), and (0,0,2) x r is (0,4,0) again.
  const Vec3 n = r / r2;
  torque_ += n.Cross(*dForce) * k;
  rotationFix_ += n.Cross(*dPos) * k;
  spinFix_ += n.Cross(*dVel) * k;
}

void RigidObject::ApplyAtEdge(std::int32_t e, float t, const Vec3* dPos, const Vec3* dVel, const Vec3* dForce,
                              const Vec3* normal) {
  std::int32_t ends[2];
  GetEdge(e, ends);
  // At t = 0.25 the first end takes three quarters of the correction and the second one quarter;
  // ApplyAtVertex then scales each by its own vertex weight.
  const float w[2] = {1 - t, t};
  for (int k = 0; k < 2; ++k) {
    const Vec3 p = *dPos * w[k], v = *dVel * w[k], f = *dForce * w[k];
    ApplyAtVertex(ends[k], &p, &v, &f, normal);
  }
}

void RigidObject::ApplyAtFace(std::int32_t f, float u, float v, const Vec3* dPos, const Vec3* dVel,
                              const Vec3* dForce, const Vec3* normal) {
  std::int32_t c[3];
  GetFace(f, c);
  // The same weights as in FaceBody, so the correction is spread the way the contact point was
  // formed.
  const float w[3] = {1 - u - v, u, v};
  for (int k = 0; k < 3; ++k) {
    const Vec3 p = *dPos * w[k], dv = *dVel * w[k], df = *dForce * w[k];
    ApplyAtVertex(c[k], &p, &dv, &df, normal);
  }
}

// Writes the working pose, so a trial not yet ended by EndSubstep would show in the mesh too.
void RigidObject::WriteGeometry(CMeshTW* entry, const Matrix34* m) {
  WriteHostPositions(entry, m, std::int32_t(body_.size()),
                     [&](std::int32_t i) { return WorldOf(body_[std::size_t(i)]); });
}
