// The cloth as the detector reads and pushes it: the working state, and
// responses that land in the corrections the next residual reads.
#include "plugins/cloth/engine/cloth_object.h"

#include "plugins/cloth/collision/collision_mesh.h"

namespace {

// t is the share of ends[1]: t = 0.25 takes 0.75 of the first end and 0.25 of the second. The
// member pointer picks position, velocity or force, so the three edge readers blend alike.
template <class Field>
Vec3 EdgeBlend(const std::vector<ClothVertex>& v, const std::int32_t ends[2], float t, Field field) {
  return v[std::size_t(ends[0])].*field * (1 - t) + v[std::size_t(ends[1])].*field * t;
}

// u weighs the second corner, w the third, and the first takes the rest, so the weights sum to 1:
// u = 0.25 and w = 0.5 leave it 0.25.
template <class Field>
Vec3 FaceBlend(const std::vector<ClothVertex>& v, const std::int32_t c[3], float u, float w, Field field) {
  return v[std::size_t(c[0])].*field * (1 - u - w) + v[std::size_t(c[1])].*field * u + v[std::size_t(c[2])].*field * w;
}

}  // namespace

// The result goes through out and the same pointer comes back, so out must not be null and i must
// index vertices_.
Vec3* ClothObject::VertexPosition(Vec3* out, std::int32_t i) {
  return &(*out = vertices_[std::size_t(i)].workPosition);
}

Vec3* ClothObject::VertexVelocity(Vec3* out, std::int32_t i) {
  return &(*out = vertices_[std::size_t(i)].workVelocity);
}

// This is the force summed so far, not divided by the mass.
Vec3* ClothObject::VertexAcceleration(Vec3* out, std::int32_t i) { return &(*out = vertices_[std::size_t(i)].force); }

std::int32_t ClothObject::VertexFlags(std::int32_t i) {
  std::uint32_t flags = CollisionFlags::kCollides | CollisionFlags::kIntersectionCheck;
  // The effective inverse mass is tested, so pinning sets the flag and ReadFrame's return to a
  // nonzero base value lifts it.
  if (vertices_[std::size_t(i)].inverseMass == 0) flags |= CollisionFlags::kImmovable;
  if (selfCollision_) flags |= CollisionFlags::kSelfCollision;
  return std::int32_t(flags);
}

Vec3* ClothObject::EdgePoint(Vec3* out, std::int32_t e, float t) {
  std::int32_t ends[2];
  GetEdge(e, ends);
  return &(*out = EdgeBlend(vertices_, ends, t, &ClothVertex::workPosition));
}

Vec3* ClothObject::EdgeVelocity(Vec3* out, std::int32_t e, float t) {
  std::int32_t ends[2];
  GetEdge(e, ends);
  return &(*out = EdgeBlend(vertices_, ends, t, &ClothVertex::workVelocity));
}

Vec3* ClothObject::EdgeAcceleration(Vec3* out, std::int32_t e, float t) {
  std::int32_t ends[2];
  GetEdge(e, ends);
  return &(*out = EdgeBlend(vertices_, ends, t, &ClothVertex::force));
}

Vec3* ClothObject::FacePoint(Vec3* out, std::int32_t f, float u, float v) {
  std::int32_t c[3];
  GetFace(f, c);
  return &(*out = FaceBlend(vertices_, c, u, v, &ClothVertex::workPosition));
}

Vec3* ClothObject::FaceVelocity(Vec3* out, std::int32_t f, float u, float v) {
  std::int32_t c[3];
  GetFace(f, c);
  return &(*out = FaceBlend(vertices_, c, u, v, &ClothVertex::workVelocity));
}

Vec3* ClothObject::FaceAcceleration(Vec3* out, std::int32_t f, float u, float v) {
  std::int32_t c[3];
  GetFace(f, c);
  return &(*out = FaceBlend(vertices_, c, u, v, &ClothVertex::force));
}

// The working position and velocity stay untouched here. The fixes add up over several contacts on
// one vertex until ClearForces resets them.
void ClothObject::ApplyShare(std::int32_t i, float g, const Vec3& dPos, const Vec3& dVel, const Vec3& dForce) {
  ClothVertex& v = vertices_[std::size_t(i)];
  // An inverse mass of 0 makes k 0, so a contact does not push a pinned vertex; g = 0.5 with
  // inverse mass 2 gives k = 1.
  const float k = g * v.inverseMass;
  v.positionFix += dPos * k;
  v.velocityFix += dVel * k;
  v.force += dForce * k;
}

void ClothObject::ApplyAtVertex(std::int32_t i, const Vec3* dPos, const Vec3* dVel, const Vec3* dForce, const Vec3*) {
  ApplyShare(i, 1, *dPos, *dVel, *dForce);
}

void ClothObject::ApplyAtEdge(std::int32_t e, float t, const Vec3* dPos, const Vec3* dVel, const Vec3* dForce,
                              const Vec3*) {
  std::int32_t ends[2];
  GetEdge(e, ends);
  ApplyShare(ends[0], 1 - t, *dPos, *dVel, *dForce);
  ApplyShare(ends[1], t, *dPos, *dVel, *dForce);
}

void ClothObject::ApplyAtFace(std::int32_t f, float u, float v, const Vec3* dPos, const Vec3* dVel,
                              const Vec3* dForce, const Vec3*) {
  std::int32_t c[3];
  GetFace(f, c);
  // The weights match FaceBlend's, so a push is split among the corners just as the contact point
  // was blended from them.
  ApplyShare(c[0], 1 - u - v, *dPos, *dVel, *dForce);
  ApplyShare(c[1], u, *dPos, *dVel, *dForce);
  ApplyShare(c[2], v, *dPos, *dVel, *dForce);
}
