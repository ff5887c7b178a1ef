#pragma once
// Undo records of the objects that hang off elements: display meshes (7),
// plug-in records (9),
// texture maps (12), deformations (18), morph records (19), morph targets
// (20), constraints (23) and group map entries (24).  A sub-object is named
// by its owner element (kind and place within kind), the ids of the
// deformation and morph record it hangs in, and its own place or id.
#include <cstdint>

#include "animator/scene/undo_replay.h"

struct Element;
namespace Atlas {
struct ObjectNode;
class Strm_Stream;
}  // namespace Atlas

constexpr std::uint16_t kUndoObjectDisplayMesh = 7;
constexpr std::uint16_t kUndoObjectPlugIn = 9;
constexpr std::uint16_t kUndoObjectTextureMap = 12;
constexpr std::uint16_t kUndoObjectDeformation = 18;
constexpr std::uint16_t kUndoObjectMorphRecord = 19;
constexpr std::uint16_t kUndoObjectMorphTarget = 20;
constexpr std::uint16_t kUndoObjectConstraint = 23;
constexpr std::uint16_t kUndoObjectMapEntry = 24;
// Creations only: a camera's rotoscope layer, named as the others are.
constexpr std::uint16_t kUndoObjectRotoscopeLayer = 14;

bool Undo_IsSubObjectKind(std::uint16_t kind);

// Where a sub-object hangs; the owner is null when it hangs nowhere.
struct UndoSubObjectPlace {
  Element* owner = nullptr;
  Atlas::ObjectNode* deformation = nullptr;
  Atlas::ObjectNode* morphRecord = nullptr;
  std::int32_t position = 0;  // 1-based, in the list it is linked into
};
UndoSubObjectPlace Undo_FindSubObjectPlace(Atlas::ObjectNode* object);
// The group and the place of the map entry whose texture map this is (no
// owner when none).
UndoSubObjectPlace Undo_FindMapEntryOfMap(Atlas::ObjectNode* map);
// A map entry's field that holds a field of its texture map.
constexpr std::int32_t kFieldEntryMap = 40;
// A map entry's flag word (4 bytes) and its weight bytes (one per vertex);
// 10 is its name.
constexpr std::int32_t kFieldEntryFlags = 20;
constexpr std::int32_t kFieldEntryBytes = 30;
// Its display colour (4 bytes).
constexpr std::int32_t kFieldEntryColour = 21;
// The bones that weigh by a map entry, in the form the file transfers give
// it: recorded before the entry is deleted, so that undo gives it back to them.
constexpr std::int32_t kFieldEntryBones = 50;

// The map, constraint or map entry at that place of the owner's list (null
// when there is none).
Atlas::ObjectNode* Undo_SubObjectAt(Element* owner, std::uint16_t kind, std::int32_t position);

// The writers' bodies after the record kind; false when nothing was
// written (the object hangs nowhere).
bool Undo_WriteSubObjectCreation(Atlas::Strm_Stream& s, Atlas::ObjectNode* object);
bool Undo_WriteSubObjectDeletion(Atlas::Strm_Stream& s, Atlas::ObjectNode* object);
bool Undo_WriteSubObjectData(Atlas::Strm_Stream& s, Atlas::ObjectNode* object);

// Replay of the bodies, the kind (and for creations the index) already read.
void Undo_ReplaySubObjectCreation(Atlas::Strm_Stream& s, std::uint16_t kind, std::int32_t index,
                                  UndoReplayFlags& flags);
void Undo_ReplaySubObjectDeletion(Atlas::Strm_Stream& s, std::uint16_t kind, std::int32_t beforeId, std::int32_t id,
                                  UndoReplayFlags& flags);
void Undo_ReplaySubObjectData(Atlas::Strm_Stream& s, std::uint16_t kind, std::int32_t position,
                              UndoReplayFlags& flags);
