#include "animator/elements/smoke_texture_matrix.h"

#include <algorithm>

#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy_link.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {
constexpr double kMinimumTextureScale = 1e-6;
}

void SmokeWorldToTextureMatrix(Element* element, Atlas::Matrix4* out) {
  SmokeElement* smoke = SmokeRecord(element);
  if (!smoke || !out) return;
  // The world matrix is L·S·Y with the link matrix L and the scale S first;
  // S divided by k makes it L·(1/k)·L⁻¹·W, whose inverse is W⁻¹·L·k·L⁻¹.
  // Link modes 1 and 3 with the unit-scale bit do not scale at all.
  const bool unitScale =
      Atlas::ObjectNodeLinkMode(smoke) != 2 && (Element_GetHierarchyFlags(smoke) >> kLinkUnitScale & 1u) != 0;
  // Not a number counts as the minimum, as 0 and below do.
  const double k = unitScale ? 1.0 : (smoke->secondVector[0] >= kMinimumTextureScale ? smoke->secondVector[0] : kMinimumTextureScale);
  Atlas::Matrix4 world, m;
  Element_GetWorldMatrix(smoke, &world);
  if (!Atlas::MatrixInvert(world, m)) return;
  HierarchyLink link;
  Element_GetBaseFrame(smoke, &link);
  Atlas::Matrix4 l, li;
  HierarchyLinkMatrix(&link, &l);
  HierarchyLinkMatrixInverse(&link, &li);
  Atlas::MatrixPostMultiply(m, l);
  Atlas::MatrixScale(m, k, k, k);
  Atlas::MatrixPostMultiply(m, li);
  *out = m;
}
