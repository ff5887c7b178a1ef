#pragma once
// The forms in which object files, the project's legacy link chunk and
// plug-ins carry an element's link and joint records.  These are the
// records' contents; their byte transfers belong to the file code.
#include <cstdint>

#include "animator/scene/element_records.h"

// The link record of object files and plug-ins (360 bytes in its file form).
struct LinkFileRecord {
  uint16_t jointType = 0;  // followed by 6 bytes that are not used
  double pmin[3] = {};
  double pmax[3] = {};
  double rmin[3] = {};
  double rmax[3] = {};
  double loff[3] = {};
  double poff[3] = {};
  double prot[3] = {};
  double lrot[3] = {};
  Atlas::Matrix4 matrix;  // the rotation part of the rest matrix, as a full 4x4
  uint32_t flags = 0;     // LinkFlags bits 0, 1, 2, 6, 7; 30 valid; 31 inverted
  double pres[3] = {1, 1, 1};
};

// The joint record of object files and plug-ins (200 bytes).
struct JointFileRecord {
  int32_t jointType = 0;
  uint32_t jointFlags = 0;  // bits 1, 7, 15, 16 only
  double rmin[3] = {};
  double rmax[3] = {};
  double pmin[3] = {};
  double pmax[3] = {};
  double rcnt[3] = {};
  double stif[3] = {};
  double vscs[3] = {};
  double grvt[3] = {};
};

// Bits of LinkFileRecord::flags.
constexpr uint32_t kLinkFileFlagsValidBit = 1u << 30;  // bits 0-7 are the element's
constexpr uint32_t kLinkFileCarriedBits = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6 | 1u << 7;
// The joint flag bits the file forms carry.
constexpr uint32_t kJointFileCarriedBits = 1u << 1 | 1u << 7 | 1u << 15 | 1u << 16;

// A model file's scale record: three vectors of 0 and the scale (1, 1, 1).
struct ScaleRecord {
  double vectors[3][3] = {};
  double scale[3] = {1, 1, 1};
};
void InitScaleRecord(ScaleRecord* record);

// Every field zero, the matrix the identity, pres (1, 1, 1).
void InitObjectTransformRecord(LinkFileRecord* record);
void JointFileRecordClear(JointFileRecord* record);

void HierarchyLinkToFileRecord(const HierarchyLink* link, const JointConstraint* joint, uint32_t linkFlags,
                               LinkFileRecord* out);
// The joint part and flags only; the link fields keep their initial values.
void LinkRecordFromFileB(const JointConstraint* joint, uint32_t linkFlags, LinkFileRecord* out);
// Takes the record back into a link (initialised first) and the joint type;
// flagsOut is elementFlags with bits 0, 1, 2, 6, 7 from the record when it
// marks them valid, and bit 31 the inverse of the record's.  A rest matrix of
// all zeros stands for the identity turned by -prot.
void HierarchyLinkFromFileRecord(const LinkFileRecord* record, HierarchyLink* link, JointConstraint* joint,
                                 uint32_t elementFlags, uint32_t* flagsOut);
// A link hung at the midpoint c of a and b: link offset c, pivot offset -c
// (0 with zeroPivot); the scale record's first vector takes c unless zeroPivot.
void LinkRecordFromTwoPoints(bool zeroPivot, const double a[3], const double b[3], LinkFileRecord* linkOut,
                             ScaleRecord* scaleOut);

void JointConstraintToFileRecord(const JointConstraint* joint, JointFileRecord* out);
void JointConstraintFromFileRecord(const JointFileRecord* record, JointConstraint* joint);
