/*
 * Both matrix getters fetch a world matrix, current or saved, and share one helper that inverts it
 * and flips y.
 */
#include "animator/display/bounds/element_frame_queries.h"

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "base/math/matrix.h"

namespace {

constexpr int kSavedWorldMatrix = 8;

void InvertAndFlip(const Atlas::Matrix4& m, Atlas::Matrix4* out) {
  Atlas::Matrix4 inverse;
  if (!Atlas::MatrixInvert(m, inverse)) inverse = Atlas::Matrix4();
  // Points multiply as row vectors, so negating column 1, translation row included, negates the
  // resulting y. It also runs after a failed inversion, giving the identity with -1 in its second
  // diagonal place.
  for (auto& row : inverse.m) row[1] = -row[1];
  *out = inverse;
}

}  // namespace

void Element_GetInverseFlippedMatrix(const Element* element, Atlas::Matrix4* out) {
  if (!out) return;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  InvertAndFlip(world, out);
}

void Element_GetInverseFlippedSavedMatrix(const Element* element, Atlas::Matrix4* out) {
  if (!out) return;
  TransformRecord record;
  Element_CopyMatrixCache(element, &record);
  InvertAndFlip(Element_IsFull(element) && !Element_HasSkin(element) ? record.m[kSavedWorldMatrix] : Atlas::Matrix4(),
                out);
}

bool Element_HasLocalMatrix(const Element* element) { return element && Element_GetCachedMatrix0(element, nullptr); }
