/*
 * Reads and writes the link, joint and transform records, builds matrices from a link's offset and
 * angles, and decides which operations a joint permits. The joint tests reduce the stored type to
 * six lock bits, 0 to 2 for movement and 3 to 5 for rotation, where a set bit means locked. The
 * functions that take records by pointer accept null and then do nothing or give a neutral answer
 * such as zero or identity.
 */
#include "animator/scene/hierarchy_link.h"

#include <algorithm>
#include <iterator>

#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

using namespace Atlas;

namespace {

void Get3(const double (&from)[3], double out[3]) {
  if (out) std::copy(from, from + 3, out);
}

// A null value leaves the stored triple alone, so a caller of the limit setters can change just
// the minimum or just the maximum. The two are not compared with each other.
void Set3(double (&to)[3], const double value[3]) {
  if (value) std::copy(value, value + 3, to);
}

// The link rotation: m := m x Rz x Rx x Ry of the angles (degrees), each negated
// when asked.
void RotateByLinkAngles(Matrix4& m, const double (&degrees)[3], double sign) {
  MatrixRotateEuler(m, kLinkRotationOrder, sign * degrees[0] * kLinkRadiansPerDegree,
                    sign * degrees[1] * kLinkRadiansPerDegree, sign * degrees[2] * kLinkRadiansPerDegree);
}

bool IsPreset(int32_t jointType) { return jointType >= 0 && jointType <= 9; }

// The lock bits of a joint type, or -1 for a value that is neither a preset
// nor a mask.
int32_t LockBits(const JointConstraint* joint) {
  if (!joint) return 0;
  const int32_t type = joint->jointType;
  // This has to be tested before the conversion, because JointTypeToLockMask turns an unrecognised
  // value into a mask with no locks, which could no longer be told from a free joint.
  if (!IsPreset(type) && !(type & kJointMaskBit)) return -1;
  return JointTypeToLockMask(type) & 0x3f;
}

// An unrecognised type counts as free here, while JointTypeAllowsMove and JointTypeAllowsRotate
// answer false for it. A missing joint has no lock bits and passes all of these tests.
bool AxisFree(const JointConstraint* joint, int bit) {
  const int32_t bits = LockBits(joint);
  return bits < 0 || !(bits & (1 << bit));
}

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

}  // namespace

void LinkGetLinkOffset(const HierarchyLink* link, double out[3]) { if (link) Get3(link->loff, out); }
void LinkSetLinkOffset(HierarchyLink* link, const double value[3]) { if (link) Set3(link->loff, value); }
void LinkGetPivotOffset(const HierarchyLink* link, double out[3]) { if (link) Get3(link->poff, out); }
void LinkSetPivotOffset(HierarchyLink* link, const double value[3]) { if (link) Set3(link->poff, value); }
void LinkGetLinkRotation(const HierarchyLink* link, double out[3]) { if (link) Get3(link->lrot, out); }
void LinkSetLinkRotation(HierarchyLink* link, const double value[3]) { if (link) Set3(link->lrot, value); }
void LinkGetPresVector(const HierarchyLink* link, double out[3]) { if (link) Get3(link->pres, out); }
void LinkSetPresVector(HierarchyLink* link, const double value[3]) { if (link) Set3(link->pres, value); }

void LinkGetRotationLimits(const JointConstraint* joint, double minimum[3], double maximum[3]) {
  if (!joint) return;
  Get3(joint->rmin, minimum);
  Get3(joint->rmax, maximum);
}

void JointSetRotationLimits(JointConstraint* joint, const double minimum[3], const double maximum[3]) {
  if (!joint) return;
  Set3(joint->rmin, minimum);
  Set3(joint->rmax, maximum);
}

void LinkGetPositionLimits(const JointConstraint* joint, double minimum[3], double maximum[3]) {
  if (!joint) return;
  Get3(joint->pmin, minimum);
  Get3(joint->pmax, maximum);
}

void JointSetPositionLimits(JointConstraint* joint, const double minimum[3], const double maximum[3]) {
  if (!joint) return;
  Set3(joint->pmin, minimum);
  Set3(joint->pmax, maximum);
}

void JointGetStiffness(const JointConstraint* joint, double out[3]) { if (joint) Get3(joint->stif, out); }
void JointSetStiffness(JointConstraint* joint, const double value[3]) { if (joint) Set3(joint->stif, value); }
void JointGetViscosity(const JointConstraint* joint, double out[3]) { if (joint) Get3(joint->vscs, out); }
void JointSetViscosity(JointConstraint* joint, const double value[3]) { if (joint) Set3(joint->vscs, value); }
void JointGetGravity(const JointConstraint* joint, double out[3]) { if (joint) Get3(joint->grvt, out); }
void JointSetGravity(JointConstraint* joint, const double value[3]) { if (joint) Set3(joint->grvt, value); }

// The 0 for a missing joint equals the free preset, in line with LockBits.
int32_t ReadFirstWord(const JointConstraint* joint) { return joint ? joint->jointType : 0; }
void WriteFirstWord(JointConstraint* joint, int32_t jointType) { if (joint) joint->jointType = jointType; }
uint32_t RecordGetSecondWord(const JointConstraint* joint) { return joint ? joint->jointFlags : 0; }
void HierarchyLinkSetLink(JointConstraint* joint, uint32_t flags) { if (joint) joint->jointFlags = flags; }

// Only the rest matrix and the pres vector are reset; the offsets and the link angles keep their
// values.
void HierarchyLinkResetPivot(HierarchyLink* link) {
  if (!link) return;
  MatrixSetIdentity(link->restMatrix);
  std::fill(std::begin(link->pres), std::end(link->pres), 1.0);
}

// ---------------------------------------------------------------------------
// Link matrices

void HierarchyLinkMatrix(const HierarchyLink* link, Matrix4* out) {
  // The offset is taken off before the rotation is applied, so the rotation turns about the link
  // offset. HierarchyLinkMatrixInverse undoes the two steps in the opposite order.
  if (!out) return;
  MatrixSetIdentity(*out);
  if (!link) return;
  MatrixTranslate(*out, -link->loff[0], -link->loff[1], -link->loff[2]);
  RotateByLinkAngles(*out, link->lrot, 1.0);
}

void HierarchyLinkRotationMatrix(const HierarchyLink* link, Matrix4* out) {
  if (!out) return;
  MatrixSetIdentity(*out);
  if (!link) return;
  RotateByLinkAngles(*out, link->lrot, 1.0);
  // For a pure rotation the transpose is the inverse. It has to happen before any translation is
  // added, since a transpose would move the translation out of its place in the matrix.
  MatrixTranspose(*out, *out);
}

void HierarchyLinkMatrixInverse(const HierarchyLink* link, Matrix4* out) {
  if (!out) return;
  HierarchyLinkRotationMatrix(link, out);
  if (link) MatrixTranslate(*out, link->loff[0], link->loff[1], link->loff[2]);
}

// Negates each angle but keeps the order of the three rotations, whereas
// HierarchyLinkMatrixInverse transposes the combined rotation. The results agree when at most one
// angle is non-zero and generally differ otherwise, so the two functions are not interchangeable.
void HierarchyLinkInverseRotation(Matrix4* out, const HierarchyLink* link) {
  if (!out) return;
  MatrixSetIdentity(*out);
  if (!link) return;
  RotateByLinkAngles(*out, link->lrot, -1.0);
  MatrixTranslate(*out, link->loff[0], link->loff[1], link->loff[2]);
}

void ElementVectorOrIdentity(Matrix4* out, const Matrix4* matrix) {
  if (!out) return;
  if (matrix)
    MatrixRotationPart(*matrix, *out);
  else
    MatrixSetIdentity(*out);
}

void CopyMatrix4x4b(const Matrix4* source, Matrix4* destination) {
  if (source && destination) *destination = *source;
}

// ---------------------------------------------------------------------------
// Joint tests

int32_t JointTypeToLockMask(int32_t jointType) {
  // Indexed directly by the preset number, so the table must cover the whole range IsPreset
  // accepts. Preset 7 gives 0x3b: bits 0 and 1 lock two movement axes and bits 3 to 5 lock all
  // rotation, so JointTypeAllowsMove is true and JointTypeAllowsRotate is false.
  static constexpr int32_t kPresetBits[10] = {
      0,                                        // 0: free
      1 << 1,                                   // 1
      1 << 1 | 1 << 3,                          // 2
      1 << 1 | 1 << 3 | 1 << 5,                 // 3
      1 << 0 | 1 << 1 | 1 << 2,                 // 4: no translation
      1 << 0 | 1 << 1 | 1 << 3 | 1 << 4,        // 5
      1 << 0 | 1 << 1 | 1 << 2 | 1 << 3,        // 6
      1 << 0 | 1 << 1 | 1 << 3 | 1 << 4 | 1 << 5,  // 7
      1 << 0 | 1 << 1 | 1 << 2 | 1 << 3 | 1 << 4,  // 8
      0x3f,                                     // 9: locked
  };
  if (IsPreset(jointType)) return kJointMaskBit | kPresetBits[jointType];
  // A value that is already a mask passes through unchanged, including bits above the six locks;
  // callers that need just the locks must cut it down as LockBits does.
  return (jointType & kJointMaskBit) ? jointType : kJointMaskBit;
}

// Looks at the stored word itself. The converted mask would not do here, as JointTypeToLockMask
// sets this bit for every input.
bool JointLimitsEnabled(const JointConstraint* joint) { return joint && (joint->jointType & kJointMaskBit); }

bool JointTypeAllowsMove(const JointConstraint* joint) {
  const int32_t bits = LockBits(joint);
  return bits >= 0 && (bits & 0x7) != 0x7;
}

bool JointTypeAllowsRotate(const JointConstraint* joint) {
  const int32_t bits = LockBits(joint);
  return bits >= 0 && (bits & 0x38) != 0x38;
}

bool JointAxisTest1(const JointConstraint* joint) { return AxisFree(joint, 0); }
bool JointAxisTest2(const JointConstraint* joint) { return AxisFree(joint, 1); }
bool JointAxisTest3(const JointConstraint* joint) { return AxisFree(joint, 2); }
bool JointAxisTest4(const JointConstraint* joint) { return AxisFree(joint, 3); }
bool JointAxisTest5(const JointConstraint* joint) { return AxisFree(joint, 4); }
bool JointAxisTest6(const JointConstraint* joint) { return AxisFree(joint, 5); }

// A link flag overrides the joint: bit 2 permits the movement operations and bit 1 the rotation
// ones, whatever is locked. For a preset 7 joint, operation 24 tests lock bit 3, which is set, so
// the answer is false unless linkFlags has bit 1. Operations not listed are allowed.
bool JointAllowsChannel(const JointConstraint* joint, uint32_t linkFlags, int32_t operation) {
  const bool keepsPosition = Bit(linkFlags, 2);
  const bool keepsRotation = Bit(linkFlags, 1);
  switch (operation) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
    case 17: case 18: case 40: case 41: case 42:
      return JointTypeAllowsMove(joint) || keepsPosition;
    case 19: case 22: case 23: case 26:
      return JointAxisTest6(joint) || keepsRotation;
    case 24:
      return JointAxisTest4(joint) || keepsRotation;
    case 25:
      return JointAxisTest5(joint) || keepsRotation;
    case 27: case 28: case 29: case 30: case 31:
      return JointTypeAllowsRotate(joint) || keepsRotation;
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------
// Transform record

void TransformGetMatrix(const TransformRecord* record, int n, Matrix4* out) {
  // Matrices are numbered from 1 to 10 here but stored from index 0, so n = 4 reads m[3]. Any
  // other number gives identity.
  if (!out) return;
  if (!record || n < 1 || n > 10) {
    MatrixSetIdentity(*out);
    return;
  }
  *out = record->m[n - 1];
}

void TransformSetMatrix1(TransformRecord* record, const Matrix4& matrix) {
  if (record) record->m[0] = matrix;
}

void TransformCopyMatrix6To4(TransformRecord* record) {
  if (record) record->m[3] = record->m[5];
}

// In the numbering of TransformGetMatrix, matrices 5 to 7 are copied over 8 to 10.
void TransformSaveCurrentMatrices(TransformRecord* record) {
  if (!record) return;
  for (int n = 0; n < 3; ++n) record->m[7 + n] = record->m[4 + n];
}

// Replaces each saved matrix with current x inverse(saved) x current, which carries the change
// from saved to current one step further. For plain translations with saved x = 2 and current x =
// 5, the result is 5 - 2 + 5 = 8. The saved matrix is overwritten, so a second call with the same
// current gives 5 - 8 + 5 = 2 again; call it once per save.
void TransformSaveForRender(TransformRecord* record) {
  if (!record) return;
  for (int n = 0; n < 3; ++n) {
    const Matrix4& current = record->m[4 + n];
    Matrix4& saved = record->m[7 + n];
    Matrix4 inverse;
    if (!MatrixInvert(saved, inverse)) {
      // A saved matrix without an inverse yields no step to continue, so the current matrix is
      // used as it is.
      saved = current;
      continue;
    }
    Matrix4 product;
    MatrixMultiply(current, inverse, product);
    MatrixMultiply(product, current, saved);
  }
}
