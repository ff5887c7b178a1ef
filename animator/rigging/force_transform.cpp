// The force's placement: its channels into the element's local matrix.
#include "animator/rigging/force_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/transform_access.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {
// Degrees to radians as the stored angles have always been turned.
constexpr double kDegreesToRadians = double(0.017453292f);

// Smoke elements and lighting stages are placed as the force is: their
// channels give their transform too.
bool HasForceTransform(const Element* e) {
  const std::int32_t kind = e ? Atlas::ObjectNodeKind(e) : 0;
  return kind == kKindForce || kind == kKindSmoke || kind == kKindLightingStage;
}
}  // namespace

Atlas::Matrix4 ForceTransformMatrix(const Element* force, const double position[3], const double rotation[3]) {
  Atlas::Matrix4 m;
  Atlas::MatrixRotateEuler(m, Element_GetRotationMode(force), rotation[0] * kDegreesToRadians,
                           rotation[1] * kDegreesToRadians, rotation[2] * kDegreesToRadians);
  Atlas::MatrixTranslate(m, position[0], position[1], position[2]);
  return m;
}

void ForceSetTransform(Element* force, const double position[3], const double rotation[3], const double* scale) {
  if (!HasForceTransform(force)) return;
  const Atlas::Matrix4 m = ForceTransformMatrix(force, position, rotation);
  if (scale) TransformSetVectorAndMatrix3(&force->transform, scale, m);
  else TransformSetMatrix3(&force->transform, m);
}

void ElementReadPositionChannels(Element* element, double position[3], double rotation[3], double scale[3]) {
  Element_GetPositionAndSecondPoint(element, position, rotation, scale, nullptr);
}

void ForceRecordApply(Element* force) {
  if (!HasForceTransform(force)) return;
  double position[3], rotation[3], scale[3];
  ElementReadPositionChannels(force, position, rotation, scale);
  ForceSetTransform(force, position, rotation, scale);
}
