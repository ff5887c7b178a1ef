/*
 * Writes and replays the undo records of objects hung on elements. A writer finds the object's
 * place by searching the elements' lists, then stores the owner as kind and place plus the ids or
 * position needed to find it again. Replaying a creation unlinks and frees the object; replaying a
 * deletion reads a fresh object and links it back; replaying data reads the stored contents over
 * the live object. Each replay must read its fields in exactly the order its writer wrote them.
 * Object contents, construction and freeing go through the installed transfer services, and
 * replays report what changed through flags and layout row marks.
 */
#include "animator/scene/undo_subobject_records.h"

#include "animator/scene/deformation_records.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

namespace {

// Row codes handed to MarkRow: the first after a change to texture maps, the second after a change
// to deformations or morph records.
constexpr std::int32_t kLayoutRowMaps = 1000000;
constexpr std::int32_t kLayoutRowDeformations = 40000;

// Takes only nodes of a deformation list: the cast to MorphSet is not checked. Null gives an empty
// list, so callers can chain lookups.
Atlas::ObjectNode* MorphsOf(Atlas::ObjectNode* deformation) {
  return deformation ? static_cast<MorphSet*>(deformation)->records : nullptr;
}
Atlas::ObjectNode* TargetsOf(Atlas::ObjectNode* record) {
  return record ? static_cast<MorphRecord*>(record)->targets : nullptr;
}

// The head of the list of that kind on the element (maps, deformations,
// constraints, map entries).
Atlas::ObjectNode* ListOf(Element* e, std::uint16_t kind) {
  // Maps and deformations are asked for only when the element has a channel list, and map entries
  // only when it has a group record. Otherwise the list counts as empty, so a search can run over
  // elements of every kind.
  switch (kind) {
    case kUndoObjectTextureMap: return Element_HasChannelList(e) ? Element_GetTextureMaps(e) : nullptr;
    case kUndoObjectDeformation: return Element_HasChannelList(e) ? Element_GetDeformations(e) : nullptr;
    case kUndoObjectConstraint: return Element_GetLinkedObject(e);
    case kUndoObjectMapEntry: {
      GroupElement* g = Group_Record(e);
      return g ? g->strengthMaps : nullptr;
    }
    default: return nullptr;
  }
}

// Counterpart of ListOf. Unlinking or inserting at the front can change the head, so callers store
// the returned head back through here after each such edit.
void SetListOf(Element* e, std::uint16_t kind, Atlas::ObjectNode* head) {
  switch (kind) {
    case kUndoObjectTextureMap: Element_SetTextureMaps(e, head); break;
    case kUndoObjectDeformation: Element_SetDeformations(e, head); break;
    case kUndoObjectConstraint: Element_SetLinkedObject(e, head); break;
    case kUndoObjectMapEntry:
      if (GroupElement* g = Group_Record(e)) g->strengthMaps = head;
      break;
    default: break;
  }
}

// Six bytes: the kind in two, then the place among elements of that kind in four. ReadOwner takes
// them back in the same order.
void WriteOwner(Atlas::Strm_Stream& s, const Element* owner) {
  Atlas::Strm_Write16Native(s, Atlas::ObjectNodeKind(owner));
  Atlas::Strm_Write32Native(s, std::uint32_t(Element_IndexInKind(owner)));
}

// Both fields are read before they are judged, so the stream moves on by the same six bytes even
// when the result is null. A kind or place of zero or less names no element.
Element* ReadOwner(Atlas::Strm_Stream& s) {
  auto kind = std::int16_t(Atlas::Strm_Read16Native(s));
  auto index = std::int32_t(Atlas::Strm_Read32Native(s));
  return kind > 0 && index > 0 ? Element_NthOfKind(kind, index) : nullptr;
}

// Id 0 stands for no node, which InsertAfterId takes to mean the front of the list.
std::int32_t IdOf(const Atlas::ObjectNode* node) { return node ? node->id : 0; }

UndoTransferServices& Transfers() {
  UndoTransferServices* t = UndoTransfers::Get();
  if (!t) throw Atlas::Strm_FormatErrorX();  // written with them
  return *t;
}

// Does nothing while no groups service is installed, so a replay still works without the layout.
void MarkRow(Element* owner, std::int32_t code) {
  if (GroupsServices* groups = Groups::Get()) groups->Layout_MarkRow(owner, code);
}

// Links node after the node of that id in the list (at the front for 0 or
// an id not found); answers the new head.
Atlas::ObjectNode* InsertAfterId(Atlas::ObjectNode* head, Atlas::ObjectNode* node, std::int32_t id) {
  Atlas::ObjectNode* after = id ? Atlas::ObjectNodeFindID(head, id) : nullptr;
  if (after) {
    Atlas::ObjectNodeInsertAfter(after, node);
    return head;
  }
  // With an empty list there is nothing to move in front of: the node alone becomes the list.
  if (head) Atlas::ObjectNodeMoveToFront(head, node);
  return node;
}

}  // namespace

bool Undo_IsSubObjectKind(std::uint16_t kind) {
  switch (kind) {
    case kUndoObjectTextureMap: case kUndoObjectDeformation: case kUndoObjectMorphRecord:
    case kUndoObjectMorphTarget: case kUndoObjectConstraint: case kUndoObjectMapEntry: return true;
    default: return false;
  }
}

// Searches all elements in list order and stops at the first list that holds the object. Morph
// records and targets lie deeper, so for them each element's deformations are walked too, and the
// place also names the deformation and, for a target, the morph record.
UndoSubObjectPlace Undo_FindSubObjectPlace(Atlas::ObjectNode* object) {
  UndoSubObjectPlace place;
  const std::uint16_t kind = Atlas::ObjectNodeKind(object);
  if (kind == kUndoObjectRotoscopeLayer) {
    // Cameras keep their layers where only their owner's side can look.
    if (SceneOwnerServices* owners = SceneOwners::Get()) place.owner = owners->RotoscopeLayer_Owner(object, &place.position);
    // Positions count from 1, so a smaller one means the layer was not found and the owner is
    // dropped.
    if (place.position < 1) place.owner = nullptr;
    return place;
  }
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (kind == kUndoObjectMorphRecord || kind == kUndoObjectMorphTarget) {
      for (Atlas::ObjectNode* d = ListOf(e, kUndoObjectDeformation); d; d = d->next)
        for (Atlas::ObjectNode* m = MorphsOf(d); m; m = m->next) {
          Atlas::ObjectNode* list = kind == kUndoObjectMorphRecord ? MorphsOf(d) : TargetsOf(m);
          // An index of 0 means the list does not hold the object. For a morph record the list
          // searched is the deformation's own; for a target it is that of the current record m.
          if (std::int32_t n = Atlas::ObjectNodeIndexOf(list, object)) {
            place = {e, d, kind == kUndoObjectMorphTarget ? m : nullptr, n};
            return place;
          }
          if (kind == kUndoObjectMorphRecord) break;  // the list was searched once
        }
      continue;
    }
    if (std::int32_t n = Atlas::ObjectNodeIndexOf(ListOf(e, kind), object)) {
      place.owner = e;
      place.position = n;
      return place;
    }
  }
  return place;
}

// Only groups are searched. The position counts entries from 1, so a map used by a group's third
// entry gives 3, a value Undo_SubObjectAt accepts for that group.
UndoSubObjectPlace Undo_FindMapEntryOfMap(Atlas::ObjectNode* map) {
  UndoSubObjectPlace place;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
    std::int32_t n = 1;
    for (Atlas::ObjectNode* entry = ListOf(g, kUndoObjectMapEntry); entry; entry = entry->next, ++n)
      if (static_cast<GroupMapEntry*>(entry)->map == map) {
        place.owner = g;
        place.position = n;
        return place;
      }
  }
  return place;
}

// The range is checked before the lookup: with three nodes, positions 1 to 3 give a node, while 0
// and 4 give null.
Atlas::ObjectNode* Undo_SubObjectAt(Element* owner, std::uint16_t kind, std::int32_t position) {
  Atlas::ObjectNode* head = owner ? ListOf(owner, kind) : nullptr;
  return head && position >= 1 && position <= Atlas::ObjectNodeCount(head) ? Atlas::ObjectNodeAt(head, position)
                                                                            : nullptr;
}

// Nothing reaches the stream until an owner is found, so false leaves no partial record. The order
// is kind, position, owner, parent ids, own id. Deformations, morph records and targets carry
// their own id because replay finds them by it, while maps, constraints and rotoscope layers are
// found by position.
bool Undo_WriteSubObjectCreation(Atlas::Strm_Stream& s, Atlas::ObjectNode* object) {
  const std::uint16_t kind = Atlas::ObjectNodeKind(object);
  const UndoSubObjectPlace place = Undo_FindSubObjectPlace(object);
  if (!place.owner) return false;
  Atlas::Strm_Write16Native(s, kind);
  Atlas::Strm_Write32Native(s, std::uint32_t(place.position));
  WriteOwner(s, place.owner);
  if (kind == kUndoObjectMorphTarget) {
    Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(place.deformation)));
    Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(place.morphRecord)));
  } else if (kind == kUndoObjectMorphRecord) {
    Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(place.deformation)));
  }
  if (kind == kUndoObjectDeformation || kind == kUndoObjectMorphRecord || kind == kUndoObjectMorphTarget)
    Atlas::Strm_Write32Native(s, std::uint32_t(object->id));
  return true;
}

// Must run while the object is still linked, since both its place and its predecessor's id are
// taken from the live lists. The header comes first, then the ids that locate the parent, then the
// whole contents.
bool Undo_WriteSubObjectDeletion(Atlas::Strm_Stream& s, Atlas::ObjectNode* object) {
  const std::uint16_t kind = Atlas::ObjectNodeKind(object);
  UndoSubObjectPlace place;
  // Display meshes and plug-in records hang on no element, so no place is searched and a missing
  // owner is not a failure for them.
  const bool ownerless = kind == kUndoObjectDisplayMesh || kind == kUndoObjectPlugIn;
  if (!ownerless) {
    place = Undo_FindSubObjectPlace(object);
    if (!place.owner) return false;
  }
  Atlas::Strm_Write16Native(s, kind);
  Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(object->previous)));
  Atlas::Strm_Write32Native(s, std::uint32_t(object->id));
  if (ownerless) {
    // Ten bytes of filler stand where other kinds have the six-byte owner; the replay reads the
    // same three fields and drops them.
    Atlas::Strm_Write16Native(s, 0);  // no parent and no link
    Atlas::Strm_Write32Native(s, std::uint32_t(-1));
    Atlas::Strm_Write32Native(s, 0);
  } else {
    WriteOwner(s, place.owner);
  }
  // The predecessor's id is written a second time for these kinds, after any parent ids. Replay
  // lets this copy replace the one from the header, so both the order and the repetition belong to
  // the record's layout.
  switch (kind) {
    case kUndoObjectDeformation: Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(object->previous))); break;
    case kUndoObjectMorphRecord:
      Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(place.deformation)));
      Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(object->previous)));
      break;
    case kUndoObjectMorphTarget:
      Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(place.deformation)));
      Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(place.morphRecord)));
      Atlas::Strm_Write32Native(s, std::uint32_t(IdOf(object->previous)));
      break;
    default: break;
  }
  // Mode 1 writes and mode 0 reads. The contents come last because replay needs the owner before
  // it can make the object that receives them.
  Transfers().TransferSubObject(s, kind, object, place.owner, 1);
  return true;
}

bool Undo_WriteSubObjectData(Atlas::Strm_Stream& s, Atlas::ObjectNode* object) {
  const std::uint16_t kind = Atlas::ObjectNodeKind(object);
  // Only these two kinds have data records, which lets the replay treat whatever is not a texture
  // map as a map entry.
  if (kind != kUndoObjectTextureMap && kind != kUndoObjectMapEntry) return false;
  const UndoSubObjectPlace place = Undo_FindSubObjectPlace(object);
  if (!place.owner) return false;
  Atlas::Strm_Write16Native(s, kind);
  Atlas::Strm_Write32Native(s, std::uint32_t(place.position));
  WriteOwner(s, place.owner);
  Transfers().TransferSubObject(s, kind, object, place.owner, 1);
  return true;
}

namespace {

// Flags are only added, so those set by earlier records replayed into the same set remain.
void SetFlags(UndoReplayFlags& flags, std::initializer_list<int> which) {
  for (int f : which) flags.set(std::size_t(f));
}

// Unlinks the node from the element's list of the kind and frees it.
void RemoveFromOwner(Element* owner, std::uint16_t kind, Atlas::ObjectNode* node) {
  // The new head is stored before the node is freed, so the owner's list never points at freed
  // memory.
  SetListOf(owner, kind, Atlas::ObjectNodeUnlink(ListOf(owner, kind), node));
  Transfers().FreeSubObject(kind, node);
}

}  // namespace

void Undo_ReplaySubObjectCreation(Atlas::Strm_Stream& s, std::uint16_t kind, std::int32_t index,
                                  UndoReplayFlags& flags) {
  // The whole body is read before the owner is tested, so a record whose owner cannot be found
  // still leaves the stream at its end.
  Element* owner = ReadOwner(s);
  std::int32_t deformationId = 0, recordId = 0, ownId = 0;
  if (kind == kUndoObjectMorphTarget) {
    deformationId = std::int32_t(Atlas::Strm_Read32Native(s));
    recordId = std::int32_t(Atlas::Strm_Read32Native(s));
  } else if (kind == kUndoObjectMorphRecord) {
    deformationId = std::int32_t(Atlas::Strm_Read32Native(s));
  }
  if (kind == kUndoObjectDeformation || kind == kUndoObjectMorphRecord || kind == kUndoObjectMorphTarget)
    ownId = std::int32_t(Atlas::Strm_Read32Native(s));
  if (!owner) return;
  switch (kind) {
    case kUndoObjectTextureMap:
    case kUndoObjectConstraint: {
      Atlas::ObjectNode* head = ListOf(owner, kind);
      // A position outside the current list means there is nothing to remove: the replay returns
      // and sets no flag.
      if (index < 1 || index > Atlas::ObjectNodeCount(head)) return;
      Atlas::ObjectNode* node = Atlas::ObjectNodeAt(head, index);
      // A made map made its channels in its owner without recording them:
      // they go with it.
      if (kind == kUndoObjectTextureMap)
        if (SceneOwnerServices* owners = SceneOwners::Get()) owners->TextureMap_DeleteChannels(node);
      // Must follow the channel deletion above, which is still given the node; this call frees it.
      RemoveFromOwner(owner, kind, node);
      if (kind == kUndoObjectTextureMap) {
        SetFlags(flags, {1});
        MarkRow(owner, kLayoutRowMaps);
      } else {
        SetFlags(flags, {18});
      }
      return;
    }
    case kUndoObjectRotoscopeLayer:
      if (SceneOwnerServices* owners = SceneOwners::Get())
        if (owners->RotoscopeLayer_RemoveAt(owner, index)) SetFlags(flags, {2, 73, 77});
      return;
    case kUndoObjectMapEntry:
      // The entry made last stands first.
      if (Atlas::ObjectNode* first = ListOf(owner, kind)) RemoveFromOwner(owner, kind, first);
      SetFlags(flags, {4});
      return;
    case kUndoObjectDeformation:
      if (Atlas::ObjectNode* d = Atlas::ObjectNodeFindID(ListOf(owner, kind), ownId)) RemoveFromOwner(owner, kind, d);
      break;
    case kUndoObjectMorphRecord:
    case kUndoObjectMorphTarget: {
      // The parent is found by id rather than position, so changes in the order of the
      // deformations do not matter. Without it neither list can be reached, and nothing is marked.
      auto* d = static_cast<MorphSet*>(Atlas::ObjectNodeFindID(ListOf(owner, kUndoObjectDeformation), deformationId));
      if (!d) return;
      if (kind == kUndoObjectMorphRecord) {
        if (Atlas::ObjectNode* m = Atlas::ObjectNodeFindID(d->records, ownId)) {
          d->records = Atlas::ObjectNodeUnlink(d->records, m);
          Transfers().FreeSubObject(kind, m);
        }
      } else {
        // Two steps by id: the morph record first, then the target within it. If either is absent,
        // nothing is unlinked.
        auto* m = static_cast<MorphRecord*>(Atlas::ObjectNodeFindID(d->records, recordId));
        if (Atlas::ObjectNode* t = m ? Atlas::ObjectNodeFindID(m->targets, ownId) : nullptr) {
          m->targets = Atlas::ObjectNodeUnlink(m->targets, t);
          m->lastTarget = nullptr;  // it may be the one freed
          Transfers().FreeSubObject(kind, t);
        }
      }
      break;
    }
    default: return;
  }
  // Morph targets get no row mark, but all three kinds that arrive here set the flags below.
  if (kind != kUndoObjectMorphTarget) MarkRow(owner, kLayoutRowDeformations);
  SetFlags(flags, {16, 73});
}

// Reads the owner and parent ids, fills a fresh object from the stream, then links it into its
// list. In the last switch, a return means the object has been taken over and a break means it
// found no place, which leads to the free at the end.
void Undo_ReplaySubObjectDeletion(Atlas::Strm_Stream& s, std::uint16_t kind, std::int32_t beforeId, std::int32_t id,
                                  UndoReplayFlags& flags) {
  UndoTransferServices& transfers = Transfers();
  Element* owner = nullptr;
  if (kind == kUndoObjectDisplayMesh || kind == kUndoObjectPlugIn) {
    Atlas::Strm_Read16Native(s);  // parent kind, parent id, link id: none for these
    Atlas::Strm_Read32Native(s);
    Atlas::Strm_Read32Native(s);
  } else {
    owner = ReadOwner(s);
  }
  std::int32_t deformationId = 0, recordId = 0;
  switch (kind) {
    // Replaces the beforeId passed in with the copy stored in the body.
    case kUndoObjectDeformation: beforeId = std::int32_t(Atlas::Strm_Read32Native(s)); break;
    case kUndoObjectMorphRecord:
      deformationId = std::int32_t(Atlas::Strm_Read32Native(s));
      beforeId = std::int32_t(Atlas::Strm_Read32Native(s));
      break;
    case kUndoObjectMorphTarget:
      deformationId = std::int32_t(Atlas::Strm_Read32Native(s));
      recordId = std::int32_t(Atlas::Strm_Read32Native(s));
      beforeId = std::int32_t(Atlas::Strm_Read32Native(s));
      break;
    default: break;
  }
  // Read into a fresh object; one that has no place to go is freed again.
  Atlas::ObjectNode* object = transfers.NewSubObject(kind, owner);
  if (!object) throw Atlas::Strm_FormatErrorX();
  try {
    transfers.TransferSubObject(s, kind, object, owner, 0);
  } catch (...) {
    // Not yet linked into a list by this function, so a failed read has to free it here before the
    // exception goes on.
    transfers.FreeSubObject(kind, object);
    throw;
  }
  // The old id is put back because other records name deformations, morph records, targets and
  // predecessors by id; under a new one their lookups would miss it.
  Atlas::ObjectNodeSetID(object, id);
  // Stays null without an owner or for id 0, so the morph cases below fall through to the free.
  MorphSet* deformation = owner && deformationId
                                 ? static_cast<MorphSet*>(Atlas::ObjectNodeFindID(ListOf(owner, kUndoObjectDeformation), deformationId))
                                 : nullptr;
  switch (kind) {
    case kUndoObjectDisplayMesh: {
      DisplayMeshServices* meshes = DisplayMeshes::Get();
      if (!meshes) break;
      // Stays null when no mesh has the stored id, and is then passed on as no predecessor. The
      // casts treat a display mesh as an object node to reach its id.
      GroupDisplayMesh* after = nullptr;
      if (SceneOwnerServices* owners = SceneOwners::Get())
        for (GroupDisplayMesh* m = owners->MeshList_First(); m && !after; m = owners->MeshList_Next(m))
          if (reinterpret_cast<Atlas::ObjectNode*>(m)->id == beforeId) after = m;
      meshes->MeshListAdd(after, reinterpret_cast<GroupDisplayMesh*>(object));
      SetFlags(flags, {78});
      return;
    }
    case kUndoObjectPlugIn:
      // A return and not a break: the free at the end would destroy a record that is already in
      // use.
      return;  // made at the front of the plug-in list and attached as it was read
    case kUndoObjectTextureMap:
    case kUndoObjectDeformation:
      if (!owner) break;
      SetListOf(owner, kind, InsertAfterId(ListOf(owner, kind), object, beforeId));
      if (kind == kUndoObjectTextureMap) {
        MarkRow(owner, kLayoutRowMaps);
      } else {
        MarkRow(owner, kLayoutRowDeformations);
        SetFlags(flags, {14});
      }
      return;
    case kUndoObjectMorphRecord:
      if (!deformation) break;
      deformation->records = InsertAfterId(deformation->records, object, beforeId);
      // Run over the owner's whole deformation list once the record is in, so that the newly made
      // node is covered as well.
      MorphSetList_LinkOwners(Element_GetDeformations(owner), owner);
      MarkRow(owner, kLayoutRowDeformations);
      SetFlags(flags, {14});
      return;
    case kUndoObjectMorphTarget: {
      // Needs both levels: without the deformation or the morph record there is no list for the
      // target, and it is freed.
      auto* record = deformation ? static_cast<MorphRecord*>(Atlas::ObjectNodeFindID(deformation->records, recordId)) : nullptr;
      if (!record) break;
      record->targets = InsertAfterId(record->targets, object, beforeId);
      MorphSetList_LinkOwners(Element_GetDeformations(owner), owner);
      SetFlags(flags, {14});
      return;
    }
    case kUndoObjectConstraint: {
      if (!owner || !Element_IsFull(owner)) break;
      // Constraints go to the end of the list, whatever predecessor was stored. The head therefore
      // changes only if the list was empty, and only then is it stored.
      Atlas::ObjectNode* head = ListOf(owner, kind);
      Atlas::ObjectNodeInsertAfter(head ? Atlas::ObjectNodeLast(head) : nullptr, object);
      if (!head) SetListOf(owner, kind, object);
      return;
    }
    case kUndoObjectMapEntry:
      if (!Group_Record(owner)) break;
      // Back at its old place: the undo records of its neighbours, its
      // strokes among them, name entries by their places in the list.
      SetListOf(owner, kind, InsertAfterId(ListOf(owner, kind), object, beforeId));
      return;
    default: break;
  }
  // Reached only through a break, so the object is in no list and nothing else will free it.
  transfers.FreeSubObject(kind, object);
}

// Finds the object by owner and position and reads the stored contents into it. If it is no longer
// there, the contents are still read, into an object that is thrown away, so that the next record
// starts at the right place in the stream.
void Undo_ReplaySubObjectData(Atlas::Strm_Stream& s, std::uint16_t kind, std::int32_t position,
                              UndoReplayFlags& flags) {
  Element* owner = ReadOwner(s);
  Atlas::ObjectNode* head = owner ? ListOf(owner, kind) : nullptr;
  Atlas::ObjectNode* object =
      head && position >= 1 && position <= Atlas::ObjectNodeCount(head) ? Atlas::ObjectNodeAt(head, position) : nullptr;
  if (!object) {
    // Passed over through a scratch object of the kind.
    UndoTransferServices& transfers = Transfers();
    // The owner may be null here, when the element itself was not found.
    Atlas::ObjectNode* scratch = transfers.NewSubObject(kind, owner);
    if (!scratch) throw Atlas::Strm_FormatErrorX();
    try {
      transfers.TransferSubObject(s, kind, scratch, owner, 0);
    } catch (...) {
      transfers.FreeSubObject(kind, scratch);
      throw;
    }
    transfers.FreeSubObject(kind, scratch);
    return;
  }
  // Read into the live node itself rather than a replacement, so it keeps its place in the list
  // and the positions stored in other records still hold.
  Transfers().TransferSubObject(s, kind, object, owner, 0);
  if (kind == kUndoObjectTextureMap) {
    MarkRow(owner, kLayoutRowMaps);
    SetFlags(flags, {1});
  } else {
    SetFlags(flags, {4});
  }
}
