#include "animator/elements/bone_geometry.h"

#include <algorithm>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/effector_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_part_records.h"
#include "base/math/matrix.h"

namespace {

constexpr std::uint32_t kBoundsMask = 0x7ffff000u;
constexpr std::uint32_t kRedrawMask = 0x7fffff00u;

// v·M (or v·Mᵀ) of the rotation part.
void Rotate(double v[3], const Atlas::Matrix4& m, bool transposed) {
  double out[3] = {0, 0, 0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) out[j] += v[i] * (transposed ? m.m[j][i] : m.m[i][j]);
  std::copy(out, out + 3, v);
}

std::vector<Element*> DirectChildren(const Element* effector) {
  std::vector<Element*> out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_GetParent(e) == effector) out.push_back(e);
  return out;
}

template <class Change>
void ChangePivot(Element* child, Change change) {
  HierarchyLink link;
  Element_GetBaseFrame(child, &link);
  double u[3];
  LinkGetPivotOffset(&link, u);
  change(u);
  LinkSetPivotOffset(&link, u);
  Element_SetBaseFrame(child, link);
}

void Follow(Element* child) {
  Element_SetChannelTiming(child, gProjectTime.timeMode);
  Constraints_EvaluateFor(child);
}

}  // namespace

bool EffectorCarryChild(Element* effector, Element* child, double distance) {
  if (!effector || !child) return false;
  effector->kindData.storedLength = EffectorLength(effector);
  Atlas::Matrix4 r;
  Element_GetOrientationMatrix(effector, &r);
  ChangePivot(child, [&](double u[3]) {
    Rotate(u, r, true);
    u[2] += distance;
    Rotate(u, r, false);
  });
  return true;
}

bool EffectorCarryChildren(Element* effector, double distance) {
  for (Element* child : DirectChildren(effector)) EffectorCarryChild(effector, child, distance);
  return true;
}

bool EffectorLengthChanged(Element* effector, double oldLength, double newLength) {
  const std::vector<Element*> children = DirectChildren(effector);
  for (Element* child : children) {
    Undo_RecordBaseFrame(child);
    EffectorCarryChild(effector, child, newLength - oldLength);
    Follow(child);
  }
  if (children.empty()) return false;
  Element_PostChange(kChangeSceneBounds, nullptr, kBoundsMask);
  Element_PostChange(kChangeRedrawViews, nullptr, kRedrawMask);
  return true;
}

bool EffectorSetBoneVector(Element* effector, const double vector[3]) {
  if (!EffectorRecord(effector)) return false;
  Atlas::Matrix4 before, after;
  Element_GetOrientationMatrix(effector, &before);
  std::copy(vector, vector + 3, effector->kindData.directionVector);
  Element_GetOrientationMatrix(effector, &after);
  for (Element* child : DirectChildren(effector)) {
    ChangePivot(child, [&](double u[3]) {
      Rotate(u, before, true);
      Rotate(u, after, false);
    });
    Follow(child);
  }
  return true;
}
