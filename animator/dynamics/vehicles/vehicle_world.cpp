#include "animator/dynamics/vehicles/vehicle_world.h"

#include <btBulletDynamicsCommon.h>

#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/simulation/simulation_world.h"

bool VehicleAddToWorld(SimulationWorld& simulation, const BulletSessionRecord& session, BodyLinks& links,
                       SimVehicle& record) {
  if (!record.chassis || !record.chassis->shape) return false;
  for (auto& shape : record.chassisShapes) simulation.OwnShape(shape.release());
  record.chassisShapes.clear();
  SimBody& chassis = *record.chassis;
  simulation.AddRigidBody(float(chassis.mass * session.massScale), chassis, session, links);
  btRigidBody* body = chassis.body;
  body->setActivationState(DISABLE_DEACTIVATION);
  btDiscreteDynamicsWorld& world = simulation.World();
  record.world = &world;
  record.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
  record.vehicle = std::make_unique<btRaycastVehicle>(record.tuning, body, record.raycaster.get());
  world.addVehicle(record.vehicle.get());
  record.vehicle->setCoordinateSystem(record.rightIndex, record.upIndex, record.forwardIndex);
  const btVector3 axle = record.rightIndex != 0 ? btVector3(0, 0, 1) : btVector3(-1, 0, 0);
  for (std::size_t i = 0; i < record.wheels.size(); ++i) {
    const SimVehicleWheel& w = record.wheels[i];
    record.vehicle->addWheel(VehicleWheelConnectionPoint(record, i), btVector3(0, -1, 0), axle, 0, w.radius,
                             record.tuning, true);
    links[w.element].InitWheel(record.vehicle.get(), std::int32_t(i), w.element);
  }
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(),
                                                                       world.getDispatcher());
  record.vehicle->resetSuspension();
  for (int i = 0; i < record.vehicle->getNumWheels(); ++i) record.vehicle->updateWheelTransform(i, true);
  return true;
}

bool VehiclesAddToWorld(SimulationWorld& simulation, const BulletSessionRecord& session, BodyLinks& links,
                        std::vector<std::unique_ptr<SimVehicle>>& vehicles) {
  for (auto& v : vehicles)
    if (!VehicleAddToWorld(simulation, session, links, *v)) return false;
  return true;
}
