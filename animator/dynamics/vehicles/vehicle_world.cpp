#include "animator/dynamics/vehicles/vehicle_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/simulation/simulation_world.h"

namespace {

// Bullet's raycaster, blind to the chassis: a wheel's ray starts on or in
// the chassis body, which must not count as the ground under it.
class ChassisBlindRaycaster : public btDefaultVehicleRaycaster {
 public:
  ChassisBlindRaycaster(btDynamicsWorld* world, const btCollisionObject* chassis)
      : btDefaultVehicleRaycaster(world), world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& a, const btVector3& b, const btCollisionObject* skip)
          : ClosestRayResultCallback(a, b), skip(skip) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != skip && ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject* skip;
    } callback(from, to, chassis_);
    world_->rayTest(from, to, callback);
    if (!callback.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
    if (!body || !body->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  btDynamicsWorld* world_;
  const btCollisionObject* chassis_;
};

}  // namespace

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
  record.raycaster = std::make_unique<ChassisBlindRaycaster>(&world, body);
  record.vehicle = std::make_unique<btRaycastVehicle>(record.tuning, body, record.raycaster.get());
  world.addVehicle(record.vehicle.get());
  record.vehicle->setCoordinateSystem(record.rightIndex, record.upIndex, record.forwardIndex);
  const btVector3 axle = record.rightIndex != 0 ? btVector3(0, 0, 1) : btVector3(-1, 0, 0);
  for (std::size_t i = 0; i < record.wheels.size(); ++i) {
    const SimVehicleWheel& w = record.wheels[i];
    // The wheel's ray starts a radius above its centre and rests at the
    // centre: with no travel above the centre a loaded wheel's ray would
    // start below the ground it stands on and never find it again, and the
    // chassis would sink onto its own box with the brakes in the air.
    const btScalar rest = std::max(w.radius, 0.0f);
    record.vehicle->addWheel(VehicleWheelConnectionPoint(record, i) + btVector3(0, rest, 0), btVector3(0, -1, 0), axle,
                             rest, w.radius, record.tuning, true);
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
