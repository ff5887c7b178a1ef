#include "animator/elements/records/effector_bone_maps.h"

#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element_kind.h"

bool Effector_BindStrengthMap(Element* effector, Element* group, GroupMapEntry* map) {
  if (!effector || !group || !map || Atlas::ObjectNodeKind(effector) != kKindEffector) return false;
  auto& maps = static_cast<EffectorElement*>(effector)->boneMaps;
  for (const EffectorBoneMap& b : maps)
    if (b.map == map || b.group == group) return false;
  maps.push_back({group, map});
  return true;
}
