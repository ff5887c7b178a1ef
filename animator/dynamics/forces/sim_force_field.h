#pragma once
// One force element of a run turned into forces, torques and velocity
// changes on the bodies it affects, once per frame.
#include <LinearMath/btTransform.h>

#include "animator/dynamics/forces/force_body_record.h"
#include "animator/dynamics/forces/force_field_context.h"
#include "animator/rigging/force_element.h"

struct ChannelTiming;

class SimForceField {
 public:
  SimForceField(ForceElement* force, ForceFieldContext& context) : force_(force), context_(context) {}

  // The frame's parameters, transform and half extents.
  void PrepareFrame(const ChannelTiming* timing);
  // The context's current body, with its record for this force.
  void ApplyToBody(ForceBodyRecord& record);

  const ForceParameterBlock& Parameters() const { return parameters_; }
  const btTransform& Transform() const { return transform_; }
  ForceElement* Force() const { return force_; }

  // The steps, open for the tests and the contact pass.
  btVector3 Direction() const;
  void ApplyStrengthAndNoise(btVector3& f) const;
  float Falloff(const btTransform& t) const;
  void LimitSpeed(btVector3& f) const;
  btVector3 DirectionalForce() const;
  float VelocityFactor(const btVector3& v, float perSecond, const float* limit) const;
  void ContactForce(const Element* member);
  // The samples it applied.
  std::int32_t SurfaceForce();

 private:
  // A reference mass of 0 (a file can hold one) counts as not set: scaling
  // by it would divide by zero and hand Bullet NaN forces.
  bool UsesReferenceMass() const { return force_->useReferenceMass && force_->referenceMass > 0; }
  void Spin(const btVector3& r);
  void AttractTo(const btVector3& target);
  void Steer(const btVector3& f);
  void DampOvershoot(btVector3& f, const btVector3& target);
  void RecordGiven(const btVector3& f);
  void AttractToSet();
  void AttractToAssignedPoint();
  void Drag();
  float InverseMass() const;

  ForceElement* force_;
  ForceFieldContext& context_;
  ForceBodyRecord* record_ = nullptr;
  btTransform transform_ = btTransform::getIdentity();
  ForceParameterBlock parameters_;
  float half_[3] = {0.5f, 0.5f, 0.5f};
  float falloff_ = 1;
  float massFactor_ = 1;
};
