#pragma once
// The force fields of one run: set up from the session's force elements,
// applied once per frame to the dynamic bodies they affect, and torn down
// with the contact ghosts they made.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "animator/dynamics/forces/force_field_context.h"
#include "animator/dynamics/forces/force_target_points.h"
#include "animator/dynamics/forces/sim_force_field.h"

class btCollisionObject;
class btCollisionShape;
class btGhostPairCallback;

struct ForceFields {
  ForceFields();
  // Takes the ghosts out of the world first.
  ~ForceFields();
  ForceFields(const ForceFields&) = delete;
  ForceFields& operator=(const ForceFields&) = delete;

  ForceFieldContext context;
  std::vector<ForceElement*> forces;  // list order
  std::map<const Element*, std::unique_ptr<SimForceField>> fields;
  // Each dynamic body's records, one per force acting on it, in list order.
  std::map<SimBody*, std::vector<ForceBodyRecord>> records;
  std::map<const Element*, std::vector<ForceBodyEntry>> bodiesOfForce;

  // Made for contact attractors; owned here and freed at teardown.
  std::unique_ptr<btGhostPairCallback> ghostCallback;
  std::vector<std::unique_ptr<btCollisionObject>> ghosts;
  std::vector<btCollisionShape*> ghostShapes;
};

// The usable forces among the members (kind 30, eligible, able to act) and
// their records on the bodies (object-index order), then the targets,
// start positions and contact ghosts of the attractors.
void ForceFieldsSetUp(ForceFields& run, const std::vector<Element*>& members, const std::vector<SimBody*>& bodies);
// The 1-based frame's pass: every field prepared, then every dynamic body's
// records applied in order, ghosts moved first.
void ForceFieldsApply(ForceFields& run, std::int32_t frame, const std::vector<SimBody*>& bodies);
void ForceFieldsClearCaches(ForceFields& run);
// Ghosts out of the world and freed, with their shapes and the callback.
void ForceFieldsTearDown(ForceFields& run);
// The affected-set members of the contact attractors among the members.
void ForceCollectContactElements(const std::vector<Element*>& members, const ForceFieldContext& context,
                                 std::set<Element*>& out);
// The contact attractor's ghosts around its target set's bodies.
void ForceBuildContactGhosts(ForceFields& run, ForceElement* force);
