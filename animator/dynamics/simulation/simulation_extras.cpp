/*
 * Connects a simulation run to its force fields and vehicles through one record that hangs off the
 * simulation and is made on first use. Vehicles are read from the run's selection set, prepared,
 * added to the world and then driven by frame, while forces are set up once the bodies exist and
 * applied afterwards. Reading can stop the run when the user declines a repair. BulletFreeExtras
 * has to run while the world still exists.
 */
#include "animator/dynamics/simulation/simulation_extras.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/dynamics/forces/force_fields.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_alerts.h"
#include "animator/dynamics/simulation/bullet_simulation.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/dynamics/simulation/simulation_world.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/dynamics/vehicles/vehicle_drive.h"
#include "animator/dynamics/vehicles/vehicle_world.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"

// The body pointers are borrowed from the simulation, so they are valid only as long as its
// bodies; the vehicles are owned here.
struct SimulationExtras {
  ForceFields forces;
  // The run's bodies in object-index order, as the force pass visits them.
  std::vector<SimBody*> bodies;
  // Until BulletSetUpForces has run, BulletApplyForces does nothing.
  bool forcesSetUp = false;
  std::vector<std::unique_ptr<SimVehicle>> vehicles;
};

namespace {

SimulationExtras& Extras(BulletSimulation& simulation) {
  if (!simulation.extras) {
    simulation.extras = new SimulationExtras;
    // Set at creation and not in BulletSetUpForces, because collecting the contact elements uses
    // the context too and does not depend on that set-up.
    simulation.extras->forces.context.eligible = [](const Element* e) { return BulletElementEligible(e); };
  }
  return *simulation.extras;
}

// The set counts from 1. Empty slots are skipped, and a run without a selection set has no
// members.
std::vector<Element*> Members(const BulletSimulation& simulation) {
  std::vector<Element*> members;
  if (SelectionSet* set = simulation.selectionSet) {
    const std::int32_t count = SelectionSet_Count(set);
    for (std::int32_t n = 1; n <= count; ++n)
      if (Element* m = SelectionSet_At(set, n)) members.push_back(m);
  }
  return members;
}

}  // namespace

void BulletSetUpForces(BulletSimulation& simulation) {
  SimulationExtras& extras = Extras(simulation);
  ForceFieldContext& context = extras.forces.context;
  SimulationWorld* world = simulation.world.get();
  context.world = world ? &world->World() : nullptr;
  // The world is captured as a plain pointer, so the set-up must be repeated if the run's world is
  // replaced. Without a world nothing is occluded.
  context.reaches = [world](const float point[3], const float direction[3], const btCollisionObject* object) {
    return !world || world->OcclusionTest(point, direction, object);
  };
  context.framesPerSecond = float(gProjectTime.framesPerSecond);
  context.scale = simulation.session ? float(simulation.session->worldScale) : 1.0f;
  // Refilled at each set-up, so a repeated call leaves no duplicates; bodies added later are
  // missed until the next one.
  extras.bodies.clear();
  for (const auto& [index, body] : simulation.bodies) extras.bodies.push_back(body.get());
  ForceFieldsSetUp(extras.forces, Members(simulation), extras.bodies);
  extras.forcesSetUp = true;
}

void BulletApplyForces(BulletSimulation& simulation, std::int32_t frame) {
  SimulationExtras& extras = Extras(simulation);
  if (!extras.forcesSetUp) return;
  // Refreshed at each call, since one frame can take several world steps at different times.
  extras.forces.context.clock = BulletSimulationTime();
  ForceFieldsApply(extras.forces, frame, extras.bodies);
}

void BulletCollectContactForceElements(BulletSimulation& simulation, std::set<Element*>& out) {
  ForceCollectContactElements(Members(simulation), Extras(simulation).forces.context, out);
}

// Works in stages that depend on each other: find the vehicles, sort the elements under them,
// match wheels, repair links, free channels, build the chassis. Vehicles found before a failure
// stay in the record until the next reading or BulletFreeExtras.
bool BulletReadVehicles(BulletSimulation& simulation, std::set<Element*>& parts) {
  SimulationExtras& extras = Extras(simulation);
  extras.vehicles.clear();
  for (Element* member : Members(simulation)) {
    if (!BulletElementEligible(member)) continue;
    auto record = std::make_unique<SimVehicle>();
    VehicleRecordInit(*record, member);
    const int code = VehicleQueryRig(*record);
    if (code == kVehicleNotAVehicle) continue;
    if (code != kVehicleRigOk) return BulletVehicleError(code, member);
    extras.vehicles.push_back(std::move(record));
  }
  if (extras.vehicles.empty()) return true;
  std::vector<std::vector<Element*>> children(extras.vehicles.size());
  std::vector<Element*> unlinked;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    for (std::size_t v = 0; v < extras.vehicles.size(); ++v) {
      Element* vehicle = extras.vehicles[v]->element;
      if (!ElementIsUnder(e, vehicle)) continue;
      // Recorded before the link test, so an element with link flags set still counts as a vehicle
      // part.
      parts.insert(e);
      if (!ElementLinkFlagsClear(e)) {
        unlinked.push_back(e);
        continue;
      }
      // Only direct children are wheel candidates. An element has one parent, so no other vehicle
      // can claim it and the search ends; deeper descendants go on to be tested against the
      // remaining vehicles.
      if (Element_GetParent(e) == vehicle) {
        children[v].push_back(e);
        break;
      }
    }
  for (std::size_t v = 0; v < extras.vehicles.size(); ++v) {
    SimVehicle& record = *extras.vehicles[v];
    if (!VehicleMatchWheels(record, children[v], [](const Element* e) { return BulletElementEligible(e); }))
      return BulletVehicleError(kVehicleExchangeFailed, record.element);
  }
  if (!unlinked.empty()) {
    if (!BulletBadElementsDialog(unlinked, kBadLinkedVehiclePart)) return false;
    BulletClearLinkFlagsAll(unlinked);
  }
  std::vector<Element*> controlled, locked;
  for (auto& record : extras.vehicles) {
    // Needs the wheels matched above: the channels checked are those of the wheels and of the
    // vehicle element itself.
    std::vector<Element*> bound;
    for (const SimVehicleWheel& w : record->wheels) bound.push_back(w.element);
    bound.push_back(record->element);
    for (Element* e : bound) {
      bool isControlled = false;
      if (BulletTransformChannelsFree(e, isControlled)) {
        const RigidBodyProperties* p = RigidBodyPropertiesOf(e);
        // Free channels are not enough: an element whose properties are not dynamic joins the
        // locked ones too.
        if (p && p->kind != kRigidBodyDynamic) locked.push_back(e);
        continue;
      }
      locked.push_back(e);
      if (isControlled) controlled.push_back(e);
    }
  }
  // Controlled elements stand in both lists, so they are handled first. They end the reading
  // whatever the dialog returns, while locked ones can be freed with the user's consent.
  if (!controlled.empty()) {
    BulletBadElementsDialog(controlled, kBadControlledVehiclePart);
    return false;
  }
  if (!locked.empty()) {
    if (!BulletBadElementsDialog(locked, kBadLockedVehiclePart)) return false;
    for (Element* e : locked) BulletFreeTransformChannels(e, true);
  }
  for (auto& record : extras.vehicles)
    if (!VehicleBuildChassis(*record)) return BulletVehicleError(kVehicleExchangeFailed, record->element);
  return true;
}

// Stops at the first vehicle that fails, leaving the ones after it unprepared.
bool BulletPrepareVehicles(BulletSimulation& simulation) {
  for (auto& record : Extras(simulation).vehicles)
    if (const int code = VehiclePrepare(*record); code != 0) return BulletVehicleError(code, record->element);
  return true;
}

void BulletDriveVehicles(BulletSimulation& simulation, std::int32_t frame) {
  for (auto& record : Extras(simulation).vehicles) VehicleApplyControls(*record, frame);
}

bool BulletAddVehicles(BulletSimulation& simulation) {
  SimulationExtras& extras = Extras(simulation);
  // Having nothing to add, or no world or session to add to, counts as success.
  if (extras.vehicles.empty() || !simulation.world || !simulation.session) return true;
  return VehiclesAddToWorld(*simulation.world, *simulation.session, simulation.links, extras.vehicles);
}

void BulletRecordVehicleUndo(BulletSimulation& simulation) {
  for (auto& record : Extras(simulation).vehicles) VehicleRecordSteeringUndo(*record);
}

void BulletFreeExtras(BulletSimulation& simulation) {
  // Read directly, because the accessor would create a record just to free it. The pointer is
  // nulled at the end, so a second call does nothing.
  SimulationExtras* extras = simulation.extras;
  if (!extras) return;
  ForceFieldsTearDown(extras->forces);
  // Each vehicle leaves the world it was added to while that world exists.
  extras->vehicles.clear();
  delete extras;
  simulation.extras = nullptr;
}
