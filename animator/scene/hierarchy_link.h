#pragma once
// Operations on the link and joint records of full elements: their
// accessors, the link matrices derived from them, the joint-type tests the
// drags and the constraint code ask, and the transform record accessors.
// Records and initialisers: element_records.h; their file forms:
// link_file_records.h; their project chunks: link_chunks.h.
#include <cstdint>

#include "animator/scene/element_records.h"

// Link angles are degrees, turned into radians with this single-precision
// factor (0.017453292 as stored), not the exact pi / 180.
constexpr double kLinkRadiansPerDegree = 0.01745329238474369;
// Link angles always rotate Z first, then X, then Y.
constexpr int kLinkRotationOrder = 5;

// Accessors: three doubles (or two vectors) in or out.
void LinkGetLinkOffset(const HierarchyLink* link, double out[3]);
void LinkSetLinkOffset(HierarchyLink* link, const double value[3]);
void LinkGetPivotOffset(const HierarchyLink* link, double out[3]);
void LinkSetPivotOffset(HierarchyLink* link, const double value[3]);
void LinkGetLinkRotation(const HierarchyLink* link, double out[3]);
void LinkSetLinkRotation(HierarchyLink* link, const double value[3]);
void LinkGetPresVector(const HierarchyLink* link, double out[3]);
void LinkSetPresVector(HierarchyLink* link, const double value[3]);
void LinkGetRotationLimits(const JointConstraint* joint, double minimum[3], double maximum[3]);
void JointSetRotationLimits(JointConstraint* joint, const double minimum[3], const double maximum[3]);
void LinkGetPositionLimits(const JointConstraint* joint, double minimum[3], double maximum[3]);
void JointSetPositionLimits(JointConstraint* joint, const double minimum[3], const double maximum[3]);
void JointGetStiffness(const JointConstraint* joint, double out[3]);
void JointSetStiffness(JointConstraint* joint, const double value[3]);
void JointGetViscosity(const JointConstraint* joint, double out[3]);
void JointSetViscosity(JointConstraint* joint, const double value[3]);
void JointGetGravity(const JointConstraint* joint, double out[3]);
void JointSetGravity(JointConstraint* joint, const double value[3]);
// The joint type and the joint flag word (the record's first and second word).
int32_t ReadFirstWord(const JointConstraint* joint);
void WriteFirstWord(JointConstraint* joint, int32_t jointType);
uint32_t RecordGetSecondWord(const JointConstraint* joint);
void HierarchyLinkSetLink(JointConstraint* joint, uint32_t flags);

// restMatrix = identity, pres = (1, 1, 1); nothing else changes.
void HierarchyLinkResetPivot(HierarchyLink* link);

// Link matrices (row vectors, post-multiplied operations).
// L: identity translated by -loff, then rotated by lrot.
void HierarchyLinkMatrix(const HierarchyLink* link, Atlas::Matrix4* out);
// The inverse of L: rotated by lrot, transposed, then translated by +loff.
void HierarchyLinkMatrixInverse(const HierarchyLink* link, Atlas::Matrix4* out);
// Rotated by lrot, transposed.
void HierarchyLinkRotationMatrix(const HierarchyLink* link, Atlas::Matrix4* out);
// Rotated by -lrot, then translated by +loff.
void HierarchyLinkInverseRotation(Atlas::Matrix4* out, const HierarchyLink* link);
// The rotation part of the matrix, or the identity for none.
void ElementVectorOrIdentity(Atlas::Matrix4* out, const Atlas::Matrix4* matrix);
void CopyMatrix4x4b(const Atlas::Matrix4* source, Atlas::Matrix4* destination);

// Joint types: a preset 0-9, or a lock mask when bit 15 is set (bits 0-2
// lock translation along X, Y, Z; bits 3-5 rotation about X, Y, Z).
constexpr int32_t kJointMaskBit = 0x8000;
// A preset's mask; another value is returned unchanged when it has bit 15,
// else 0x8000.
int32_t JointTypeToLockMask(int32_t jointType);
bool JointLimitsEnabled(const JointConstraint* joint);
bool JointTypeAllowsMove(const JointConstraint* joint);
bool JointTypeAllowsRotate(const JointConstraint* joint);
bool JointAxisTest1(const JointConstraint* joint);  // translation X
bool JointAxisTest2(const JointConstraint* joint);  // translation Y
bool JointAxisTest3(const JointConstraint* joint);  // translation Z
bool JointAxisTest4(const JointConstraint* joint);  // rotation X
bool JointAxisTest5(const JointConstraint* joint);  // rotation Y
bool JointAxisTest6(const JointConstraint* joint);  // rotation Z
// Whether an interactive operation (the drags' codes) may change the element:
// a joint that locks it lets it through only when LinkFlags keep the parent's
// position (moves) or rotation (rotations) out.
bool JointAllowsChannel(const JointConstraint* joint, uint32_t linkFlags, int32_t operation);

// Transform record accessors; n counts from 1 (M6 is the world matrix).
void TransformGetMatrix(const TransformRecord* record, int n, Atlas::Matrix4* out);
inline void TransformGetMatrix1(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 1, out); }
inline void TransformGetMatrix2(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 2, out); }
inline void TransformGetMatrix3(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 3, out); }
inline void TransformGetMatrix4(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 4, out); }
inline void TransformGetMatrix5(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 5, out); }
inline void TransformGetMatrix6(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 6, out); }
inline void TransformGetMatrix7(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 7, out); }
inline void TransformGetMatrix8(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 8, out); }
inline void TransformGetMatrix9(const TransformRecord* r, Atlas::Matrix4* out) { TransformGetMatrix(r, 9, out); }
void TransformSetMatrix1(TransformRecord* record, const Atlas::Matrix4& matrix);
void TransformCopyMatrix6To4(TransformRecord* record);
// M5, M6, M7 onto M8, M9, M10 (the previous frame's).
void TransformSaveCurrentMatrices(TransformRecord* record);
// Each saved matrix S becomes C x inverse(S) x C, C its current matrix; a
// saved matrix that cannot be inverted becomes C (no motion).
void TransformSaveForRender(TransformRecord* record);
