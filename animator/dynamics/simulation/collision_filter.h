#pragma once
// The simulation's broadphase filter: a pair collides unless one body owns
// the other as a force-field ghost, or the two are related through a joint,
// a rigid attachment or a collision exclusion set.  Also the sleep-until-
// touched switch and the contact callback that wakes such bodies.
#include <list>
#include <map>
#include <memory>
#include <set>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

struct Element;
struct SelectionSet;
struct SimBody;
class btCollisionObjectWrapper;
class btManifoldPoint;

class CCollisionFilter : public btOverlapFilterCallback {
 public:
  CCollisionFilter() = default;
  ~CCollisionFilter() override = default;
  CCollisionFilter(const CCollisionFilter&) = delete;
  CCollisionFilter& operator=(const CCollisionFilter&) = delete;

  // Every body of the run, entered before any is registered.
  std::map<Element*, SimBody*> bodiesByElement;

  // The body's exclusion set and its parent relation (attached when its
  // joint locks all six axes, jointed when it names the parent marker).
  void RegisterBody(SimBody& body);
  // One set per selection set, shared by every body naming it; a set no
  // longer in the project's list excludes nothing.
  void ExclusionSet(SimBody& body, SelectionSet* set);
  void AttachChild(SimBody& parent, SimBody& child);
  void JointChild(SimBody& parent, SimBody& child);
  // Only needed while bodies are registered.
  void ForgetRegistration();

  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

 private:
  std::list<std::unique_ptr<std::set<SimBody*>>> owned_;
  std::map<SelectionSet*, const std::set<SimBody*>*> exclusionCache_;
};

// True when the element's joint type locks all six axes.
bool JointIsRigid(const Element* element);

// Bullet's contact-added callback: a touch on a body asleep until touched
// wakes it and everything attached to it.
bool BulletContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int part0, int index0,
                        const btCollisionObjectWrapper* object1, int part1, int index1);
void SleepUntilTouched(SimBody& body);
void WakeOnTouch(SimBody& body);
