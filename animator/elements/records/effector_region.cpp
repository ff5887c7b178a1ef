/*
 * Derives an effector's box and matrices from its kind data and its length channel.
 * EffectorSetRegionFromBox stores the box that EffectorGetRegion later hands back for region
 * effectors, so it has to run again after the corner or size changes. Bones store no box here:
 * their region and tip are worked out on each call through EffectorRegionMatrix, which takes its
 * scale from EffectorLength.
 */
#include "animator/elements/records/effector_region.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "base/math/matrix.h"

namespace {

bool IsEffector(const Element* e) { return e && Atlas::ObjectNodeKind(e) == kKindEffector; }
bool IsBone(const Element* e) { return IsEffector(e) && e->kindData.subtype == kEffectorSubtypeBone; }

}  // namespace

void EffectorSetRegionFromBox(Element* effector) {
  if (!IsEffector(effector)) return;
  KindDisplayData& d = effector->kindData;
  // The size is relative to the corner: corner (1, 2, 3) with size (4, 5, 6) gives a box from (1,
  // 2, 3) to (5, 7, 9).
  RegionSetBox(&d.boxRegion, d.boxCorner[0], d.boxCorner[1], d.boxCorner[2], d.boxCorner[0] + d.boxSize[0],
               d.boxCorner[1] + d.boxSize[1], d.boxCorner[2] + d.boxSize[2]);
}

double EffectorLength(const Element* effector) {
  double v = 0;
  if (!IsEffector(effector) || !effector->channels) return v;
  // Without the channel v stays 0, and a bone's region then shrinks to a point.
  if (Channel* c = Channel_FindById(effector->channels, 2010)) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

double EffectorRegionMatrix(const Element* effector, Atlas::Matrix4* out) {
  Element_GetOrientationMatrix(effector, out);
  const double length = EffectorLength(effector);
  Atlas::MatrixScale(*out, length, length, length);
  return length;
}

void EffectorGetRegion(const Element* effector, RegionBox* out) {
  if (!IsEffector(effector)) {
    RegionInit(out, 1);
    return;
  }
  switch (effector->kindData.subtype) {
    case kEffectorSubtypeCross:
    case kEffectorSubtypeJoint: RegionSetUnitBox(out, 1); return;
    case kEffectorSubtypeBone: {
      RegionSetUnitBox(out, 1);
      Atlas::Matrix4 m;
      EffectorRegionMatrix(effector, &m);
      RegionTransform(out, m);
      return;
    }
    default:
      // Regions, and any subtype not known here, as regions.
      *out = effector->kindData.boxRegion;
      // A record made without its box (a reader's) shows the unit box.
      if (out->kind < 0) RegionSetUnitBox(out, 1);
      return;
  }
}

void EffectorBoneWorldMatrix(const Element* effector, Atlas::Matrix4* out) {
  // Set before the test, so a caller gets a usable matrix for other subtypes too.
  Atlas::MatrixSetIdentity(*out);
  if (!IsBone(effector)) return;
  Atlas::Matrix4 offset, world;
  Element_GetOrientationMatrix(effector, &offset);
  Element_GetWorldMatrix(effector, &world);
  // The bone length is left out here, unlike in EffectorRegionMatrix.
  Atlas::MatrixMultiply(offset, world, *out);
}

void EffectorBoneTip(const Element* effector, double point[3]) {
  if (!IsBone(effector)) return;
  Atlas::Matrix4 m;
  EffectorRegionMatrix(effector, &m);
  // With no offset rotation and a length of 4, (0, 0, 1) becomes (0, 0, 4).
  double x = 0, y = 0, z = 1;
  Atlas::TransformPointInPlace(x, y, z, m);
  point[0] = x, point[1] = y, point[2] = z;
}
