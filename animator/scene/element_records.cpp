#include "animator/scene/element_records.h"

#include <algorithm>
#include <iterator>

HierarchyLink* HierarchyLinkInit(HierarchyLink* link) {
  if (!link) return link;
  *link = HierarchyLink{};
  Atlas::MatrixSetIdentity(link->restMatrix);
  std::fill(std::begin(link->pres), std::end(link->pres), 1.0);
  return link;
}

void JointConstraintInit(JointConstraint* joint, int32_t jointType) {
  if (!joint) return;
  *joint = JointConstraint{};
  joint->jointType = jointType;
}

void ElementMotionRecordInit(TransformRecord* record) {
  if (!record) return;
  std::fill(std::begin(record->accumulatedScale), std::end(record->accumulatedScale), 1.0);
  std::fill(std::begin(record->ownScale), std::end(record->ownScale), 1.0);
  for (int n = 0; n < 10; ++n)
    if (n != 3) Atlas::MatrixSetIdentity(record->m[n]);  // M4 keeps its contents
}

void ElementRecordCopy(TransformRecord* destination, const TransformRecord* source) {
  if (destination && source) *destination = *source;
}

void TransformSetMatrix3(TransformRecord* record, const Atlas::Matrix4& matrix) {
  if (record) record->m[kLocalMatrixIndex] = matrix;
}

void TransformSetVectorAndMatrix3(TransformRecord* record, const double scale[3], const Atlas::Matrix4& matrix) {
  if (!record) return;
  std::copy(scale, scale + 3, record->ownScale);
  record->m[kLocalMatrixIndex] = matrix;
}
