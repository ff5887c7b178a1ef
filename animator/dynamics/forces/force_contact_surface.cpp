// The two field steps that work per contact point and per surface sample.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animator/dynamics/forces/force_target_points.h"
#include "animator/dynamics/forces/sim_force_field.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/collision_shapes.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/scene/group_caches.h"

namespace {

// Facets whose facing value is below this count as edge-on, and a force sum no longer than this is
// not speed-limited.
constexpr float kTiny = 0.00001f;

// The motion state's transform wins where the body has one; otherwise the world transform stands.
btTransform MotionTransform(const btRigidBody* body) {
  btTransform t = body->getWorldTransform();
  if (const btMotionState* state = body->getMotionState()) state->getWorldTransform(t);
  return t;
}

// A facet's stretch of the running weight total; each entry starts where the previous one ended,
// so `end` is sorted for the binary search.
struct SampleEntry {
  float start, end;
  int triangle;
};

}  // namespace

// Pushes the current body at its contacts with the member's ghost. The ghost's own pair list says
// who overlaps; the contact points come from the world's pair for the same two proxies, because
// that one carries the collision algorithm.
void SimForceField::ContactForce(const Element* member) {
  auto found = context_.bodies.find(member);
  if (found == context_.bodies.end() || !found->second->body || !context_.world) return;
  const SimBody& m = *found->second;
  auto* ghost = dynamic_cast<btPairCachingGhostObject*>(RigidBodyGhostFor(m, force_));
  if (!ghost) return;
  const btMatrix3x3 r = MotionTransform(m.body).getBasis();
  const btMatrix3x3 inverse = r.inverse();
  const bool dynamicMember = m.properties && m.properties->kind == kRigidBodyDynamic;
  btOverlappingPairCache* worldPairs = context_.world->getPairCache();
  btBroadphasePairArray& pairs = ghost->getOverlappingPairCache()->getOverlappingPairArray();
  btManifoldArray manifolds;
  for (int i = 0; i < pairs.size(); ++i) {
    const btBroadphasePair& pair = pairs[i];
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionObject* current = context_.body;
    if (!((a == ghost && b == current) || (b == ghost && a == current))) continue;
    // Bullet's normal points from B towards A. With the manifold's bodies in the pair's order, `n`
    // points away from the ghost for a dynamic member and towards it for other kinds, before
    // strength is applied.
    const bool sign = dynamicMember ? b == current : a == current;
    btBroadphasePair* worldPair = worldPairs->findPair(pair.m_pProxy0, pair.m_pProxy1);
    if (!worldPair || !worldPair->m_algorithm) continue;
    manifolds.clear();
    worldPair->m_algorithm->getAllContactManifolds(manifolds);
    for (int k = 0; k < manifolds.size(); ++k) {
      for (int p = 0; p < manifolds[k]->getNumContacts(); ++p) {
        const btManifoldPoint& point = manifolds[k]->getContactPoint(p);
        const float d = point.getDistance();
        // Zero or positive distance means the surfaces do not penetrate, so there is no force.
        if (d >= 0) continue;
        const btVector3 n = point.m_normalWorldOnB * (sign ? -1.0f : 1.0f);
        // Penetration is turned into the member's own axes and measured in half extents: 0.5 deep
        // along x with half_[0] = 2 gives 0.25, and exponent 2 then gives a falloff of 0.0625.
        // From depth 1 on, the force is full.
        btVector3 q = inverse * n * d;
        q = btVector3(std::fabs(q.x()) / half_[0], std::fabs(q.y()) / half_[1], std::fabs(q.z()) / half_[2]);
        const float depth = q.length();
        const float falloff = depth < 1 ? std::pow(depth, std::fabs(parameters_.falloffExponent)) : 1.0f;
        btVector3 v = n;
        ApplyStrengthAndNoise(v);
        v *= falloff;
        LimitSpeed(v);
        const btVector3 at = sign ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
        context_.body->applyForce(v * massFactor_, at - context_.position);
      }
    }
  }
}

// Spreads the field over sample points on the facets that face against it, and returns how many
// samples were applied; 0 when there is no geometry or no such facet.
std::int32_t SimForceField::SurfaceForce() {
  SimBody* body = context_.simBody;
  if (!body || !RigidBodyHasGeometry(body->element)) return 0;
  const btVector3 d = Direction();
  RigidBodyMesh record;
  RigidBodyMeshRecordInit(record, body->element);
  RigidBodyMeshCopyVertices(record, body->vertices ? body->vertices : Group_GetVertexList(body->element));
  RigidBodyMeshCopyFacets(record, body->polygons ? body->polygons : ForceGroupPolygons(body->element));
  const btTransform t = SimElementTransform(context_, body->element);
  for (MeshVertex& v : record.mesh.vertices) {
    // Pivot z is added where x and y are subtracted, as it runs opposite to the record's z.
    // Afterwards the vertices are in the same space as `d`.
    const btVector3 p = t(btVector3(v.x - body->pivot[0], v.y - body->pivot[1], v.z + body->pivot[2]));
    v.x = p.x(), v.y = p.y(), v.z = p.z();
  }
  std::vector<SampleEntry> entries;
  float total = 0;
  for (int i = 0; i < int(record.mesh.facets.size()); ++i) {
    MeshPoint3 n;
    MeshFacetNormalSum(record.mesh, i, n);
    const float a = -(n[0] * d.x() + n[1] * d.y() + n[2] * d.z());
    if (a < kTiny) continue;
    const float w = MeshFacetArea(record.mesh, i) * a;
    // Weights 3 and 1 give the stretches 0 to 3 and 3 to 4, so four samples at 0, 1, 2 and 3 fall
    // three on the first facet and one on the second.
    entries.push_back({total, total + w, i});
    total += w;
  }
  if (entries.empty()) return 0;
  std::int32_t k = std::max(parameters_.sampleCount, 2);
  // Without a reference area (0, which a file can hold) every sample is
  // taken and none is scaled by the area.
  float ratio = 1;
  if (force_->referenceArea > 0) {
    ratio = total / force_->referenceArea;
    // A total of 50 against a reference of 100 gives ratio 0.5, and 30 samples drop to 20; the
    // count never goes below 10 here.
    if (ratio < 1 && k > 10) k = std::max<std::int32_t>(k - std::int32_t((1 - ratio) * float(k - 10)), 10);
  }
  const float share = ratio / float(k);
  // Fixed starting values and unsigned wrap-around repeat the same points on each call, so runs
  // stay reproducible.
  std::uint32_t a = 12345u, b = 3554416254u;
  const btVector3 position = context_.position;
  struct Sample {
    btVector3 at, force;
  };
  std::vector<Sample> samples;
  btVector3 sum(0, 0, 0);
  for (std::int32_t i = 0; i < k; ++i) {
    const float u = float(i) * total / float(k);
    auto e = std::upper_bound(entries.begin(), entries.end(), u, [](float v, const SampleEntry& x) { return v < x.end; });
    // Rounding could put `u` at the last end, where the search finds nothing to dereference.
    if (e == entries.end()) e = std::prev(entries.end());
    const MeshFacet& f = record.mesh.facets[std::size_t(e->triangle)];
    auto corner = [&](int c) {
      const MeshVertex& v = record.mesh.vertices[std::size_t(f.v[c])];
      return btVector3(v.x, v.y, v.z);
    };
    float r1 = float(double(a) / 4294967296.0), r2 = float(double(b) / 4294967296.0);
    // Folds the pair back into the triangle: 0.8 and 0.6 become 0.2 and 0.4, leaving 0.4 for the
    // third corner.
    if (r1 + r2 > 1) r1 = 1 - r1, r2 = 1 - r2;
    const btVector3 p = r1 * corner(0) + r2 * corner(1) + (1 - r1 - r2) * corner(2);
    // Noise and falloff are to be evaluated at the sample, so the context's position is moved
    // there and restored after the loop.
    context_.position = p;
    btVector3 force = d;
    ApplyStrengthAndNoise(force);
    force *= Falloff(transform_) * share;
    samples.push_back({p, force});
    sum += force;
    a += 1103515245u;
    b -= 1029531031u;
  }
  context_.position = position;
  // The limit applies to the summed force, and its ratio scales all samples alike: a sum of 10
  // limited to 4 gives 0.4.
  float c = 1;
  if (force_->limitSpeed && sum.length() > kTiny) {
    btVector3 limited = sum;
    LimitSpeed(limited);
    c = limited.length() / sum.length();
  }
  std::int32_t applied = 0;
  for (const Sample& s : samples) {
    // A blocked sample is dropped without passing its share to the others.
    if (force_->occlusion && !ForceOcclusionTest(context_, s.at, s.force, context_.body)) continue;
    context_.body->applyForce(s.force * massFactor_ * c, s.at - position);
    ++applied;
  }
  return applied;
}
