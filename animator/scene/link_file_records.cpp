/*
 * Converts link and joint records to and from the plain structs that files and plug-ins exchange.
 * Each conversion to a file struct first resets the whole output, then copies what the given
 * sources supply, so a null source leaves initial values instead of stale ones. The flag words are
 * translated rather than copied: only chosen bits cross over, and bit 31 of the link flags is
 * inverted in both directions.
 */
#include "animator/scene/link_file_records.h"

#include <algorithm>

#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "animator/scene/hierarchy_link.h"

using namespace Atlas;

namespace {

void Copy3(const double (&from)[3], double (&to)[3]) { std::copy(from, from + 3, to); }

// The comparison is exact: -0.0 counts as zero, while a tiny value or a NaN makes the matrix
// non-zero.
bool AllZero(const Matrix4& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (v != 0.0) return false;
  return true;
}

// The file form's flag word from LinkFlags.
uint32_t FileFlags(uint32_t linkFlags) {
  // Link flags 0x80000045 carry 0x45, gain the valid bit and leave bit 31 clear, giving
  // 0x40000045. Link flags of 0 give 0xC0000000.
  uint32_t flags = (linkFlags & kLinkFileCarriedBits) | kLinkFileFlagsValidBit;
  if (!(linkFlags & 1u << 31)) flags |= 1u << 31;
  return flags;
}

void JointIntoFileRecord(const JointConstraint* joint, uint32_t linkFlags, LinkFileRecord* out) {
  InitObjectTransformRecord(out);
  if (joint) {
    // Only the low 16 bits of the type fit here; JointFileRecord keeps all 32.
    out->jointType = static_cast<uint16_t>(joint->jointType);
    Copy3(joint->pmin, out->pmin);
    Copy3(joint->pmax, out->pmax);
    Copy3(joint->rmin, out->rmin);
    Copy3(joint->rmax, out->rmax);
  }
  out->flags = FileFlags(linkFlags);
}

}  // namespace

void InitScaleRecord(ScaleRecord* record) {
  if (record) *record = ScaleRecord{};
}

void InitObjectTransformRecord(LinkFileRecord* record) {
  if (record) *record = LinkFileRecord{};
}

void JointFileRecordClear(JointFileRecord* record) {
  if (record) *record = JointFileRecord{};
}

void HierarchyLinkToFileRecord(const HierarchyLink* link, const JointConstraint* joint, uint32_t linkFlags,
                               LinkFileRecord* out) {
  if (!out) return;
  // This has to come first, because it resets the entire record and would wipe link fields copied
  // earlier.
  JointIntoFileRecord(joint, linkFlags, out);
  if (!link) return;
  Copy3(link->loff, out->loff);
  Copy3(link->poff, out->poff);
  Copy3(link->prot, out->prot);
  Copy3(link->lrot, out->lrot);
  MatrixRotationPart(link->restMatrix, out->matrix);
  Copy3(link->pres, out->pres);
}

void LinkRecordFromFileB(const JointConstraint* joint, uint32_t linkFlags, LinkFileRecord* out) {
  if (out) JointIntoFileRecord(joint, linkFlags, out);
}

void HierarchyLinkFromFileRecord(const LinkFileRecord* record, HierarchyLink* link, JointConstraint* joint,
                                 uint32_t elementFlags, uint32_t* flagsOut) {
  if (!record) return;
  if (link) {
    HierarchyLinkInit(link);
    Copy3(record->loff, link->loff);
    Copy3(record->poff, link->poff);
    Copy3(record->prot, link->prot);
    Copy3(record->lrot, link->lrot);
    Copy3(record->pres, link->pres);
    // An initialised record holds the identity, so only a matrix stored as all zeros takes the
    // other branch. That branch relies on HierarchyLinkInit having run above, since it turns the
    // matrix already in the link. A prot of (0, 0, 90) becomes a third angle of minus a quarter
    // turn.
    if (!AllZero(record->matrix)) {
      MatrixRotationPart(record->matrix, link->restMatrix);
    } else {
      // Older records keep only the pivot angles.
      MatrixRotateEuler(link->restMatrix, kLinkRotationOrder, -record->prot[0] * kLinkRadiansPerDegree,
                        -record->prot[1] * kLinkRadiansPerDegree, -record->prot[2] * kLinkRadiansPerDegree);
    }
  }
  // The joint is not initialised here: its flags and remaining vectors keep the caller's values,
  // unlike in JointConstraintFromFileRecord.
  if (joint) {
    joint->jointType = record->jointType;
    Copy3(record->pmin, joint->pmin);
    Copy3(record->pmax, joint->pmax);
    Copy3(record->rmin, joint->rmin);
    Copy3(record->rmax, joint->rmax);
  }
  if (flagsOut) {
    // Without the valid bit the element's own low bits are kept; bit 31 is taken from the record
    // either way.
    const uint32_t carried = (record->flags & kLinkFileFlagsValidBit) ? record->flags : elementFlags;
    // Element flags 0x108 with record flags 0x40000045 give 0x14D here, and the record's clear bit
    // 31 then makes it 0x8000014D. The valid bit itself is masked out.
    uint32_t flags = (elementFlags & ~(kLinkFileCarriedBits | 1u << 31)) | (carried & kLinkFileCarriedBits);
    if (!(record->flags & 1u << 31)) flags |= 1u << 31;
    *flagsOut = flags;
  }
}

void LinkRecordFromTwoPoints(bool zeroPivot, const double a[3], const double b[3], LinkFileRecord* linkOut,
                             ScaleRecord* scaleOut) {
  double c[3];
  // For a = (0, 0, 0) and b = (4, 2, 0), c is (2, 1, 0), so the pivot offset becomes (-2, -1, 0)
  // unless zeroPivot is set.
  for (int i = 0; i < 3; ++i) c[i] = (a[i] + b[i]) / 2;
  if (linkOut) {
    InitObjectTransformRecord(linkOut);
    linkOut->jointType = 0;
    for (int i = 0; i < 3; ++i) {
      linkOut->loff[i] = c[i];
      linkOut->poff[i] = zeroPivot ? 0.0 : -c[i];
    }
  }
  if (scaleOut) {
    InitScaleRecord(scaleOut);
    if (!zeroPivot) std::copy(c, c + 3, scaleOut->vectors[0]);
  }
}

void JointConstraintToFileRecord(const JointConstraint* joint, JointFileRecord* out) {
  if (!out) return;
  JointFileRecordClear(out);
  if (!joint) return;
  out->jointType = joint->jointType;
  // Flag bits outside the mask are dropped here and again on reading, so they do not survive a
  // round trip.
  out->jointFlags = joint->jointFlags & kJointFileCarriedBits;
  Copy3(joint->rmin, out->rmin);
  Copy3(joint->rmax, out->rmax);
  Copy3(joint->pmin, out->pmin);
  Copy3(joint->pmax, out->pmax);
  Copy3(joint->rcnt, out->rcnt);
  Copy3(joint->stif, out->stif);
  Copy3(joint->vscs, out->vscs);
  Copy3(joint->grvt, out->grvt);
}

void JointConstraintFromFileRecord(const JointFileRecord* record, JointConstraint* joint) {
  if (!joint) return;
  // Done before the record is tested, so a null record still yields an initialised joint of type
  // 0. The flags below are then assigned, not merged with the initial ones.
  JointConstraintInit(joint, 0);
  if (!record) return;
  joint->jointType = record->jointType;
  joint->jointFlags = record->jointFlags & kJointFileCarriedBits;
  Copy3(record->rmin, joint->rmin);
  Copy3(record->rmax, joint->rmax);
  Copy3(record->pmin, joint->pmin);
  Copy3(record->pmax, joint->pmax);
  Copy3(record->rcnt, joint->rcnt);
  Copy3(record->stif, joint->stif);
  Copy3(record->vscs, joint->vscs);
  Copy3(record->grvt, joint->grvt);
}
