#pragma once
// The run-wide state of the force pass: the world, the run's clock, scale
// and frame rate, the bodies by element with the dynamic ones' masses, the
// frame's transform cache and the body being processed.
#include <LinearMath/btTransform.h>

#include <functional>
#include <map>

struct Element;
struct SimBody;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;

struct ForceFieldContext {
  btDiscreteDynamicsWorld* world = nullptr;
  float framesPerSecond = 30;
  float clock = 0;  // the run's time, moving the noise
  float scale = 1;  // the session's scale
  // Whether an element takes part in the run; all do without one.
  std::function<bool(const Element*)> eligible;
  // Whether the object is the first thing met along the direction through
  // the point (SimulationWorld::OcclusionTest); every point is reached
  // without one.
  std::function<bool(const float point[3], const float direction[3], const btCollisionObject* object)> reaches;

  std::map<const Element*, SimBody*> bodies;
  std::map<const Element*, float> masses;
  std::map<const Element*, btTransform> transforms;

  // The body in progress: its rigid body, its linear velocity before any
  // force of the frame, and its position.
  SimBody* simBody = nullptr;
  btRigidBody* body = nullptr;
  btVector3 velocityCopy{0, 0, 0};
  btVector3 position{0, 0, 0};

  bool Eligible(const Element* element) const { return !eligible || eligible(element); }
  void SetCurrentBody(SimBody* body);
};

// The element's transform in simulation space this frame: a body's motion
// state, else the element's own, computed once per frame.
btTransform SimElementTransform(ForceFieldContext& context, const Element* element);

// The force's direction through the point reaches the body unshadowed.
bool ForceOcclusionTest(const ForceFieldContext& context, const btVector3& point, const btVector3& force,
                        const btCollisionObject* body);
