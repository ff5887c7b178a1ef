#pragma once
// The questions commands ask of an owner's map list: how many maps of a
// type, the first of a type or of a role and projection, the maps in effect
// at a frame, and the maps a texture list marked.  Nodes of the list that
// are not map records are passed over.
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "animator/scene/map_record.h"

std::int32_t CountNodesOfType(const Atlas::ObjectNode* head, std::int16_t mapType);
MapRecord* ListFindType(Atlas::ObjectNode* head, std::int16_t mapType);
MapRecord* ListFindClassProjection(Atlas::ObjectNode* head, std::int16_t role, std::int16_t projection);
// The maps of the type that are switched on and, when a frame is given,
// start at or before it.
std::int32_t CountWithinLimit(const Atlas::ObjectNode* head, std::int16_t mapType,
                              std::optional<std::int32_t> frame = std::nullopt);
// Links the map right after hint, whatever the keys; at the front without
// a hint, at the end when hint is not one of the list's nodes.  Answers the
// head.
Atlas::ObjectNode* ListInsertOrderedAfter(Atlas::ObjectNode* head, Atlas::ObjectNode* map, Atlas::ObjectNode* hint);
// Moves the marked maps (list mark bit 2) into a list of their own, in
// their order, given in *marked (null for none); answers the rest.  Without
// an out argument nothing moves.
Atlas::ObjectNode* ListExtractFlagged(Atlas::ObjectNode* head, Atlas::ObjectNode** marked);

// The maps of a list by node id, made once for a walk over many rows: a
// lookup per row would walk the list for each row.  Of maps sharing an id
// the first is found, as a walk finds it.  The list must not change while
// the index is used.
class MapIndexById {
 public:
  explicit MapIndexById(Atlas::ObjectNode* head);
  MapRecord* Find(std::int32_t id) const;

 private:
  std::unordered_map<std::int32_t, MapRecord*> byId_;
};
