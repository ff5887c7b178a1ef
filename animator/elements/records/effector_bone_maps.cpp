/*
 * Thin calls onto the map list in each effector's record; the scene-wide ones walk the effectors
 * by kind and ask or change each list in turn.
 */
#include "animator/elements/records/effector_bone_maps.h"

#include <vector>

#include "animator/elements/records/effector_links.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"

bool Effector_BindStrengthMap(Element* effector, Element* group, GroupMapEntry* map) {
  // The list alone would accept a null group and fall back on the map's owner, so this test makes
  // the group compulsory.
  return group && EffectorMapListAdd(effector, map, group);
}

bool Effector_HasStrengthMap(const Element* effector, const GroupMapEntry* map) {
  return EffectorMapListContains(effector, map);
}

std::vector<Element*> Effectors_UsingStrengthMap(const GroupMapEntry* map) {
  std::vector<Element*> out;
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
    if (EffectorMapListContains(e, map)) out.push_back(e);
  return out;
}

void Effectors_ForgetStrengthMap(const GroupMapEntry* map) {
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e)) EffectorMapListRemove(e, map);
}
