#pragma once

#include <cstdint>

#include "base/math/matrix4.h"

// How a full element hangs from its parent: link point, pivot and their
// rotations, and the rest rotation and scale of the pivot.
struct HierarchyLink {
  Atlas::Matrix4 restMatrix;     // 'prer' (rotation part)
  double pres[3] = {1, 1, 1};       // link scale of the pivot
  double prot[3] = {};         // pivot rotation, degrees
  double poff[3] = {};         // pivot offset
  double loff[3] = {};         // link offset
  double lrot[3] = {};         // link rotation, degrees
};

// The joint's degrees of freedom, limits and physical values.
struct JointConstraint {
  int32_t jointType = 0;   // preset 0-9, or a lock mask with bit 15 set
  uint32_t jointFlags = 0;
  double rmin[3] = {};
  double rmax[3] = {};
  double rcnt[3] = {};
  double stif[3] = {};
  double vscs[3] = {};
  double pmin[3] = {};
  double pmax[3] = {};
  double grvt[3] = {};
};

// The matrix cache that places a full element in the world.
struct TransformRecord {
  double accumulatedScale[3] = {1, 1, 1};
  double ownScale[3] = {1, 1, 1};
  Atlas::Matrix4 m[10];  // M1..M10 are m[0]..m[9]; M6 (m[5]) is the world matrix
};

constexpr int kWorldMatrixIndex = 5;  // M6
constexpr int kLocalMatrixIndex = 2;  // M3, the animated local matrix

HierarchyLink* HierarchyLinkInit(HierarchyLink* link);
void JointConstraintInit(JointConstraint* joint, int32_t jointType);
// (1, 1, 1) in both scale vectors, identity in every matrix but M4, which
// keeps its previous contents.
void ElementMotionRecordInit(TransformRecord* record);
void ElementRecordCopy(TransformRecord* destination, const TransformRecord* source);
// Stores ownScale and M3.
void TransformSetVectorAndMatrix3(TransformRecord* record, const double scale[3], const Atlas::Matrix4& matrix);
void TransformSetMatrix3(TransformRecord* record, const Atlas::Matrix4& matrix);
