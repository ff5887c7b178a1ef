/*
 * Reads an object's matrix and link record from the host and sends back a link record with a moved
 * pivot. The pivot functions build on the two readers, whose refusals become an identity matrix or
 * a null link.
 */
#include "plugins/vehicle/source/vehicle_scene.h"

#include <cmath>
#include <cstring>

#include "plugins/kit/matrix_utils.h"
#include "plugins/kit/plugin_shell.h"

void ObjectTransform(PlugInObjectId object, double* matrix) {
  HostObjectMatrixBlock block{};
  block.object = object;
  if (CallHost(kHost_TOBJ, sizeof block, &block)) {
    std::memcpy(matrix, block.matrix, sizeof block.matrix);
  } else {
    SetIdentity(matrix);
    PlugInShell_ClearErrors();
  }
}

const PlugInLinkRecord* ObjectLink(PlugInObjectId object) {
  HostRecordBlock block{};
  block.object = object;
  if (!CallHost(kHost_GLNK, sizeof block, &block)) {
    PlugInShell_ClearErrors();
    return nullptr;
  }
  return static_cast<const PlugInLinkRecord*>(block.record);
}

void ObjectPivotPosition(PlugInObjectId object, double out[3]) {
  double m[16];
  ObjectTransform(object, m);
  out[0] = out[1] = out[2] = 0;
  // Without a link the point stays at zero, so the result is the transform's own translation.
  if (const PlugInLinkRecord* link = ObjectLink(object)) std::memcpy(out, link->linkOffset, sizeof link->linkOffset);
  TransformPoint(out, m);
}

bool SetObjectPivot(PlugInObjectId object, const float p[3], const double* m) {
  const PlugInLinkRecord* link = ObjectLink(object);
  if (!link) return false;
  double q[3] = {p[0], p[1], p[2]};
  TransformPoint(q, m);
  // A distance that is not a number would pass the closeness test below and be sent, so such
  // points end here.
  if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2])) return false;
  const double dx = q[0] - link->linkOffset[0], dy = q[1] - link->linkOffset[1], dz = q[2] - link->linkOffset[2];
  if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 1e-5) return false;
  // The host's record is read-only here; a full copy keeps its other fields unchanged when it goes
  // back.
  PlugInLinkRecord changed;
  std::memcpy(&changed, link, sizeof changed);
  std::memcpy(changed.linkOffset, q, sizeof q);
  HostSetLinkBlock block{};
  block.object = object;
  block.record = &changed;
  block.one = 1;
  if (CallHost(kHost_SLNK, sizeof block, &block)) return true;
  PlugInShell_ClearErrors();
  return false;
}
