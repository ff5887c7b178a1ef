/*
 * Searches, counts and relinks the nodes of an owner's map list. The queries share two walks that
 * take a test and skip nodes of other kinds. The functions that relink answer the list's head,
 * which may have changed, so the caller must store it.
 */
#include "animator/materials/maps/map_record_lists.h"

#include "animator/scene/map_record.h"
#include "base/object_list.h"

namespace {

// The kind is checked before the cast, so a node of another kind is never read as a map record.
const MapRecord* AsMap(const Atlas::ObjectNode* node) {
  return Atlas::ObjectNodeKind(node) == kObjectTextureMap ? static_cast<const MapRecord*>(node) : nullptr;
}

// The first map from `node` on that passes the test.
template <class Test>
MapRecord* FindMap(Atlas::ObjectNode* node, Test test) {
  for (; node; node = node->next)
    if (const MapRecord* map = AsMap(node); map && test(*map)) return static_cast<MapRecord*>(node);
  return nullptr;
}

template <class Test>
std::int32_t CountMaps(const Atlas::ObjectNode* node, Test test) {
  std::int32_t n = 0;
  for (; node; node = node->next)
    if (const MapRecord* map = AsMap(node); map && test(*map)) ++n;
  return n;
}

}  // namespace

std::int32_t CountNodesOfType(const Atlas::ObjectNode* head, std::int16_t mapType) {
  return CountMaps(head, [&](const MapRecord& m) { return m.mapType == mapType; });
}

MapRecord* ListFindType(Atlas::ObjectNode* head, std::int16_t mapType) {
  return FindMap(head, [&](const MapRecord& m) { return m.mapType == mapType; });
}

MapRecord* ListFindClassProjection(Atlas::ObjectNode* head, std::int16_t role, std::int16_t projection) {
  return FindMap(head, [&](const MapRecord& m) {
    return m.role == role && m.projection == projection;
  });
}

std::int32_t CountWithinLimit(const Atlas::ObjectNode* head, std::int16_t mapType, std::optional<std::int32_t> frame) {
  return CountMaps(head, [&](const MapRecord& m) {
    // The start frame itself is included: a map starting at 10 counts at frame 10 but not at 9.
    return !(m.options & kMapOptionOff) && m.mapType == mapType &&
           (!frame || *frame >= m.startFrame);
  });
}

Atlas::ObjectNode* ListInsertOrderedAfter(Atlas::ObjectNode* head, Atlas::ObjectNode* map, Atlas::ObjectNode* hint) {
  // Old links are dropped first, so that in an empty list the map stands alone as the head.
  Atlas::ObjectNodeClearLinks(map);
  if (!head) return map;
  if (!hint) {
    map->next = head;
    head->previous = map;
    return map;
  }
  // A hint of another list would link the map into that one.
  Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeIndexOf(head, hint) ? hint : Atlas::ObjectNodeLast(head), map);
  return head;
}

Atlas::ObjectNode* ListExtractFlagged(Atlas::ObjectNode* head, Atlas::ObjectNode** marked) {
  if (!marked) return head;
  *marked = nullptr;
  Atlas::ObjectNode* last = nullptr;
  for (Atlas::ObjectNode* node = head; node;) {
    // Taken before the node is moved, because moving it rewrites its links and the walk would
    // carry on in the marked list.
    Atlas::ObjectNode* next = node->next;
    const MapRecord* map = AsMap(node);
    if (map && (map->listMarks & kMapListMark)) {
      head = Atlas::ObjectNodeUnlink(head, node);
      // Appending after the last moved node keeps the order: from A, B, C, D with B and D marked,
      // *marked heads B, D and the answer heads A, C.
      Atlas::ObjectNodeInsertAfter(last, node);
      if (!last) *marked = node;
      last = node;
    }
    node = next;
  }
  return head;
}

MapIndexById::MapIndexById(Atlas::ObjectNode* head) {
  // emplace leaves an existing entry alone, which is what keeps the first of several maps with one
  // id.
  for (Atlas::ObjectNode* n = head; n; n = n->next)
    if (AsMap(n)) byId_.emplace(Atlas::ObjectNodeID(n), static_cast<MapRecord*>(n));
}

MapRecord* MapIndexById::Find(std::int32_t id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}
