#pragma once
// The joints of a run: one six-degree-of-freedom constraint per simulated
// child of a simulated parent, built from the child's joint type and
// limits; a parent without a rigid body holds its child through an anchor to
// the world that follows the parent's position.
#include <map>
#include <utility>
#include <vector>

struct Element;
struct SimBody;
class CCollisionFilter;
class btDiscreteDynamicsWorld;
class btGeneric6DofConstraint;
class btTypedConstraint;

struct JointLimits {
  float linearLower[3] = {};
  float linearUpper[3] = {};
  float angularLower[3] = {};  // degrees
  float angularUpper[3] = {};
};

// The joint type is not 0, or position (bit 1) or rotation (bit 7) limits are on.
bool JointIsActive(const Element* element);
// Locked axes 0 / 0; limited axes their limits; free axes lower 0, upper -1.
JointLimits JointSimulationLimits(const Element* element);

struct SimulationJoints {
  std::vector<btTypedConstraint*> constraints;  // owned
  std::vector<std::pair<Element*, btGeneric6DofConstraint*>> anchors;
  // Elements whose rotation limit on the joint's y axis lay beyond the
  // ±90° the constraint can hold: it was clamped.
  std::vector<Element*> clampedY;
};

// Registers every body with the filter, makes the joints, installs the
// filter on the world's pair cache and empties its registration tables.
void BuildSimulationJoints(const std::map<int, SimBody*>& bodies, btDiscreteDynamicsWorld& world,
                           CCollisionFilter& filter, SimulationJoints& out);
// Removes the constraints from the world and frees them, last first.
void FreeSimulationJoints(btDiscreteDynamicsWorld* world, SimulationJoints& joints);
// Each anchor's world end moves to its element's position; the rotation stays.
void UpdateSimulationAnchors(SimulationJoints& joints);
