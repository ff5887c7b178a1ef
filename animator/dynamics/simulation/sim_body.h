#pragma once
// One simulated element of a run: its scale and pivot at the start, its
// properties and shape parts, the collision shape made from them, its mass,
// its Bullet body, the relations the collision filter asks and the ghosts
// the force fields move.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "animator/dynamics/simulation/collision_shapes.h"

struct Element;
struct RigidBodyProperties;
class btCollisionObject;
class btCollisionShape;
class btConvexHullShape;
class btRigidBody;

struct SimBody {
  Element* element = nullptr;
  SimBody* parentBody = nullptr;  // the hierarchy parent's body, when simulated
  std::string name;
  const VertexList* vertices = nullptr;
  const PolygonSet* polygons = nullptr;
  float scale[3] = {1, 1, 1};
  float pivot[3] = {0, 0, 0};  // scene space
  float mass = 0;
  btCollisionShape* shape = nullptr;  // the simulation's
  btRigidBody* body = nullptr;
  RigidBodyShapeList* parts = nullptr;  // possibly shared
  RigidBodyProperties* properties = nullptr;
  bool jointed = false;
  // The relation sets are made on first use and owned by the collision
  // filter; one exclusion set serves every body naming its selection set.
  const std::set<SimBody*>* exclusion = nullptr;
  std::set<SimBody*>* attachedChildren = nullptr;
  SimBody* jointedParent = nullptr;
  std::set<SimBody*>* jointedChildren = nullptr;
  std::map<Element*, btCollisionObject*> ghostsByForce;
  std::set<btCollisionObject*> ghosts;
};

SimBody& SimBodyInit(SimBody& body, Element* element);
// Mass = density x the parts' unscaled volume x the scale's product, taken
// once; kinematic -1 and static 0 unless forced; at least 0.00001.
void SimBodyComputeMass(SimBody& body, bool force);

bool RigidBodyIsCapsuleEffector(const SimBody& body);
bool RigidBodyIsPlainEffector(const SimBody& body);
bool RigidBodyNeedsCompound(const SimBody& body);
void RigidBodyBuildCompound(SimBody& body);
// False for a body without parts: it cannot be simulated.
bool RigidBodyUseSinglePart(SimBody& body);
void RigidBodySetMarginDeep(btCollisionShape* shape, float margin);

// Both elements have geometry, equal scale factors, the same dynamics and
// matching vertex lists and polygon sets: one shape-part list serves both.
bool RigidBodySameGeometry(const SimBody& a, const SimBody& b);
// Moves the other single-part static body's triangles into this body's
// space and part; the other's parts go.
void RigidBodyMergeGeometry(SimBody& body, SimBody& other);

int CompareFloats(float a, float b);
int CompareVec3(const float a[3], const float b[3]);
bool RigidBodyShapeLess(const SimBody& a, const SimBody& b);

bool RigidBodyHasAttached(const SimBody& body, const SimBody* other);
bool RigidBodyIgnoresCollision(const SimBody& body, const SimBody* other);
SimBody* RigidBodyAttachedRoot(SimBody* body);
// The body, then every attached descendant once, depth first.
void RigidBodyForEachAttached(SimBody* body, const std::function<void(SimBody*)>& op);

// A kinematic body's mesh follows its element's deformed geometry: the
// vertices are overwritten in place and the tree refitted.  False, changing
// nothing, when the counts changed or the mesh is shared with other bodies.
bool RigidBodyRefitMesh(RigidBodyMesh& record, SimBody& body);

btConvexHullShape* RigidBodyCopyHull(const btConvexHullShape* hull);
btCollisionShape* RigidBodyGhostShape(const SimBody& body);
void RigidBodyAddGhost(SimBody& body, Element* force, btCollisionObject* ghost);
btCollisionObject* RigidBodyGhostFor(const SimBody& body, Element* force);
bool RigidBodyOwnsGhost(const SimBody& body, const btCollisionObject* object);
void RigidBodyUpdateGhosts(SimBody& body);
