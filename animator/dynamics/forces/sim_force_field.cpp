/*
 * Computes what one force element does to the context's current body. PrepareFrame must run first
 * in each frame, and SetCurrentBody before each ApplyToBody, which picks a path by force type and
 * leaves the record, mass factor and falloff in members for the later steps. Directional, point
 * and attractor forces go through the shared strength, noise and limit steps and end as Bullet
 * forces or torques. Drag, and the steering and damping of attractors, change the body's
 * velocities directly.
 */
#include "animator/dynamics/forces/sim_force_field.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "animator/dynamics/forces/force_target_points.h"
#include "animator/dynamics/forces/simplex_noise.h"
#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/scene/selection_set.h"

namespace {
constexpr float kTiny = 0.00001f;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

ForceBodyRecord& ForceBodyRecordInit(ForceBodyRecord& record, Element* force) {
  record = ForceBodyRecord();
  record.force = force;
  return record;
}

void SimForceField::PrepareFrame(const ChannelTiming* timing) {
  parameters_ = ForceReadChannels(force_, timing);
  transform_ = SimElementTransform(context_, force_);
  float s[4];
  ElementBodyScale(force_, s);
  // The floor keeps Falloff from dividing by zero when the element is scaled flat along an axis.
  for (int i = 0; i < 3; ++i) half_[i] = std::max(s[i] * 0.5f, kTiny);
  parameters_.strength *= context_.scale;
  parameters_.maximumSpeed *= context_.scale;
}

float SimForceField::InverseMass() const { return context_.body ? context_.body->getInvMass() : 0.0f; }

void SimForceField::ApplyToBody(ForceBodyRecord& record) {
  btRigidBody* body = context_.body;
  // An inverse mass of 0 is Bullet's mark for a body that forces cannot move, and it would also
  // break the division below.
  if (!body || InverseMass() <= 0) return;
  record_ = &record;
  // Using the body's own mass makes strength act as an acceleration: strength 10 on mass 2 gives a
  // force of 20. With a reference mass of 1 the force is 10 for any body, so heavier ones respond
  // less.
  massFactor_ = UsesReferenceMass() ? force_->referenceMass : 1.0f / InverseMass();
  falloff_ = 1;
  const btVector3 origin = transform_.getOrigin();
  switch (force_->forceType) {
    case kForceDirectional: {
      if (force_->sampleSurface) {
        SurfaceForce();
        return;
      }
      const btVector3 f = DirectionalForce();
      if (force_->occlusion && context_.simBody && !ForceOcclusionTest(context_, context_.position, f, body)) return;
      body->applyCentralForce(f);
      return;
    }
    case kForcePoint: {
      // The arm runs from the body to the force element, so a push that is not in line with it
      // also turns the body.
      const btVector3 r = origin - context_.position;
      if (force_->pointMode == 0) body->applyForce(DirectionalForce(), r);
      else if (force_->pointMode == 1) Spin(r);
      return;
    }
    case kForceAttractor:
      switch (force_->attractTarget) {
        case 0:
          falloff_ = Falloff(transform_);
          AttractTo(origin);
          return;
        case 1:
          if (force_->targetSet == force_->affectedSet) {
            falloff_ = Falloff(transform_);
            AttractTo(btVector3(btScalar(record.targetPoint[0]), btScalar(record.targetPoint[1]),
                                btScalar(record.targetPoint[2])));
          } else {
            AttractToSet();
          }
          return;
        case 2:
        case 3: AttractToAssignedPoint(); return;
        default: return;
      }
    case kForceDrag: Drag(); return;
    default: return;
  }
}

btVector3 SimForceField::Direction() const {
  std::int32_t a = -1;
  if (force_->forceType == kForceDirectional) a = force_->directionalAxis;
  else if (force_->forceType == kForcePoint) a = force_->pointAxis;
  if (a < 0 || a > 2) return btVector3(0, 0, 0);
  const btMatrix3x3& b = transform_.getBasis();
  // Bullet's matrix is indexed by row first, so this reads column a, the element's own axis.
  btVector3 d(b[0][a], b[1][a], b[2][a]);
  // The scene's Z is mirrored in simulation space.
  if (a == 2) d = -d;
  return d;
}

void SimForceField::ApplyStrengthAndNoise(btVector3& f) const {
  const float amplitude = parameters_.noiseAmplitude;
  if (amplitude == 0) {
    f *= parameters_.strength;
    return;
  }
  btVector3 p = context_.position;
  // Sliding the sample point along Z with the clock makes the noise change over time even for a
  // body at rest.
  p.setZ(p.z() + context_.clock * parameters_.noiseSpeed);
  p /= parameters_.noiseSize > kTiny ? parameters_.noiseSize : kTiny;
  if (force_->noiseKind == 1) {
    // This kind varies the strength along the direction: noise 0.5, amplitude 2 and strength 10
    // give a factor of 11. The other kind adds a vector of its own, so it can push sideways.
    f *= SimplexNoise3f(p.x(), p.y(), p.z()) * amplitude + parameters_.strength;
  } else {
    f *= parameters_.strength;
    const std::array<float, 3> n = SimplexNoiseVector(p.x(), p.y(), p.z());
    f += btVector3(n[0], n[1], n[2]) * amplitude;
  }
}

float SimForceField::Falloff(const btTransform& t) const {
  if (!force_->useRegion) return 1;
  // In the element's local frame, dividing by the half extents turns the region into a unit
  // sphere, so the region is an ellipsoid. A body halfway out has r = 0.5, and an exponent of 2
  // gives 0.25; the exponent's sign is ignored.
  btVector3 q = t.inverse()(context_.position);
  q = btVector3(q.x() / half_[0], q.y() / half_[1], q.z() / half_[2]);
  const float r = q.length();
  if (r >= 1) return 0;
  return std::pow(1 - r, std::fabs(parameters_.falloffExponent));
}

void SimForceField::LimitSpeed(btVector3& f) const {
  const float length = f.length();
  if (!force_->limitSpeed || length < kTiny) return;
  const float m = parameters_.maximumSpeed;
  // Uses the velocity from before the frame's forces, so the result does not depend on which force
  // came first. With a limit of 10, a speed of 7 along f and a length of 5, f is scaled by 10/12.
  const float r = context_.velocityCopy.dot(f / length);
  if (m <= r) f.setZero();
  else if (length + r > m) f *= m / (length + r);
}

btVector3 SimForceField::DirectionalForce() const {
  btVector3 f = Direction();
  ApplyStrengthAndNoise(f);
  f *= Falloff(transform_);
  LimitSpeed(f);
  // Mass comes in last, so the speed limit works on the unweighted value.
  return f * massFactor_;
}

void SimForceField::Spin(const btVector3& r) {
  btVector3 f = Direction();
  ApplyStrengthAndNoise(f);
  const btVector3 t = r.cross(f);
  if (force_->limitSpeed) {
    const btVector3 w = context_.body->getAngularVelocity();
    // Past the limit the torque is dropped whole, whichever way it would turn the body.
    if (t.length() > kTiny && w.length() > kTiny && parameters_.maximumSpeed < (w * (r.length() * kTwoPi)).length())
      return;
  }
  context_.body->applyTorque(t * massFactor_);
}

void SimForceField::AttractTo(const btVector3& target) {
  btVector3 d = target - context_.position;
  const float distance = d.length();
  const bool sum = force_->attractTarget == 1 && force_->targetSet != force_->affectedSet;
  // For a summed target the length of d carries the falloff and mass weights of the set's members,
  // so it must not be normalised away.
  if (!sum && distance > kTiny) d /= distance;
  // Steer works on what earlier frames recorded, so it runs before RecordGiven adds this frame's
  // share. That share is taken after damping, to match the force applied.
  Steer(d);
  ApplyStrengthAndNoise(d);
  d *= falloff_;
  LimitSpeed(d);
  DampOvershoot(d, target);
  RecordGiven(d);
  context_.body->applyCentralForce(d * massFactor_);
}

void SimForceField::Steer(const btVector3& f) {
  const float a = 1 - parameters_.keepFactor;
  if (a <= 0) return;
  btVector3 w(btScalar(record_->velocityGiven[0]), btScalar(record_->velocityGiven[1]),
              btScalar(record_->velocityGiven[2]));
  const float wl = w.length();
  if (wl > kTiny) {
    // Collisions or other forces may have used up part of the recorded velocity, so only what the
    // body still has along it counts: 10 recorded with 4 left becomes 4, and a reversed motion
    // becomes 0.
    const float l = context_.velocityCopy.dot(w / wl);
    if (l < 0) w.setZero();
    else if (l < wl) w *= l / wl;
  }
  const float fl = f.length();
  if (fl > kTiny) {
    const btVector3 u = f / fl;
    const float p = u.dot(w);
    // With w = (3, 4, 0) and f along X, the part across is (0, 4, 0); a keep factor of 0.25
    // removes (0, 3, 0) and leaves (3, 1, 0). If w points away from the target, all of it counts
    // as unwanted.
    btVector3 s = p < 0 ? w : w - u * p;  // the part of what was given that runs across f
    s *= a;
    context_.body->setLinearVelocity(context_.body->getLinearVelocity() - s);
    w -= s;
  }
  for (int i = 0; i < 3; ++i) record_->velocityGiven[i] = w[i];
}

void SimForceField::DampOvershoot(btVector3& f, const btVector3& target) {
  const float c = parameters_.keepFactor;
  if (c >= 1) return;
  const btVector3 d = target - context_.position;
  const float h = d.length();
  if (h < kTiny) {
    f *= c;
    return;
  }
  const btVector3 m = d / h;
  // The excess over what would cover the remaining distance in one frame. At distance 0.1 and 30
  // frames per second that is 3, so a pull of 5 has an excess of 2, and a keep factor of 0.5
  // reduces it to 4.
  const float w = f.dot(m) - h / (1 / context_.framesPerSecond);
  if (w <= 0) return;
  f = c * f + (1 - c) * (f - m * w);
  context_.body->setAngularVelocity(context_.body->getAngularVelocity() * (c * 0.25f + 0.75f));
}

void SimForceField::RecordGiven(const btVector3& f) {
  btVector3 g = f;
  if (UsesReferenceMass()) g /= force_->referenceMass * InverseMass();
  g *= context_.framesPerSecond;
  for (int i = 0; i < 3; ++i) record_->velocityGiven[i] += g[i];
}

void SimForceField::AttractToSet() {
  btVector3 sum(0, 0, 0);
  const SelectionSet* set = force_->targetSet;
  const Element* own = context_.simBody ? context_.simBody->element : nullptr;
  for (std::int32_t n = 1; set && n <= SelectionSet_Count(set); ++n) {
    const Element* m = SelectionSet_At(set, n);
    if (!m || m == own || !context_.Eligible(m)) continue;
    if (force_->contactMode) {
      ContactForce(m);
      continue;
    }
    const btTransform t = SimElementTransform(context_, m);
    btVector3 d = t.getOrigin() - context_.position;
    const float l = d.length();
    if (l <= kTiny) continue;
    d /= l;
    if (force_->useRegion) d *= Falloff(t);
    if (UsesReferenceMass()) {
      auto found = context_.masses.find(m);
      // Heavier members pull harder: a mass of 6 against a reference of 2 counts three times.
      if (found != context_.masses.end()) d *= found->second / force_->referenceMass;
    }
    sum += d;
  }
  if (force_->contactMode) return;
  // Falloff is already in each member's share, so it must not be applied again to the sum.
  falloff_ = 1;
  AttractTo(context_.position + sum);
}

void SimForceField::AttractToAssignedPoint() {
  if (!record_ || record_->targetIndex < 0 || !record_->targetElement) return;
  btVector3 p;
  if (!ForceTargetPointOf(record_->targetElement, force_->attractTarget == 2, record_->targetIndex, p)) return;
  falloff_ = 1;
  if (force_->useRegion) {
    btTransform t = SimElementTransform(context_, record_->targetElement);
    // The region keeps the target element's rotation but is centred on the assigned point, with
    // the half extents of the force element.
    t.setOrigin(p);
    falloff_ = Falloff(t);
  }
  falloff_ *= record_->weight;
  AttractTo(p);
}

float SimForceField::VelocityFactor(const btVector3& v, float x, const float* limit) const {
  const float speed = v.length();
  if (x == 1 || speed < kTiny || (limit && speed <= *limit)) return 1;
  if (UsesReferenceMass()) {
    const float t = InverseMass() * force_->referenceMass;
    x = x > 1 ? x / t : x * t;
  }
  if (x <= kTiny) x = kTiny;
  // Takes x as the share of speed kept over one second and finds its per-frame root: 0.25 at 2
  // frames per second gives 0.5 each frame. The floor above keeps the logarithm finite when x is
  // 0.
  float g = std::exp(std::log(x) / context_.framesPerSecond);
  // Drag stops at the limit instead of going below it: speed 12 with limit 10 and g = 0.5 would
  // fall to 6, so g becomes 10/12.
  if (limit && speed * g < *limit) g = *limit / speed;
  return g;
}

void SimForceField::Drag() {
  float kl = parameters_.linearDrag, ka = parameters_.angularDrag;
  if (force_->useRegion) {
    const float f = Falloff(transform_);
    if (f == 0) return;
    if (f != 1) {
      // Blends towards 1, which means no drag: a falloff of 0.5 turns a factor of 0.2 into 0.6.
      kl = 1 - f + f * kl;
      ka = 1 - f + f * ka;
    }
  }
  btRigidBody* body = context_.body;
  const float limit = parameters_.maximumSpeed;
  float m = VelocityFactor(body->getLinearVelocity(), kl, force_->limitSpeed ? &limit : nullptr);
  if (m != 1) body->setLinearVelocity(body->getLinearVelocity() * m);
  // The speed limit covers linear motion only, so spin is damped at any rate of turn.
  m = VelocityFactor(body->getAngularVelocity(), ka, nullptr);
  if (m != 1) body->setAngularVelocity(body->getAngularVelocity() * m);
}
