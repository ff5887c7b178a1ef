/*
 * Converts points between an element's space and world space. ApplyLink holds the common chain: it
 * carries a matrix through the rest matrix, the inverse link matrix, the link offset and the
 * parent's placement. Element_WorldToLocalEx inverts that chain, and the pivot case of
 * Element_ReferencePoint runs it forwards. The other point types, and the pivot of cameras and
 * lights, go through the element's world matrix instead. Points are row vectors, so the order of
 * the calls is the order in which the steps act on a point.
 */
#include "animator/scene/world_placement.h"

#include "animator/scene/groups_services.h"
#include "animator/scene/constraint_drive_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

using namespace Atlas;

namespace {

constexpr double kRadiansPerDegree = 0.017453292;

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

// Both tests must hold: a listed kind whose element is not full is refused, and so is a full
// element of another kind.
bool IsFullKind(const Element* e) {
  switch (ObjectNodeKind(e)) {
    case kKindCamera: case kKindLight: case kKindGroup: case kKindEffector: case kKindSmoke:
    case kKindIKHandle: case kKindLightingStage: case kKindForce:
      return Element_IsFull(e);
    default:
      return false;
  }
}

// The parent's placement matrix, reduced by the hierarchy flags.
Matrix4 ParentPlacement(const Element* parent, uint32_t flags) {
  const Matrix4& m = parent->transform.m[1];
  const bool noRotation = Bit(flags, kLinkNoParentRotation);
  const bool noPosition = Bit(flags, kLinkNoParentPosition);
  Matrix4 out;
  // With both flags set nothing of the parent is taken over; the default-constructed matrix stands
  // for the identity here, as it does in Element_WorldToLocalEx without rotation.
  if (noRotation && noPosition) return out;
  if (noRotation) {
    MatrixSetTranslation(m, out);
  } else if (noPosition) {
    MatrixRotationPart(m, out);
  } else {
    out = m;
  }
  return out;
}

// Steps 2-5 of the world-to-local placement: rest matrix, inverse link
// matrix, link offset and parent placement, applied to m.
void ApplyLink(Element* e, Matrix4& m) {
  const uint32_t flags = Element_GetHierarchyFlags(e);
  if (Bit(flags, kLinkAnimatedFirst)) MatrixPostMultiply(m, e->link.restMatrix);
  Matrix4 inverse;
  HierarchyLinkMatrixInverse(&e->link, &inverse);
  MatrixPostMultiply(m, inverse);
  // Starts at zero because Link_ParentOffset writes nothing for an element that is not full and
  // the remaining link modes have no offset; the translation is then by nothing.
  double offset[3] = {0, 0, 0};
  switch (ObjectNodeLinkMode(e)) {
    case 1:
    case 3:
      Link_ParentOffset(e, offset);
      break;
    case 2:
      LinkGetPivotOffset(&e->link, offset);
      break;
    default:
      break;
  }
  MatrixTranslate(m, offset[0], offset[1], offset[2]);
  // The parent comes last, since matrix products do not commute and the offset is given in the
  // parent's link space. Without a parent the chain ends here, in world space.
  if (const Element* parent = Element_GetParent(e)) MatrixPostMultiply(m, ParentPlacement(parent, flags));
}

void Through(const Element* e, double p[3]) {
  Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  TransformPointInPlace(p[0], p[1], p[2], world);
}

// Without the groups service `out` keeps its value, so a caller that passes zeros gets the local
// origin.
void RegionCentre(const RegionBox& region, double out[3]) {
  if (GroupsServices* groups = Groups::Get()) groups->RegionGetCenter(region, out);
}

void Store(const double p[3], double* x, double* y, double* z) {
  if (x) *x = p[0];
  if (y) *y = p[1];
  if (z) *z = p[2];
}

}  // namespace

const Matrix4& MatrixTransformPoint3(const Matrix4& m, double& x, double& y, double& z) {
  TransformPointInPlace(x, y, z, m);
  return m;
}

void Link_ParentOffset(Element* element, double out[3]) {
  if (!Element_IsFull(element)) return;
  Element_PivotPosition(Element_GetHierarchyFlags(element), &element->link, Element_GetParent(element), nullptr, out);
}

void Element_WorldToLocal(Element* element, double x, double y, double z, double* outX, double* outY, double* outZ) {
  Element_WorldToLocalEx(element, x, y, z, outX, outY, outZ, false);
}

// Outputs are written only on success: an element of another kind or a chain that cannot be
// inverted leaves them as they were. Each output pointer may be null.
void Element_WorldToLocalEx(Element* element, double x, double y, double z, double* outX, double* outY,
                            double* outZ, bool withRotation) {
  if (!IsFullKind(element)) return;
  Matrix4 m;
  if (withRotation) {
    double angles[3] = {0, 0, 0};
    Element_GetRotation(element, nullptr, angles);
    Matrix4 r;
    MatrixRotateEuler(r, element->rotationOrder, angles[0] * kRadiansPerDegree, angles[1] * kRadiansPerDegree,
                      angles[2] * kRadiansPerDegree);
    // The transpose of a rotation is its inverse. As the whole product is inverted below, the
    // point is first taken out of the link chain and then turned by the element's rotation.
    MatrixTranspose(r, m);
  }
  ApplyLink(element, m);
  Matrix4 inverse;
  if (!MatrixInvert(m, inverse)) return;
  double p[3] = {x, y, z};
  TransformPointInPlace(p[0], p[1], p[2], inverse);
  Store(p, outX, outY, outZ);
}

void Element_ReferencePoint(Element* element, double* x, double* y, double* z, int type) {
  double p[3] = {0, 0, 0};
  // Written before the first test, so that each early return below answers (0, 0, 0).
  Store(p, x, y, z);
  if (!Element_HasChannelList(element) && !Element_IsFull(element)) return;
  const auto kind = ObjectNodeKind(element);
  const bool cameraOrLight = kind == kKindCamera || kind == kKindLight;
  switch (type) {
    case 0:
      if (!Element_IsFull(element)) return;
      Through(element, p);
      break;
    case 1:
      switch (kind) {
        case kKindCamera: case kKindLight: case kKindIKHandle: case kKindLightingStage: case kKindForce:
          break;
        case kKindGroup: {
          RegionBox bounds;
          Group_GetBoundsRecord(element, &bounds);
          RegionCentre(bounds, p);
          break;
        }
        case kKindEffector:
        case kKindSmoke:
          RegionCentre(element->kindData.boxRegion, p);
          break;
        default:
          return;
      }
      Through(element, p);
      break;
    case 2:
      if (!IsFullKind(element)) return;
      if (!cameraOrLight) LinkGetLinkOffset(&element->link, p);
      Through(element, p);
      break;
    case 3: {
      if (!IsFullKind(element)) return;
      if (cameraOrLight) {
        Through(element, p);
        break;
      }
      double position[3] = {0, 0, 0};
      double second[3] = {0, 0, 0};
      ConstraintDriveServices* drives = ConstraintDrives::Get();
      switch (kind) {
        case kKindGroup:
          Element_GetPositionAndSecondPoint(element, position, nullptr, nullptr, second);
          break;
        case kKindEffector: {
          double rotation[3], scale[3];
          Element_GetCurrentTransform(element, position, rotation, scale, second);
          break;
        }
        case kKindIKHandle:
          if (drives) drives->IKHandleGoalPosition(element, position);
          break;
        default:
          if (drives) drives->ElementReadPositionChannels(element, position);
          break;
      }
      // For position (0, 5, 0) and second point (1, 0, 0) the matrix starts with translation (1,
      // 5, 0), which ApplyLink then carries to the world; the translation of the result is the
      // pivot.
      Matrix4 m;
      MatrixTranslate(m, second[0], second[1], second[2]);
      MatrixTranslate(m, position[0], position[1], position[2]);
      ApplyLink(element, m);
      MatrixTranslationPart(m, p[0], p[1], p[2]);
      break;
    }
    default:
      return;
  }
  Store(p, x, y, z);
}
