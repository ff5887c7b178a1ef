#pragma once
// What the scene asks of the rigid-body properties that groups and effectors
// carry.
#include "base/service_slot.h"

struct RigidBodyProperties;

class RigidBodyServices {
 public:
  virtual ~RigidBodyServices() = default;
  // A record with the defaults (RigidBodyPropertiesInit); copying one into
  // another; freeing one.
  virtual RigidBodyProperties* RigidBodyProperties_New() = 0;
  virtual void RigidBodyProperties_Copy(const RigidBodyProperties* source, RigidBodyProperties* target) = 0;
  virtual void RigidBodyProperties_Free(RigidBodyProperties* record) = 0;
};

using RigidBodies = ServiceSlot<RigidBodyServices>;
