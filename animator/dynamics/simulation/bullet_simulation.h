#pragma once
// One run of the current rigid-body session: the session's members read
// into bodies, the Bullet world built around them, one frame stepped and
// keyed each time the playback shows a frame, and everything torn down at
// the end.  At most one exists; the running simulation names it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "animator/dynamics/simulation/bullet_frames.h"
#include "base/fw_string.h"

struct BulletSessionRecord;
struct Element;
struct RigidBodyMesh;
struct RigidBodyShapeList;
struct SelectionSet;
struct SimBody;
struct SimulationExtras;
class SimulationWorld;
class TWWindowView;
class btCollisionObject;
class btCollisionShape;
class btDiscreteDynamicsWorld;

class BulletSimulation {
 public:
  BulletSimulation();
  // The view's title and controls given back, the Bullet objects, then the
  // tables; the running simulation becomes null.
  ~BulletSimulation();
  BulletSimulation(const BulletSimulation&) = delete;
  BulletSimulation& operator=(const BulletSimulation&) = delete;

  bool Run(TWWindowView* view);
  bool Prepare();
  // The 1-based frame the playback has just evaluated; true when it stepped
  // (the step of the end frame deletes the simulation).
  bool Step(std::int32_t frame);

  // Reading the members (bullet_read_objects.cpp).
  bool ReadObjects(SelectionSet* set);
  void AddObject(std::int32_t index);
  void BuildShapes();
  void MergeStaticBodies();
  void RemoveBody(SimBody* body);
  bool BuildWorld();
  void AddBodies();
  // The mass a body's rigid body is made with: a dynamic body's times the
  // session's factor, a kinematic body's -1 as it is.
  float WorldMass(const SimBody& body) const;
  // False for a dynamic body whose world mass is 0, below or no number.
  bool MassUsable(const SimBody& body) const;
  void ApplySleepUntilTouched();
  void ApplyForces(std::int32_t frame);
  void UpdateKinematicBodies();
  bool SaveUndo();
  void BakeRemainder();
  void Finish();
  void FreeTables();

  SelectionSet* selectionSet = nullptr;
  std::map<std::int32_t, std::unique_ptr<SimBody>> bodies;
  std::map<std::int32_t, std::vector<SimBody*>> groups;
  std::vector<Element*> objects;
  std::vector<std::unique_ptr<RigidBodyShapeList>> shapeLists;
  // The force fields' and vehicles' records; null without any.
  SimulationExtras* extras = nullptr;
  std::int32_t startFrame = 0, endFrame = 0, currentFrame = 0;
  double timeStep = 0;
  BodyLinks links;
  BulletSessionRecord* session = nullptr;
  TWWindowView* view = nullptr;
  bool playing = false;  // from the start of the playback
  FWStr<255> savedTitle;
  std::unique_ptr<SimulationWorld> world;
  // Every shape the bodies use, each once; deleted after the world.
  std::vector<btCollisionShape*> ownedShapes;
  // The run's bodies by object index, as the joints take them.
  std::map<std::int32_t, SimBody*> BodyTable() const;

 private:
  void OwnShape(btCollisionShape* shape, std::set<btCollisionShape*>& seen);
  bool SaveUndoSteps();
};

BulletSimulation* BulletRunningSimulation();

// Runs the current session in the playing view; false without a session or
// when the run failed.
bool BulletRunCommand(TWWindowView* view);
bool BulletStepFrame(std::int32_t frame);
bool BulletSessionRunning();
bool BulletSessionHasElement(const Element* element);
// The session's elements, filled while the members are read.
void BulletSessionElementsClear();
void BulletSessionElementsAdd(const Element* element);
btDiscreteDynamicsWorld* BulletSimulationWorld();
// The scene time of the running simulation's current frame, for the force
// fields; 0 without a run.
float BulletSimulationTime();
float BulletSimulationScale();
bool SimOcclusionTest(const float point[3], const float direction[3], const btCollisionObject* object);
// At the 1-based frame, or (frame < 1) at the project's current time.
void BulletEvaluateSceneAt(std::int32_t frame);

// The playback of a run: by default the view's interactive preview, whose
// every shown frame reaches BulletStepFrame through the frame hook.  Tests
// put a driver of the frame hook in its place (null gives the default back).
using BulletPlayback = std::function<void(TWWindowView* view, bool drawSessionOnly)>;
void BulletSetPlayback(BulletPlayback playback);

// -1 below low, 1 at or above high, 0 inside.
int RangeCompareFloat(float key, const float range[2]);
int RangeCompareInt(std::int32_t key, const std::int32_t range[2]);

// The element tests and fixes the member checks use.
bool BulletElementEligible(const Element* element);
bool ElementIsEffector(const Element* element);
bool EffectorCapsuleSize(const Element* element, double* height, double* radius);
bool ElementIsUnder(const Element* element, const Element* ancestor);
void BulletTransformChannelIds(const Element* element, std::vector<std::int32_t>& out);
// False when one of the element's transform channels cannot be keyed;
// `controlled` tells whether that channel (or, when all can, the last) is
// driven by a constraint, an IK handle or the skin.
bool BulletTransformChannelsFree(Element* element, bool& controlled);
void BulletFreeTransformChannels(Element* element, bool makeDynamic);
// Bits 1 and 2 of the link flag word keep an element from taking its
// parent's rotation or position: a vehicle part so hung cannot ride on it.
bool ElementLinkFlagsClear(const Element* element);
// Clears both bits (undoably) and re-evaluates the position channels the
// link drove, until nothing is pending.
void BulletClearLinkFlags(Element* element);
// Each element unlinked, cleared and linked again keeping its pose; the
// hierarchy change is announced once, after the last.
void BulletClearLinkFlagsAll(const std::vector<Element*>& elements);
bool BulletCapsuleFromEffector(SimBody& body);
void BulletAddMeshPart(RigidBodyMesh& record, SimBody& body);
void RigidBodyMeshSplitPieces(RigidBodyMesh& record, SimBody& body);
