/*
 * Sorts the texture maps of a world and a camera into lists by image kind, reads the switches of
 * those maps, and chooses the camera to show. The lists hold pointers to maps that stay in their
 * owners' lists, so they must be collected again once a map is removed. Nothing here changes a
 * map.
 */
#include "animator/materials/ibl/environment_maps.h"

#include <algorithm>

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "base/object_list.h"

void CollectEnvironmentMaps(const Element* element, EnvironmentCategories& categories) {
  if (!element) return;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(element); n; n = Atlas::ObjectNodeNext(n)) {
    auto* map = static_cast<MapRecord*>(n);
    const std::int32_t kind = MapTypeIndex(map->mapType);
    if (kind >= 0) categories[kind].push_back(map);
  }
}

void RecollectEnvironmentMaps(const Element* world, const Element* camera, EnvironmentCategories& categories) {
  for (auto& category : categories) category.clear();
  CollectEnvironmentMaps(world, categories);
  CollectEnvironmentMaps(camera, categories);
}

bool EnvironmentSwitchState(const MapRecord& map, EnvironmentSwitch which) {
  // The two bits have opposite senses: a set option bit means off, a set flag bit means linked.
  return which == EnvironmentSwitch::kOn ? !(map.options & 1u) : (map.mapFlags & (1u << 15)) != 0;
}

std::vector<MapRecord*> EnvironmentMapsLike(const EnvironmentCategories& categories, const MapRecord& clicked,
                                           EnvironmentSwitch which) {
  const bool state = EnvironmentSwitchState(clicked, which);
  // The matches are gathered before the caller changes a switch, so a change cannot affect which
  // maps are picked. The clicked map is among them when it is listed.
  std::vector<MapRecord*> out;
  for (const auto& category : categories)
    for (MapRecord* map : category)
      if (EnvironmentSwitchState(*map, which) == state) out.push_back(map);
  return out;
}

Element* PickEnvironmentCamera(const Element* world, Element* wanted, Element* viewElement,
                               std::vector<Element*>& cameras) {
  cameras.clear();
  if (!world) return nullptr;
  for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e)) cameras.push_back(e);
  // Only the pointer is compared, so a wanted camera that has left the scene is rejected without
  // being read.
  const auto listed = [&](const Element* e) { return e && std::find(cameras.begin(), cameras.end(), e) != cameras.end(); };
  if (listed(wanted)) return wanted;
  if (listed(viewElement)) return viewElement;
  return cameras.empty() ? nullptr : cameras.front();
}
