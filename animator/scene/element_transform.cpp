/*
 * Computes an element's stored matrices and accumulated scale from its hierarchy link, its
 * animated matrix and its parent's stored results. Element_UpdateMatrices refreshes the scale
 * first, then builds the matrices by link mode; it reads the parent's values as they stand, so
 * parents must be updated before their children. Products are written with the parent's matrix on
 * the right, and translations sit in row 3. The other entry points derive a pivot position, a rest
 * frame and a direction matrix from the same link data and flags.
 */
#include "animator/scene/element_transform.h"

#include <algorithm>

#include "animator/scene/deformer_context_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/scene_display_services.h"
#include "base/math/matrix.h"

using namespace Atlas;

namespace {

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 out;
  MatrixMultiply(a, b, out);
  return out;
}

Matrix4 Product(const Matrix4& a, const Matrix4& b, const Matrix4& c) { return Product(Product(a, b), c); }

// A parent matrix as the link flags let it through: bit 1 keeps only its
// position, bit 2 only its rotation, both nothing.
Matrix4 Filtered(uint32_t linkFlags, const Matrix4& parent) {
  const bool noRotation = Bit(linkFlags, kLinkNoParentRotation);
  const bool noPosition = Bit(linkFlags, kLinkNoParentPosition);
  Matrix4 out;
  // A new Matrix4 is the identity, so the parent has no effect; the branches below fill only the
  // part they let through.
  if (noRotation && noPosition) return out;
  if (noRotation) {
    MatrixSetTranslation(parent, out);
    return out;
  }
  if (noPosition) {
    MatrixRotationPart(parent, out);
    return out;
  }
  return parent;
}

Matrix4 Scaled(const Matrix4& m, const double s[3]) {
  Matrix4 out = m;
  MatrixScale(out, s[0], s[1], s[2]);
  return out;
}

// Li translated by the pivot.
Matrix4 InverseAtPivot(const HierarchyLink& link, const double pivot[3]) {
  Matrix4 out;
  HierarchyLinkMatrixInverse(&link, &out);
  MatrixTranslate(out, pivot[0], pivot[1], pivot[2]);
  return out;
}

// Whether the element's pivot follows its parent's deformation.
bool FollowsDeformation(uint32_t linkFlags, Element* parent) {
  if (!parent || Bit(linkFlags, kLinkNoDeformFollow7) || Bit(linkFlags, kLinkNoDeformFollow8)) return false;
  if (ObjectNodeKind(parent) == kKindGroup && Group_BlocksDeformFollow(parent)) return false;
  if (Element_HasDeformerData(parent)) return true;
  DisplayServices* display = Display::Get();
  return display && display->HasFlaggedKind4Ancestor(parent);
}

// The rest matrix and pivot after the parent's deformation.
void DeformedRest(Element* element, Element* parent, double pivot[3], Matrix4& rest) {
  // Set before the test, so the caller gets a valid rest matrix when no deformation applies. The
  // pivot is changed in place and must already hold its start value.
  rest = element->link.restMatrix;
  if (FollowsDeformation(Element_GetHierarchyFlags(element), parent))
    Element_FollowParentDeformation(parent, &element->link, pivot, &rest);
}

struct ParentMatrices {
  Matrix4 m2, m6, m7;  // identity without a parent
};

ParentMatrices ParentOf(const Element* parent) {
  ParentMatrices p;
  if (!parent) return p;
  // The names count from one and the array from zero: m2 is m[1], m6 is m[5], m7 is m[6].
  p.m2 = parent->transform.m[1];
  p.m6 = parent->transform.m[5];
  p.m7 = parent->transform.m[6];
  return p;
}

void UnitOrAccumulated(uint32_t flags, const TransformRecord& record, double s[3]) {
  LinkScaleOrUnit(flags, record.accumulatedScale, s);
}

// Modes 1 (hierarchical scale) and 3 (scaled translation).
void UpdateHierarchical(Element* element, bool scaledTranslation) {
  TransformRecord& r = element->transform;
  const HierarchyLink& link = element->link;
  const uint32_t flags = Element_GetHierarchyFlags(element);
  Element* parent = Element_GetParent(element);

  double s[3];
  UnitOrAccumulated(flags, r, s);
  double pivot[3] = {link.poff[0], link.poff[1], link.poff[2]};
  // In mode 1 the parent's scale moves the pivot here. Mode 3 leaves the pivot at poff and scales
  // the finished offset further down, so the parent's scale does not reach the position twice.
  if (!scaledTranslation) Element_PivotPosition(flags, &link, parent, nullptr, pivot);
  Matrix4 rest;
  DeformedRest(element, parent, pivot, rest);

  const Matrix4& animated = r.m[2];
  const Matrix4 d = Bit(flags, kLinkAnimatedFirst) ? Product(animated, rest) : Product(rest, animated);
  Matrix4 l;
  HierarchyLinkMatrix(&link, &l);
  const Matrix4 ls = Scaled(l, s);

  const ParentMatrices p = ParentOf(parent);
  const Matrix4 li = InverseAtPivot(link, pivot);
  const Matrix4 t7 = parent ? Product(li, Filtered(flags, p.m7)) : li;
  const Matrix4 t2 = parent ? Product(li, Filtered(flags, p.m2)) : li;

  Matrix4 dt2 = Product(d, t2);
  if (scaledTranslation && parent && !Bit(flags, kLinkNoParentScale)) {
    // The offset from the parent's position grows with the parent's scale.
    double c[3], k[3];
    MatrixTranslationPart(p.m6, c[0], c[1], c[2]);
    MatrixGetScale(p.m6, k[0], k[1], k[2]);
    // A parent at 10 with scale 2 moves an element at 13 to 10 + (13 - 10) * 2 = 16. m[1] and m[5]
    // are built from the moved offset; m[6] and m[4] use t7 and t2 and are not.
    for (int i = 0; i < 3; ++i) dt2.m[3][i] = c[i] + (dt2.m[3][i] - c[i]) * k[i];
  }
  // l or ls decides whether a result carries the scale s: m[1] does not, the other three do. m[4]
  // has the rest matrix in place of d, which leaves out the animated matrix.
  r.m[6] = Product(ls, d, t7);
  r.m[1] = Product(l, dt2);
  r.m[5] = Product(ls, dt2);
  r.m[4] = Product(ls, rest, t2);
}

// Mode 2 (own scale): the parent's scale reaches the element only through
// the parent's world matrix.
void UpdateOwnScale(Element* element) {
  TransformRecord& r = element->transform;
  const HierarchyLink& link = element->link;
  const uint32_t flags = Element_GetHierarchyFlags(element);
  Element* parent = Element_GetParent(element);

  // Only the element's own scale is used here, not the accumulated one, because p.m6 below already
  // brings in the parent's scale.
  const double* s = r.ownScale;
  double pivot[3] = {link.poff[0], link.poff[1], link.poff[2]};
  Matrix4 rest;
  DeformedRest(element, parent, pivot, rest);
  const bool restWithAnimated = Bit(flags, kLinkRestWithAnimated);
  // The rest matrix goes either into a or into u, so m[1] and m[5] contain it once in both cases.
  const Matrix4 a = restWithAnimated ? Product(rest, r.m[2]) : r.m[2];

  Matrix4 l;
  HierarchyLinkMatrix(&link, &l);
  const Matrix4 ls = Scaled(l, s);
  const ParentMatrices p = ParentOf(parent);

  Matrix4 li;
  HierarchyLinkMatrixInverse(&link, &li);
  const Matrix4 t7 = Product(InverseAtPivot(link, pivot), Filtered(flags, p.m7));
  Matrix4 u = restWithAnimated ? li : Product(li, rest);
  MatrixTranslate(u, pivot[0], pivot[1], pivot[2]);

  r.m[6] = Product(ls, a, t7);
  r.m[1] = Product(Product(l, a), u, Filtered(flags, p.m2));
  r.m[5] = Product(Product(ls, a), u, p.m6);
  r.m[4] = Product(Product(ls, rest), u, p.m6);
}

// Step 1 of the update: the accumulated scale.
void RefreshAccumulatedScale(Element* element) {
  TransformRecord& r = element->transform;
  const uint32_t flags = Element_GetHierarchyFlags(element);
  // With the unit-scale bit the stored value is left alone; modes 1 and 3 then read ones through
  // LinkScaleOrUnit instead.
  if (Bit(flags, kLinkUnitScale)) return;
  double s[3];
  for (int i = 0; i < 3; ++i) s[i] = r.ownScale[i] * element->link.pres[i];
  const Element* parent = Element_GetParent(element);
  if (!parent) {
    std::copy(s, s + 3, r.accumulatedScale);
    return;
  }
  const int32_t parentMode = ObjectNodeLinkMode(parent);
  if (parentMode == 0) return;
  // An own-scale element below a mode 1 or 3 parent starts a new chain: its accumulated scale is
  // 1, so children that multiply by it inherit no scale through it.
  if (ObjectNodeLinkMode(element) == 2 && (parentMode == 1 || parentMode == 3)) {
    std::fill(r.accumulatedScale, r.accumulatedScale + 3, 1.0);
    return;
  }
  // Own scale 2 with pres 1.5 gives 3; under a parent accumulated to 2 that becomes 6, or stays 3
  // with the no-parent-scale bit.
  for (int i = 0; i < 3; ++i)
    r.accumulatedScale[i] = Bit(flags, kLinkNoParentScale) ? s[i] : s[i] * parent->transform.accumulatedScale[i];
}

}  // namespace

void LinkScaleOrUnit(uint32_t linkFlags, const double scale[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = Bit(linkFlags, kLinkUnitScale) ? 1.0 : scale[i];
}

// Answers 0 when nothing was done, for an element that is not full or has link mode 0. The scale
// must be refreshed before the switch, since modes 1 and 3 build their matrices from it.
int Element_UpdateMatrices(Element* element) {
  if (!Element_IsFull(element)) return 0;
  const int32_t mode = ObjectNodeLinkMode(element);
  if (mode == 0) return 0;
  RefreshAccumulatedScale(element);
  switch (mode) {
    case 1: UpdateHierarchical(element, false); break;
    case 2: UpdateOwnScale(element); break;
    case 3: UpdateHierarchical(element, true); break;
    default: break;
  }
  return 1;
}

void Element_PivotPosition(uint32_t linkFlags, const HierarchyLink* link, const Element* parent,
                           const TransformRecord* parentRecord, double inOut[3]) {
  if (parent && !Bit(linkFlags, kLinkNoParentPosition)) {
    // With a parent that is not full, inOut keeps the caller's value.
    if (!Element_IsFull(parent)) return;
    const HierarchyLink& parentLink = parent->link;
    const TransformRecord& record = parentRecord ? *parentRecord : parent->transform;
    Matrix4 l, li;
    HierarchyLinkMatrix(&parentLink, &l);
    MatrixScale(l, record.accumulatedScale[0], record.accumulatedScale[1], record.accumulatedScale[2]);
    HierarchyLinkMatrixInverse(&parentLink, &li);
    // L, scale, inverse L stretches along the parent link's axes. With an identity link matrix,
    // scale 2, poff 5 and loff 0, the pivot moves from 5 to 10.
    const Matrix4 m = Product(l, li);
    if (!link) {
      TransformPointInPlace(inOut[0], inOut[1], inOut[2], m);
      return;
    }
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = link->poff[i] + link->loff[i];
    TransformPointInPlace(q[0], q[1], q[2], m);
    for (int i = 0; i < 3; ++i) inOut[i] = q[i] - link->loff[i];
    return;
  }
  if (!link) return;
  // With a parent whose position is shut out, -loff is what the path above gives for a transformed
  // q of zero. Without a parent, poff is used unchanged.
  for (int i = 0; i < 3; ++i) inOut[i] = parent ? -link->loff[i] : link->poff[i];
}

void Element_FollowParentDeformation(Element* parent, const HierarchyLink* link, double pivotInOut[3],
                                     Matrix4* restMatrixInOut) {
  DeformerContextServices* contexts = DeformerContexts::Get();
  if (!parent || !link || !contexts) return;
  double q[3];
  // The point handed over is pivot plus loff, and loff is taken off again at the end. When
  // DeformPlacement fails, pivot and rest matrix keep their input values.
  for (int i = 0; i < 3; ++i) q[i] = pivotInOut[i] + link->loff[i];
  Matrix4 local;
  if (!contexts->DeformPlacement(parent, q, &local)) return;
  if (restMatrixInOut) {
    Matrix4 rotation;
    MatrixRotationPart(local, rotation);
    MatrixPostMultiply(*restMatrixInOut, rotation);
  }
  for (int i = 0; i < 3; ++i) pivotInOut[i] = q[i] - link->loff[i];
}

// Builds the element's rest frame under its parent, with neither the animated matrix nor this
// element's own scale. An element that is not full yields the identity.
void Element_ComputeTransform(Element* element, Matrix4* out) {
  if (!out) return;
  MatrixSetIdentity(*out);
  if (!Element_IsFull(element)) return;
  const HierarchyLink& link = element->link;
  const uint32_t flags = Element_GetHierarchyFlags(element);
  const int32_t mode = ObjectNodeLinkMode(element);
  Element* parent = Element_GetParent(element);
  double pivot[3] = {link.poff[0], link.poff[1], link.poff[2]};
  if (mode == 1 || mode == 3) Element_PivotPosition(flags, &link, parent, nullptr, pivot);
  Matrix4 rest;
  DeformedRest(element, parent, pivot, rest);
  Matrix4 li;
  HierarchyLinkMatrixInverse(&link, &li);
  Matrix4 frame = Product(rest, li);
  MatrixTranslate(frame, pivot[0], pivot[1], pivot[2]);
  if (parent) frame = Product(frame, mode == 2 ? parent->transform.m[5] : Filtered(flags, parent->transform.m[1]));
  *out = frame;
}

void Element_ParentDirectionMatrix(Element* element, Matrix4* out) {
  if (!out) return;
  MatrixSetIdentity(*out);
  if (!Element_IsFull(element)) return;
  const uint32_t flags = Element_GetHierarchyFlags(element);
  Matrix4 m;
  if (const Element* parent = Element_GetParent(element)) {
    if (ObjectNodeLinkMode(element) == 2) {
      MatrixInvert(parent->transform.m[5], m);
    } else {
      Matrix4 parentMatrix = parent->transform.m[1];
      if (Bit(flags, kLinkNoParentRotation)) MatrixSetTranslation(parent->transform.m[1], parentMatrix);
      MatrixInvert(parentMatrix, m);
      // Clearing the translation after the inversion leaves a matrix that acts on directions
      // alone.
      m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0;
    }
  }
  Matrix4 l, linkRotation, restRotation;
  HierarchyLinkMatrix(&element->link, &l);
  MatrixRotationPart(l, linkRotation);
  MatrixRotationPart(element->link.restMatrix, restRotation);
  // For a pure rotation the transpose is the inverse, so this undoes the rest rotation.
  MatrixTranspose(restRotation, restRotation);
  *out = Product(m, linkRotation, restRotation);
}
