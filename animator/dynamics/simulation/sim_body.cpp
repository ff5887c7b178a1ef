/*
 * Turns a scene element into the data of a Bullet body: scale, pivot, collision shape, mass, and
 * the ghosts that follow it. SimBodyInit comes first, and the parts must be assigned before a
 * shape is chosen, since the compound test, the mass and the ghost shapes read them.
 * RigidBodyBuildCompound or RigidBodyUseSinglePart then sets the shape, whose scaling
 * SimBodyComputeMass prefers to the body's own. Scene positions become simulation positions by
 * negating z.
 */
#include "animator/dynamics/simulation/sim_body.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btMotionState.h>

#include <algorithm>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "base/math/matrix.h"
#include "base/fw_string.h"
#include "base/object_list.h"

namespace {

constexpr float kCentredWithin = 0.00001f;
// Bullet takes a mass of zero as immovable, so a dynamic body with a vanishing volume still gets
// this much.
constexpr float kLeastMass = 0.00001f;

// The pivot is stored in scene space and part centres in simulation space, so the two can be
// compared only after this: (1, 2, 3) becomes (1, 2, -3).
btVector3 PivotInSimulation(const SimBody& b) { return btVector3(b.pivot[0], b.pivot[1], -b.pivot[2]); }

bool IsEffector(const SimBody& b) { return b.element && Atlas::ObjectNodeKind(b.element) == kKindEffector; }

std::int32_t KindOf(const SimBody& b) { return b.properties ? b.properties->kind : kRigidBodyStatic; }

// The kind test must stay first: a kinematic answer implies that the properties exist, which the
// second operand dereferences.
bool RebuildsShape(const SimBody& b) { return KindOf(b) == kRigidBodyKinematic && b.properties->rebuildShape; }

}  // namespace

// Starts from a fresh record, so parts, shape and relations set earlier are dropped without being
// released. The vertex and polygon pointers are borrowed from the scene and stay null for anything
// but a group.
SimBody& SimBodyInit(SimBody& body, Element* element) {
  body = SimBody{};
  body.element = element;
  body.properties = RigidBodyPropertiesOf(element);
  FWDynamicString name;
  Element_GetName(element, name);
  body.name = name.Data();
  float scale[4];
  ElementBodyScale(element, scale);
  std::copy(scale, scale + 3, body.scale);
  if (Atlas::ObjectNodeKind(element) == kKindGroup) {
    body.vertices = RigidBodyVertices(element);
    const GroupElement* g = Group_Record(element);
    body.polygons = g && g->mesh ? g->mesh->faceSet.get() : nullptr;
  }
  if (!Element_HasSkin(element)) {
    HierarchyLink base;
    Element_GetBaseFrame(element, &base);
    double offset[3];
    LinkGetLinkOffset(&base, offset);
    for (int i = 0; i < 3; ++i) body.pivot[i] = float(offset[i]);
  }
  return body;
}

// Decided by the Bullet shape of the first part, so an effector counts as plain until its capsule
// part has been assigned.
bool RigidBodyIsCapsuleEffector(const SimBody& body) {
  return IsEffector(body) && body.parts && !body.parts->parts.empty() &&
         dynamic_cast<const btCapsuleShape*>(body.parts->parts[0]->shape) != nullptr;
}

bool RigidBodyIsPlainEffector(const SimBody& body) { return IsEffector(body) && !RigidBodyIsCapsuleEffector(body); }

// Bullet turns a body about its shape's origin, which has to be the pivot. A lone part therefore
// serves directly only when its centre lies there: with scene pivot (0, 0, 3), centre (0, 0, -3)
// needs no compound and centre (1, 0, -3) does.
bool RigidBodyNeedsCompound(const SimBody& body) {
  if (RigidBodyIsCapsuleEffector(body)) return true;
  if (KindOf(body) != kRigidBodyDynamic || !body.parts || body.parts->parts.empty()) return false;
  if (body.parts->parts.size() > 1) return true;
  const float* c = body.parts->parts[0]->centre;
  return (btVector3(c[0], c[1], c[2]) - PivotInSimulation(body)).length() > kCentredWithin;
}

// A plain effector leaves before the reset and keeps the mass it had. Otherwise part volumes 2 and
// 3, scale (2, 1, 1) and density 0.5 give 5 x 2 x 0.5 = 5. Forcing skips the static and kinematic
// answers, so such a body gets a real mass.
void SimBodyComputeMass(SimBody& body, bool force) {
  if (RigidBodyIsPlainEffector(body)) return;
  body.mass = 0;
  if (!force) {
    if (KindOf(body) == kRigidBodyStatic) return;
    if (KindOf(body) == kRigidBodyKinematic) {
      body.mass = -1;
      return;
    }
  }
  // The parts' own volumes are unscaled; the body's scale enters once, as
  // the compound's scaling scales its children too.
  float volume = 0;
  if (body.parts)
    for (const auto& part : body.parts->parts) volume += part->volume;
  btVector3 s(body.scale[0], body.scale[1], body.scale[2]);
  if (body.shape) s = body.shape->getLocalScaling();
  const float density = body.properties ? float(body.properties->density) : 1.0f;
  body.mass = std::max(volume * s.x() * s.y() * s.z() * density, kLeastMass);
}

// Bullet's compound does not hand its margin down, so the children are set one by one, and only
// one level deep.
void RigidBodySetMarginDeep(btCollisionShape* shape, float margin) {
  if (!shape) return;
  shape->setMargin(margin);
  if (auto* compound = dynamic_cast<btCompoundShape*>(shape))
    for (int i = 0; i < compound->getNumChildShapes(); ++i) compound->getChildShape(i)->setMargin(margin);
}

// The compound's origin is the pivot, and a child sits at its part's centre relative to it: centre
// (3, 0, 0) with pivot (1, 0, 0) puts the child at (2, 0, 0).
void RigidBodyBuildCompound(SimBody& body) {
  auto* compound = new btCompoundShape(false);
  body.shape = compound;
  const btVector3 c = PivotInSimulation(body);
  if (body.parts) {
    const double pivot[3] = {body.pivot[0], body.pivot[1], body.pivot[2]};
    for (auto& part : body.parts->parts) {
      btTransform t;
      if (CapsulePartTransform(pivot, part->shape, t)) {
        // A capsule's place comes from its transform, so the part's centre is worked out backwards
        // and stored for later readers.
        const btVector3 centre = t.getOrigin() + c;
        for (int i = 0; i < 3; ++i) part->centre[i] = centre[i];
      } else {
        t.setIdentity();
        t.setOrigin(btVector3(part->centre[0], part->centre[1], part->centre[2]) - c);
      }
      if (part->shape) compound->addChildShape(t, part->shape);
    }
  }
  // The children have to be in before this, since Bullet rescales the shapes and offsets of those
  // present at the call.
  compound->setLocalScaling(btVector3(body.scale[0], body.scale[1], body.scale[2]));
  RigidBodySetMarginDeep(compound, body.properties ? float(body.properties->margin) : 0.02f);
}

// The body borrows the part's own shape. Only a dynamic body's shape gets its margin and scale
// here; a geometry part receives both in BuildShape.
bool RigidBodyUseSinglePart(SimBody& body) {
  if (!body.parts || body.parts->parts.empty() || !body.parts->parts[0]->shape) return false;
  body.shape = body.parts->parts[0]->shape;
  if (KindOf(body) == kRigidBodyDynamic) {
    body.shape->setMargin(body.properties ? float(body.properties->margin) : 0.02f);
    body.shape->setLocalScaling(btVector3(body.scale[0], body.scale[1], body.scale[2]));
  }
  return true;
}

bool RigidBodySameGeometry(const SimBody& a, const SimBody& b) {
  if (!RigidBodyHasGeometry(a.element) || !RigidBodyHasGeometry(b.element)) return false;
  if (CompareVec3(a.scale, b.scale) != 0) return false;
  // Dynamic bodies need hulls, while static and kinematic ones can use the same triangle mesh, so
  // the exact kind need not agree.
  if ((KindOf(a) == kRigidBodyDynamic) != (KindOf(b) == kRigidBodyDynamic)) return false;
  // A mesh that follows its element's deformation is refitted only while
  // unshared: such a body keeps its own.
  if (RebuildsShape(a) || RebuildsShape(b)) return false;
  return VertexListsMatch(a.vertices, b.vertices) && PolygonSetsMatch(a.polygons, b.polygons);
}

void RigidBodyMergeGeometry(SimBody& body, SimBody& other) {
  if (!body.parts || !other.parts || body.parts->parts.empty() || other.parts->parts.empty()) return;
  auto* mine = dynamic_cast<CShapePartGeom*>(body.parts->parts[0].get());
  auto* theirs = dynamic_cast<CShapePartGeom*>(other.parts->parts[0].get());
  if (!mine || !theirs) return;
  Atlas::Matrix4 inverse, m;
  if (!Atlas::MatrixInvert(ElementBodyFrame(body.element), inverse)) return;
  // Points are row vectors, so they pass through the other's frame into the scene, then through
  // this body's inverse. With pure translations (5, 0, 0) for the other and (2, 0, 0) for this
  // body, the triangles move by (3, 0, 0).
  Atlas::MatrixMultiply(ElementBodyFrame(other.element), inverse, m);
  double flat[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) flat[4 * r + c] = m.m[r][c];
  mine->Append(*theirs, flat);
  RigidBodyShapeListDeleteParts(*other.parts);
}

int CompareFloats(float a, float b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareVec3(const float a[3], const float b[3]) {
  for (int i = 0; i < 3; ++i)
    if (const int c = CompareFloats(a[i], b[i])) return c;
  return 0;
}

// Bodies that agree in scale, pivot and margin are equivalent, neither being less, as a sort
// requires. Missing properties count as margin 0.
bool RigidBodyShapeLess(const SimBody& a, const SimBody& b) {
  if (const int c = CompareVec3(a.scale, b.scale)) return c < 0;
  if (const int c = CompareVec3(a.pivot, b.pivot)) return c < 0;
  const float ma = a.properties ? float(a.properties->margin) : 0, mb = b.properties ? float(b.properties->margin) : 0;
  return CompareFloats(ma, mb) < 0;
}

bool RigidBodyHasAttached(const SimBody& body, const SimBody* other) {
  if (!body.attachedChildren) return false;
  for (SimBody* child : *body.attachedChildren)
    if (child == other || RigidBodyHasAttached(*child, other)) return true;
  return false;
}

// Answers from this body's side only: attached descendants count but attached ancestors do not, so
// a symmetric answer needs the question asked both ways round.
bool RigidBodyIgnoresCollision(const SimBody& body, const SimBody* other) {
  // Without a joint the parent is null and would match a null other, hence the false for null.
  if (other == body.jointedParent) return other != nullptr;
  auto* key = const_cast<SimBody*>(other);
  if ((body.exclusion && body.exclusion->count(key)) || (body.jointedChildren && body.jointedChildren->count(key)))
    return true;
  return RigidBodyHasAttached(body, other);
}

// Climbs only through parents that list the body as attached; a parent related by hierarchy or
// joint alone ends the climb.
SimBody* RigidBodyAttachedRoot(SimBody* body) {
  while (body && body->parentBody && body->parentBody->attachedChildren &&
                  body->parentBody->attachedChildren->count(body)) body = body->parentBody;
  return body;
}

void RigidBodyForEachAttached(SimBody* body, const std::function<void(SimBody*)>& op) {
  if (!body) return;
  op(body);
  if (!body->attachedChildren) return;
  for (SimBody* child : *body->attachedChildren) RigidBodyForEachAttached(child, op);
}

bool RigidBodyRefitMesh(RigidBodyMesh& record, SimBody& body) {
  // A shared mesh is other bodies' shape too: only a body's own follows it.
  if (!body.parts || body.parts->users > 1 || body.parts->parts.empty()) return false;
  auto* part = dynamic_cast<CShapePartGeom*>(body.parts->parts[0].get());
  auto* mesh = dynamic_cast<btBvhTriangleMeshShape*>(body.shape);
  if (!part || !mesh || mesh != part->shape) return false;
  RigidBodyMeshPrepare(record);
  std::vector<Float3> vertices;
  std::vector<std::int32_t> indices;
  // The vertices are in simulation space, so subtracting the pivot leaves its z positive: scene
  // pivot (1, 2, 3) gives (-1, -2, 3).
  const float offset[3] = {-body.pivot[0], -body.pivot[1], body.pivot[2]};
  RigidBodyMeshAppendTo(record, vertices, indices, offset);
  // Deformation can change how many vertices weld or triangles degenerate. A mismatch leaves the
  // part untouched, though the record already holds the new reading.
  if (vertices.size() != part->vertices.size() || indices.size() != part->indices.size()) return false;
  // In place: Bullet holds the arrays' addresses.
  std::copy(vertices.begin(), vertices.end(), part->vertices.begin());
  std::copy(indices.begin(), indices.end(), part->indices.begin());
  btVector3 low(1e18f, 1e18f, 1e18f), high(-1e18f, -1e18f, -1e18f);
  // Bullet applies the mesh's scaling to the triangles when it refits, so the bounds handed to it
  // must be scaled likewise.
  const btVector3 s = mesh->getLocalScaling();
  for (const Float3& v : vertices) {
    const btVector3 p = btVector3(v.x, v.y, v.z) * s;
    low.setMin(p);
    high.setMax(p);
  }
  mesh->refitTree(low, high);
  return true;
}

// Copies the unscaled points because the scaling is set afterwards; scaled points would be scaled
// twice. The margin is not carried over, and the caller owns the result.
btConvexHullShape* RigidBodyCopyHull(const btConvexHullShape* hull) {
  auto* copy = new btConvexHullShape(&hull->getUnscaledPoints()[0][0], hull->getNumPoints(), sizeof(btVector3));
  copy->setLocalScaling(hull->getLocalScaling());
  return copy;
}

// A ghost gets hulls of its own because RigidBodyUpdateGhosts changes the margins of ghost shapes,
// and a shared hull would pass that on to the body. Null means there was no usable geometry.
btCollisionShape* RigidBodyGhostShape(const SimBody& body) {
  if (KindOf(body) == kRigidBodyDynamic && body.shape) {
    if (auto* hull = dynamic_cast<const btConvexHullShape*>(body.shape)) return RigidBodyCopyHull(hull);
    if (dynamic_cast<const btCompoundShape*>(body.shape) && body.parts) {
      auto* compound = new btCompoundShape(false);
      const btVector3 c = PivotInSimulation(body);
      for (const auto& part : body.parts->parts) {
        auto* hull = dynamic_cast<const btConvexHullShape*>(part->shape);
        if (!hull) continue;
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(part->centre[0], part->centre[1], part->centre[2]) - c);
        compound->addChildShape(t, RigidBodyCopyHull(hull));
      }
      compound->setLocalScaling(body.shape->getLocalScaling());
      return compound;
    }
  }
  if (!body.parts || body.parts->parts.empty()) return nullptr;
  auto* geometry = dynamic_cast<CShapePartGeom*>(body.parts->parts[0].get());
  if (!geometry || !geometry->meshInterface) return nullptr;
  // The new shape reads the part's mesh interface without owning it, so the part must outlive the
  // ghost's shape.
  auto* mesh = new btBvhTriangleMeshShape(geometry->meshInterface.get(), true, true);
  mesh->setLocalScaling(btVector3(body.scale[0], body.scale[1], body.scale[2]));
  return mesh;
}

// The map finds a force's ghost and the set answers ownership. A second ghost for the same force
// replaces the first in the map, while the set keeps both.
void RigidBodyAddGhost(SimBody& body, Element* force, btCollisionObject* ghost) {
  body.ghosts.insert(ghost);
  body.ghostsByForce[force] = ghost;
}

btCollisionObject* RigidBodyGhostFor(const SimBody& body, Element* force) {
  auto found = body.ghostsByForce.find(force);
  return found == body.ghostsByForce.end() ? nullptr : found->second;
}

bool RigidBodyOwnsGhost(const SimBody& body, const btCollisionObject* object) {
  return body.ghosts.count(const_cast<btCollisionObject*>(object)) > 0;
}

void RigidBodyUpdateGhosts(SimBody& body) {
  if (!body.body) return;
  btTransform t = body.body->getWorldTransform();
  // The motion state's pose is preferred; the world transform stands in for a body without one.
  if (const btMotionState* state = body.body->getMotionState()) state->getWorldTransform(t);
  for (auto& [force, ghost] : body.ghostsByForce) {
    ghost->setWorldTransform(t);
    float s[4];
    ElementBodyScale(force, s);
    // The margin is half the force element's largest scale factor, read anew at each call: factors
    // (1, 4, 2) give 2.
    const float largest = std::max({s[0], s[1], s[2]});
    RigidBodySetMarginDeep(ghost->getCollisionShape(), largest > 0 ? 0.5f * largest : 0.0f);
  }
}
