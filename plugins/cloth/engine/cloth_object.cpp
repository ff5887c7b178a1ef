// The cloth's settings, elements, per-frame targets and its share of the
// implicit step.
#include "plugins/cloth/engine/cloth_object.h"

#include <cmath>

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/run_frames.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

// The velocity rows of the residual are scaled down so the solve's one
// tolerance fits positions and velocities alike; the step scales them back.
constexpr float kVelocityScale = 1024;
// Shorter edges get no spring, flatter triangles no element: their rest
// data would be infinite.
constexpr float kMinRestLength = 1e-6f;
constexpr float kMinRestDeterminant = 1e-12f;
// Inverse masses at most this are driven vertices.
constexpr float kDrivenInverseMass = 1e-6f;

// The value of vertex i in weight map n (0 or 1), or null without that map.
const float* MapValue(const CMeshTW& entry, std::int32_t n, std::int32_t i) {
  const VertexMap* map = entry.mesh.WeightMap(n);
  if (!map || i >= map->weights.Count()) return nullptr;
  return &map->weights.At(i);
}

bool Pinned(const CMeshTW& entry, std::int32_t i) {
  const float* v = MapValue(entry, 0, i);
  return v && *v != 0;
}

// The rest coordinates of a triangle in its own plane: u along the plane's
// direction across the Y axis (the X axis for a triangle facing Y), v
// perpendicular to it.
struct RestFrame {
  float u[3], w[3];
  float determinant;
};

RestFrame TriangleRestFrame(const Vec3& x0, const Vec3& x1, const Vec3& x2) {
  const Vec3 e1 = x1 - x0, e2 = x2 - x0;
  const Vec3 n = e1.Cross(e2);
  Vec3 t = n.Cross(Vec3{0, 1, 0});
  if (t.LengthSquared() < 1e-12f) t = n.Cross(Vec3{1, 0, 0});
  t = t.Normalized();
  const Vec3 s = n.Cross(t).Normalized();
  RestFrame r{{0, e1.Dot(t), e2.Dot(t)}, {0, e1.Dot(s), e2.Dot(s)}, 0};
  r.determinant = (r.u[1] - r.u[0]) * (r.w[2] - r.w[0]) - (r.u[2] - r.u[0]) * (r.w[1] - r.w[0]);
  return r;
}

// The inverse of [[du1, du2], [dv1, dv2]] of the coordinates given.
template <class Element>
void SetInverseRestMatrix(Element& el, const float u[3], const float w[3], float d) {
  const float du1 = u[1] - u[0], du2 = u[2] - u[0], dv1 = w[1] - w[0], dv2 = w[2] - w[0];
  el.i00 = dv2 / d;
  el.i01 = -dv1 / d;
  el.i10 = -du2 / d;
  el.i11 = du1 / d;
}

bool Degenerate(float determinant) { return !(std::fabs(determinant) >= kMinRestDeterminant); }

}  // namespace

void ClothObject::AttachCloth(VeltrixToTW* owner, PlugInObjectId id) {
  Attach(owner, id);
  vertices_.clear();
  if (owner && owner->owner)
    if (const CVXItem* info = GetClothObjectInfo(*owner->owner, id)) Configure(*info);
}

void ClothObject::Configure(const CVXItem& info) {
  edgeSprings_.clear();
  stretchShear_.clear();
  corotated_.clear();
  bendSprings_.clear();
  dihedral_.clear();
  planeFit_.clear();
  massSetting_ = info.Param1;
  drag_ = info.Param3 * 0.1f;
  selfCollision_ = (info.Flags & kOptionFlag) ? 1 : 0;
  stretchModel_ = info.Model - 1;
  springStiffness_ = info.Model1Stiffness * 1000;
  springDamping_ = info.Model1Damping * 1000;
  stretchStiffness_ = info.Model2Stretch * 1000;
  shearStiffness_ = info.Model2Shear * 1000;
  stretchShearDamping_ = info.Model2Damping * 1000;
  corotatedStiffness_ = info.Model3Stiffness * 1000;
  corotatedDamping_ = info.Model3Damping * 1000;
  bendModel_ = info.SecondModel - 1;
  // Each bend model has its own (stiffness, damping) pair; choice 1 has none.
  const auto pair = [&](std::int32_t choice, float& k, float& c, float stiffnessScale) {
    k = info.SecondModelValues[choice - 2][0] * stiffnessScale;
    c = info.SecondModelValues[choice - 2][1] * 1000;
  };
  pair(2, bendSpringStiffness_, bendSpringDamping_, 1000);
  pair(3, dihedralStiffness_, dihedralDamping_, 1000);
  pair(4, planeFitStiffness_, planeFitDamping_, 1000000);
}

void ClothObject::LoadGeometry(CMeshTW* entry, const Matrix34* m) {
  const TVector<MeshVertex>& host = entry->mesh.vertices;
  const std::int32_t n = host.Count();
  vertices_.assign(std::size_t(n), ClothVertex{});
  for (std::int32_t i = 0; i < n; ++i) {
    ClothVertex& v = vertices_[std::size_t(i)];
    const Vec3 p = m->Apply(HostPosition(host.At(i)));
    v.position = v.workPosition = v.targetStart = v.targetEnd = v.targetLatest = p;
    v.mass = 1;
    const float* lightness = MapValue(*entry, 1, i);
    const float w = lightness ? *lightness : 0;
    // No positive mass makes the vertex immovable, as it does a rigid body.
    const float mass = v.mass * massSetting_;
    v.baseInverseMass = v.mass > 0 && mass > 0 ? (1 - w) / mass : 0;
    v.inverseMass = Pinned(*entry, i) ? 0 : v.baseInverseMass;
  }
  BuildStretchElements();
  BuildBendElements();
}

void ClothObject::BuildStretchElements() {
  const auto at = [&](std::int32_t i) { return vertices_[std::size_t(i)].position; };
  // Every face with an area, with its rest coordinates.  A collapsed
  // triangle would get an infinite inverse rest matrix, whose forces the
  // sanitizer zeroes whole: its vertices would lose every spring.
  const auto eachTriangle = [&](auto build) {
    for (const FaceRecord& f : Faces()) {
      const RestFrame r = TriangleRestFrame(at(f.v[0]), at(f.v[1]), at(f.v[2]));
      if (!Degenerate(r.determinant)) build(f, r);
    }
  };
  switch (stretchModel_) {
    case kStretchSprings:
      for (const EdgeRecord& e : Edges()) {
        const float length = (at(e.b) - at(e.a)).Length();
        if (length >= kMinRestLength) edgeSprings_.push_back({e.a, e.b, length, springStiffness_, springDamping_, 1});
      }
      break;
    case kStretchShear:
      eachTriangle([&](const FaceRecord& f, const RestFrame& r) {
        StretchShearTriangle el;
        for (int k = 0; k < 3; ++k) {
          el.v[k] = f.v[k];
          el.u[k] = r.u[k];
          el.w[k] = r.w[k];
        }
        SetInverseRestMatrix(el, r.u, r.w, r.determinant);
        el.restArea = std::fabs(r.determinant);
        el.stretchU = el.stretchV = stretchStiffness_;
        el.shear = shearStiffness_;
        el.damping = stretchShearDamping_;
        stretchShear_.push_back(el);
      });
      break;
    case kStretchCorotated:
      eachTriangle([&](const FaceRecord& f, const RestFrame& r) {
        CorotatedTriangle el;
        const float mu = (r.u[0] + r.u[1] + r.u[2]) / 3, mw = (r.w[0] + r.w[1] + r.w[2]) / 3;
        for (int k = 0; k < 3; ++k) {
          el.v[k] = f.v[k];
          el.u[k] = r.u[k] - mu;
          el.w[k] = r.w[k] - mw;
          el.suu += el.u[k] * el.u[k];
          el.suv += el.u[k] * el.w[k];
          el.svv += el.w[k] * el.w[k];
        }
        const float d = (el.u[1] - el.u[0]) * (el.w[2] - el.w[0]) - (el.u[2] - el.u[0]) * (el.w[1] - el.w[0]);
        SetInverseRestMatrix(el, el.u, el.w, d);
        el.inverseTrace = 1 / (el.suu + el.svv);
        el.stiffness = corotatedStiffness_;
        el.damping = corotatedDamping_;
        corotated_.push_back(el);
      });
      break;
    default:
      break;
  }
}

void ClothObject::BuildBendElements() {
  for (const EdgeRecord& e : Edges()) {
    if (e.faceCount != 2) continue;
    switch (bendModel_) {
      case kBendSprings: {
        const float length = (vertices_[std::size_t(e.oppositeB)].position -
                              vertices_[std::size_t(e.oppositeA)].position).Length();
        if (length >= kMinRestLength)
          bendSprings_.push_back({e.oppositeA, e.oppositeB, length, bendSpringStiffness_, bendSpringDamping_, 1});
        break;
      }
      case kBendDihedral:
        // A hinge needs face B's normal: an edge whose second side is a
        // repeated corner has none.
        if (e.faceB >= 0)
          dihedral_.push_back({e.a, e.b, e.oppositeA, e.oppositeB, e.faceA, e.faceB, dihedralStiffness_,
                               dihedralDamping_});
        break;
      case kBendPlaneFit:
        planeFit_.push_back({e.a, e.b, e.oppositeA, e.oppositeB, planeFitStiffness_, planeFitDamping_});
        break;
      default:
        return;
    }
  }
}

void ClothObject::ReadFrame(CMeshTW* entry, const Matrix34* m) {
  const float fps = Owner() ? TruncatedFrameRate(Owner()->timeInfo.framesPerSecond) : 0.0f;
  const bool first = Owner() && Owner()->owner && IsAtLastFrame(*Owner()->owner);
  const TVector<MeshVertex>& host = entry->mesh.vertices;
  const std::int32_t n = host.Count() < std::int32_t(vertices_.size()) ? host.Count() : std::int32_t(vertices_.size());
  for (std::int32_t i = 0; i < n; ++i) {
    ClothVertex& v = vertices_[std::size_t(i)];
    if (v.baseInverseMass < kDrivenInverseMass) continue;
    v.targetStart = v.targetEnd;
    v.targetEnd = v.targetLatest;
    v.targetStartVelocity = v.targetEndVelocity;
    if (Pinned(*entry, i)) {
      v.targetLatest = m->Apply(HostPosition(host.At(i)));
      v.targetEndVelocity = (v.targetLatest - v.targetEnd) * fps;
      v.inverseMass = 0;
      // No earlier host position at the first stepped frame: the vertex
      // starts with the velocity it ends with.
      if (first) v.targetStartVelocity = v.targetEndVelocity;
      v.targetEnd = v.targetLatest;
    } else {
      v.inverseMass = v.baseInverseMass;
      v.targetLatest = v.workPosition;
    }
  }
}

void ClothObject::SetTime(float t) {
  for (ClothVertex& v : vertices_) {
    if (v.inverseMass > kDrivenInverseMass) {
      v.workPosition = v.position;
      v.workVelocity = v.velocity;
      continue;
    }
    v.position = v.workPosition = v.targetStart + (v.targetEnd - v.targetStart) * t;
    v.velocity = v.workVelocity = v.targetStartVelocity + (v.targetEndVelocity - v.targetStartVelocity) * t;
  }
}

void ClothObject::ClearForces() {
  for (ClothVertex& v : vertices_) v.force = v.positionFix = v.velocityFix = Vec3{};
}

void ClothObject::AddGravity(const Vec3* g) {
  // A free vertex gets its own mass times g, so that every free vertex
  // falls at g whatever the mass setting, as rigid bodies do; a driven one
  // keeps its nominal weight, which moves nothing.
  for (ClothVertex& v : vertices_) v.force += v.inverseMass > 0 ? *g / v.baseInverseMass : *g * v.mass;
}

void ClothObject::ComputeResidual(float* out, float h) {
  for (const ClothVertex& v : vertices_) {
    const Vec3 x = v.position + v.workVelocity * h - v.workPosition + v.positionFix;
    const Vec3 u = (v.velocity + v.force * (h * v.inverseMass) - v.workVelocity + v.velocityFix) / kVelocityScale;
    out[0] = x.x;
    out[1] = x.y;
    out[2] = x.z;
    out[3] = u.x;
    out[4] = u.y;
    out[5] = u.z;
    out += 6;
  }
}

void ClothObject::ApplyStep(const float* d, float s) {
  const float sv = s * kVelocityScale;
  for (ClothVertex& v : vertices_) {
    v.workPosition += Vec3{d[0], d[1], d[2]} * s;
    v.workVelocity += Vec3{d[3], d[4], d[5]} * sv;
    d += 6;
  }
}

void ClothObject::EndSubstep() {
  for (ClothVertex& v : vertices_) {
    v.position = v.workPosition;
    v.velocity = v.workVelocity;
  }
}

void ClothObject::WriteGeometry(CMeshTW* entry, const Matrix34* m) {
  WriteHostPositions(entry, m, std::int32_t(vertices_.size()),
                     [&](std::int32_t i) { return vertices_[std::size_t(i)].position; });
}
