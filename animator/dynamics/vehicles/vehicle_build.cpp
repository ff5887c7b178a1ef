// The rig bound to the vehicle element's children and the chassis body
// built from the rig's box or the chassis geometry.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <set>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/scene/hierarchy.h"
#include "base/math/matrix.h"

namespace {

// Matrices here act on row vectors, so the translation lies in row 3.
btVector3 Translation(const Atlas::Matrix4& m) {
  return btVector3(btScalar(m.m[3][0]), btScalar(m.m[3][1]), btScalar(m.m[3][2]));
}

// Convex hulls of the chassis and its descendants in the vehicle's frame.
bool ReadChassisGeometry(SimVehicle& record) {
  std::vector<Element*> kept;
  auto keep = [&](Element* e) {
    if (RigidBodyHasGeometry(e)) kept.push_back(e);
  };
  keep(record.chassisElement);
  ElementStack stack;
  for (Element* e = HierarchyWalkAll_Begin(record.chassisElement, stack); e; e = HierarchyWalkAll_Next(stack)) keep(e);
  // With no geometry at all the build fails; it does not fall back to the rig's box.
  if (kept.empty()) return false;
  Atlas::Matrix4 v;
  if (!Atlas::MatrixInvert(ElementBodyMatrix(record.element), v)) return false;
  try {
    for (Element* e : kept) {
      PollUserCancel();
      RigidBodyMesh mesh;
      RigidBodyMeshRecordInit(mesh, e);
      RigidBodyMeshPrepare(mesh);
      Atlas::Matrix4 m;
      // Element to world, then world to vehicle: with row vectors the matrix applied first stands
      // on the left.
      Atlas::MatrixMultiply(ElementBodyMatrix(e), v, m);
      for (MeshVertex& p : mesh.mesh.vertices) {
        // The mesh holds z mirrored for the simulation, so it is turned back before the scene
        // matrix is applied and mirrored again afterwards. With a shift of 5 along z, a stored -2
        // becomes 2, then 7, and is stored as -7.
        const double x = p.x, y = p.y, z = -p.z;
        double q[3];
        for (int c = 0; c < 3; ++c) q[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
        p.x = float(q[0]), p.y = float(q[1]), p.z = float(-q[2]);
      }
      const double noOffset[3] = {0, 0, 0};
      RigidBodyBuildParts(mesh, true, noOffset, *record.chassisParts, true);
    }
  } catch (...) {
    return false;  // cancelled, or the geometry could not be read
  }
  return true;
}

// Every shape the chassis uses, each once, kept by the record.
void KeepShapes(SimVehicle& record) {
  // The parts hold raw pointers, and the body's shape may be one of theirs, as it is for the plain
  // box. Without the set such a shape would get two owners and be deleted twice.
  std::set<btCollisionShape*> seen;
  auto keep = [&](btCollisionShape* s) {
    if (s && seen.insert(s).second) record.chassisShapes.emplace_back(s);
  };
  for (auto& part : record.chassisParts->parts) keep(part->shape);
  keep(record.chassis->shape);
}

}  // namespace

SimVehicle::~SimVehicle() {
  // The world keeps a plain pointer to the vehicle, so it must let go before the members are
  // destroyed. The world must therefore still exist whenever `world` is set.
  if (world && vehicle) world->removeVehicle(vehicle.get());
}

bool VehicleMatchWheels(SimVehicle& record, std::vector<Element*> children,
                        const std::function<bool(const Element*)>& eligible) {
  auto ok = [&](const Element* e) { return !eligible || eligible(e); };
  const std::int32_t index = record.body.chassisIndex;
  // One child is the chassis and each other child pairs with a rig wheel. The index is checked for
  // range before it is used to fetch the child.
  if (children.size() != record.rigWheels.size() + 1 || index < 0 || std::size_t(index) >= children.size() ||
      !ok(children[std::size_t(index)]))
    return false;
  record.chassisElement = children[std::size_t(index)];
  // Closes the gap so that children and rig wheels line up: with 5 children and chassis index 2,
  // children 0, 1, 3 and 4 meet rig wheels 0 to 3.
  children.erase(children.begin() + index);
  // The chassis turns about the vehicle's own pivot.
  if ((Translation(ElementBodyFrame(record.element)) - Translation(ElementBodyFrame(record.chassisElement))).length() >
      0.0001f)
    return false;
  record.wheels.clear();
  for (std::size_t i = 0; i < children.size(); ++i) {
    // A skipped child still uses up its rig wheel, so later wheels keep their own data, but
    // indices into `wheels` may then differ from those into `rigWheels`.
    if (!ok(children[i])) continue;
    if (record.rigWheels[i].axle == -1) return false;
    SimVehicleWheel& w = record.wheels.emplace_back();
    SimVehicleWheelInit(w, children[i]);
    SimVehicleWheelSetRig(w, record.rigWheels[i]);
  }
  return true;
}

bool VehicleBuildChassis(SimVehicle& record) {
  record.chassis = std::make_unique<SimBody>();
  SimBodyInit(*record.chassis, record.element);
  SimBody& body = *record.chassis;
  // The body stands for the vehicle element, but its physical properties are those set on the
  // chassis child.
  body.properties = RigidBodyPropertiesOf(record.chassisElement);
  float h[3];
  for (int i = 0; i < 3; ++i) {
    record.chassisBox[i] = record.body.box[i];
    record.chassisBox[i + 3] = record.body.box[i + 3];
    // Half extents, as Bullet's box wants them: from -2 to 2 gives 2. A flat box with a zero
    // extent passes.
    h[i] = (record.body.box[i + 3] - record.body.box[i]) * 0.5f;
    // Inside out, the box would have a negative volume and so a negative mass.
    if (h[i] < 0) return false;
  }
  record.chassisParts = std::make_unique<RigidBodyShapeList>();
  RigidBodyShapeListInit(*record.chassisParts, 0);
  // Only borrowed by the body; the record owns the list and must keep it as long as the body uses
  // it.
  body.parts = record.chassisParts.get();
  if (record.parameters.chassisMode == 2) {
    if (!ReadChassisGeometry(record)) return false;
    // Geometry that was read but yielded no parts falls through to the box below.
    if (!record.chassisParts->parts.empty()) {
      RigidBodyBuildCompound(body);
      KeepShapes(record);
      SimBodyComputeMass(body, true);
      return true;
    }
  }
  auto part = std::make_unique<CShapePart>();
  // For half extents 2, 0.5 and 1 this is 4 * 1 * 2 = 8.
  part->volume = (2 * h[0]) * (2 * h[1]) * (2 * h[2]);
  part->shape = new btBoxShape(btVector3(h[0], h[1], h[2]));
  // Taken before the part is moved into the list, after which `part` is null.
  body.shape = part->shape;
  record.chassisParts->parts.push_back(std::move(part));
  for (float& s : body.scale) s = 1;
  KeepShapes(record);
  SimBodyComputeMass(body, true);
  return true;
}

btVector3 VehicleWheelConnectionPoint(const SimVehicle& record, std::size_t wheel) {
  Atlas::Matrix4 chassisInverse;
  Atlas::MatrixInvert(ElementBodyFrame(record.element), chassisInverse);
  const btVector3 p = Translation(ElementBodyFrame(record.wheels[wheel].element));
  double q[3];
  // The wheel's position goes from the world into the vehicle's frame, and z is then mirrored for
  // the simulation. With an unrotated vehicle at (10, 0, 0), a wheel at (11, 0, 2) connects at (1,
  // 0, -2).
  for (int c = 0; c < 3; ++c)
    q[c] = p.x() * chassisInverse.m[0][c] + p.y() * chassisInverse.m[1][c] + p.z() * chassisInverse.m[2][c] +
           chassisInverse.m[3][c];
  return btVector3(btScalar(q[0]), btScalar(q[1]), btScalar(-q[2]));
}
