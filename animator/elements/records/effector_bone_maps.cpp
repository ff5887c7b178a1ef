#include "animator/elements/records/effector_bone_maps.h"

#include <vector>

#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_kind.h"

bool Effector_BindStrengthMap(Element* effector, Element* group, GroupMapEntry* map) {
  if (!effector || !group || !map || Atlas::ObjectNodeKind(effector) != kKindEffector) return false;
  auto& maps = static_cast<EffectorElement*>(effector)->boneMaps;
  for (const EffectorBoneMap& b : maps)
    if (b.map == map || b.group == group) return false;
  maps.push_back({group, map});
  return true;
}

bool Effector_HasStrengthMap(const Element* effector, const GroupMapEntry* map) {
  if (!effector || !map || Atlas::ObjectNodeKind(effector) != kKindEffector) return false;
  for (const EffectorBoneMap& b : static_cast<const EffectorElement*>(effector)->boneMaps)
    if (b.map == map) return true;
  return false;
}

std::vector<Element*> Effectors_UsingStrengthMap(const GroupMapEntry* map) {
  std::vector<Element*> out;
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
    if (Effector_HasStrengthMap(e, map)) out.push_back(e);
  return out;
}

void Effectors_ForgetStrengthMap(const GroupMapEntry* map) {
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
    std::erase_if(static_cast<EffectorElement*>(e)->boneMaps, [&](const EffectorBoneMap& b) { return b.map == map; });
}
