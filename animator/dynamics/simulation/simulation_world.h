#pragma once
// The Bullet objects of one run: configuration, dispatcher, broadphase,
// solver and world, the shapes the bodies use, the joints, and the contact
// callback, which is given back as it was when the world goes.
#include <functional>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btVector3.h>

#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/simulation/collision_filter.h"
#include "animator/dynamics/simulation/simulation_joints.h"

struct BulletSessionRecord;
struct SimBody;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;

class SimulationWorld {
 public:
  explicit SimulationWorld(const btVector3& gravity);
  // Constraints, then collision objects last first with their motion
  // states, then the owned shapes, then the Bullet objects.
  ~SimulationWorld();
  SimulationWorld(const SimulationWorld&) = delete;
  SimulationWorld& operator=(const SimulationWorld&) = delete;

  btDiscreteDynamicsWorld& World() { return *world_; }
  CCollisionFilter& Filter() { return filter_; }
  SimulationJoints& Joints() { return joints_; }
  // Deleted with the world, each once.
  void OwnShape(btCollisionShape* shape);

  // The body's rigid body at its element's pose with the mass (negative:
  // kinematic, massless), its properties and the session's sleeping; a
  // dynamic body gets a write-back link unless its element has one.
  void AddRigidBody(float mass, SimBody& body, const BulletSessionRecord& session, BodyLinks& links);

  // One frame: stepsPerFrame calls of timeStep in subSteps fixed steps (0:
  // one variable step).  Bullet clears applied forces after every call, so
  // the frame's forces are applied before each.
  void StepFrame(int stepsPerFrame, int subSteps, double timeStep, const std::function<void()>& applyForces);

  // True when the closest object on the line through the point along the
  // direction, from well outside the world, is the object.
  bool OcclusionTest(const float point[3], const float direction[3], const btCollisionObject* object) const;

 private:
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  CCollisionFilter filter_;
  SimulationJoints joints_;
  std::vector<btCollisionShape*> shapes_;
  ContactAddedCallback previousCallback_;
};

// The scene time of the frame (counted from 0): frame x time step x steps
// per frame, whatever the sub-steps.
float SimulationTimeOfFrame(int frame, double timeStep, int stepsPerFrame);
