#include "animator/program/force_reference_pick.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/collision_shapes.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/rigging/commands/force_dialog.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/shell/tool_modes.h"

float ForceReferenceArea(const RigidBodyMesh& record, const float scale[3]) {
  const auto& v = record.mesh.vertices;
  const auto n = std::int32_t(v.size());
  double sums[3] = {0, 0, 0};
  for (const MeshFacet& f : record.mesh.facets) {
    if (f.count < 3) continue;
    bool inside = true;
    for (int i = 0; i < std::min(f.count, 4); ++i) inside = inside && f.v[i] >= 0 && f.v[i] < n;
    if (!inside) continue;
    const MeshVertex& a = v[std::size_t(f.v[0])];
    // A quad as two triangles of the fan.
    for (int k = 1; k + 1 < std::min(f.count, 4); ++k) {
      const MeshVertex& b = v[std::size_t(f.v[k])];
      const MeshVertex& c = v[std::size_t(f.v[k + 1])];
      const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
      // Half the cross product's component is the facet's area times that
      // component of its unit normal.
      sums[0] += 0.5 * std::fabs(e1[1] * e2[2] - e1[2] * e2[1]);
      sums[1] += 0.5 * std::fabs(e1[2] * e2[0] - e1[0] * e2[2]);
      sums[2] += 0.5 * std::fabs(e1[0] * e2[1] - e1[1] * e2[0]);
    }
  }
  double largest = 0;
  for (int i = 0; i < 3; ++i) largest = std::max(largest, sums[i] * double(scale[i]));
  // Front and back facets both project onto the silhouette.
  return float(largest * 0.5);
}

bool ForceReferencePick(Element* element) {
  if (!element || element->kind != kKindGroup) return false;
  const RigidBodyProperties* properties = RigidBodyPropertiesOf(element);
  if (!properties || properties->kind != kRigidBodyDynamic || !RigidBodyHasGeometry(element)) return false;
  RigidBodyMesh record;
  RigidBodyMeshRecordInit(record, element);
  RigidBodyMeshPrepare(record);
  SimBody body;
  SimBodyInit(body, element);
  const float area = ForceReferenceArea(record, body.scale);
  // The hulls are made for a simulation to own: with none here, the pick
  // deletes them with its part list.
  struct OwnedHulls {
    RigidBodyShapeList list;
    ~OwnedHulls() {
      for (auto& part : list.parts) delete part->shape;
      RigidBodyShapeListDeleteParts(list);
    }
  } hulls;
  RigidBodyShapeListInit(hulls.list, 0);
  body.parts = &hulls.list;
  const double pivot[3] = {body.pivot[0], body.pivot[1], body.pivot[2]};
  RigidBodyBuildParts(record, true, pivot, hulls.list);
  SimBodyComputeMass(body, false);
  body.parts = nullptr;
  App_CancelToolMode(true);
  ForceDialogReferencePicked(body.mass, area);
  return true;
}
