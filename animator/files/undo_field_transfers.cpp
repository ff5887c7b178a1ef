/*
 * Transfers single fields of scene objects to and from the undo stream when a plain copy of bytes
 * will not do. HasOwnFieldTransfer tells which kind and field pairs are handled here, and
 * TransferOwnField picks the routine for them. One routine serves both directions, so the order of
 * its calls is the layout of the data. Pointers are stored as ids or as list positions counted
 * from 1, and are looked up again on reading. When the object is gone, most fields are read into a
 * scratch record, which keeps the stream in step for what follows.
 */
#include "animator/files/undo_field_transfers.h"

#include <algorithm>

#include <vector>

#include "animator/elements/records/effector_bone_maps.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/attached_object_transfers.h"
#include "animator/files/element_transfers.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/files/linked_field_transfer.h"
#include "animator/files/rigid_body_records.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/rigid_body_services.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_subobject_records.h"
#include "animator/scene/map_record.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

using Atlas::Strm_Stream;

namespace {

// Used in the switches of both HasOwnFieldTransfer and TransferOwnField, which have to agree.
constexpr std::uint16_t kTextureMapKind = 12;
constexpr std::uint16_t kConstraintKind = 23;

// The mode may carry more than its direction, so it is reduced before the comparison. Both helpers
// give false for a mode that is neither, so "not writing" is a wider test than "reading".
bool Reading(int mode) { return TransferModeOf(mode) == kTransferRead; }
bool Writing(int mode) { return TransferModeOf(mode) == kTransferWrite; }

// Runs the transfer on the object, or read on a scratch record of the type.
template <class Record, class F>
void On(Atlas::ObjectNode* object, int mode, F transfer) {
  // With an object the mode goes through unchanged. Without one, a write puts nothing in the
  // stream, and any other mode reads the field into a scratch record to consume its bytes.
  if (object) {
    transfer(*static_cast<Record*>(object), mode);
  } else if (!Writing(mode)) {
    Record scratch;
    // The mode handed over here can differ from the caller's, so a transfer must use its own
    // parameter and not the mode it captured.
    transfer(scratch, kTransferRead);
  }
}

// The scene's photon bake settings, which every light's record carries.
void TransferPhotonBakeSettings(Strm_Stream& s, PhotonBakeSettings* b, int mode) {
  TransferInt32(s, &b->mode, mode);
  TransferInt32(s, &b->bakeTarget, mode);
  TransferFloat(s, &b->segmentLength, mode);
  TransferFloat(s, &b->segmentPercent, mode);
  TransferInt32(s, &b->useSegmentPercent, mode);
  TransferInt32(s, &b->segmentsCount, mode);
  TransferInt32(s, &b->showEdges, mode);
  // The colour bytes go from index 3 down to 0. Reading uses the same loop, so turning it round
  // would swap the channels of data already recorded.
  for (int i = 3; i >= 0; --i) TransferUInt8(s, &b->edgeColor[i], mode);
}

// Into the element's own record, made when it has none; read past with no element.
void ReadRigidBodyInto(Strm_Stream& s, RigidBodyProperties** own) {
  RigidBodyServices& bodies = RigidBodies::Require("rigid bodies");
  // A null `own` means there is no element; a null `*own` means an element without a record. The
  // new record is stored before it is filled, so it has an owner even if the read throws.
  if (own && !*own) *own = bodies.RigidBodyProperties_New();
  if (own) {
    TransferRigidBodyProperties(s, *own, kTransferRead);
    return;
  }
  // The bytes still have to be consumed, and only a real record can do that. It is freed on the
  // throwing path as well as on the normal one.
  RigidBodyProperties* scratch = bodies.RigidBodyProperties_New();
  try {
    TransferRigidBodyProperties(s, scratch, kTransferRead);
  } catch (...) {
    bodies.RigidBodyProperties_Free(scratch);
    throw;
  }
  bodies.RigidBodyProperties_Free(scratch);
}

}  // namespace

// The layout shared by light field 43 and texture map field 340.
void TransferWordRecord(Strm_Stream& s, WordRecord* record, int mode) {
  TransferInt32s(s, record->words, 3, mode);
  TransferDouble(s, &record->value, mode);
  TransferInt32(s, &record->last, mode);
}

// The linked element goes by id, so no pointer enters the stream. The text comes last because its
// length varies.
void TransferLightLink(Strm_Stream& s, LightLink* link, int mode) {
  TransferInt32(s, &link->mode, mode);
  TransferDoubles(s, link->values, 3, mode);
  TransferBools(s, link->flags, 2, mode);
  TransferElementId(s, &link->linked, mode);
  TransferFWString(s, &link->text, mode);
}

// Stores a count of 0 or 1 and then the set's place in the selection set list. A light using the
// third set writes 1 and 3. The place only names the same set while the list is in the order it
// had at recording.
void TransferLightPortSet(Strm_Stream& s, SelectionSet** set, int mode) {
  // The 4 is the size of the one position that each entry takes.
  const std::int32_t count = TransferCount(s, *set ? 1 : 0, 4, mode);
  // Cleared before the loop, so that a count of 0 leaves the light without a set.
  if (Reading(mode)) *set = nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t position = Writing(mode) ? Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), *set) : 0;
    TransferInt32(s, &position, mode);
    // A set that is gone since leaves the light without one.
    if (Reading(mode) && i == 0) *set = position >= 1 ? SelectionSet_AtIndex(position) : nullptr;
  }
}

void TransferString(Strm_Stream& s, FWString* text, int mode) { TransferFWString(s, text, mode); }

void TransferImageFileSpec(Strm_Stream& s, VideoImage::Vid_FileLocator* image, int mode) {
  TransferImageLocator(s, image, mode);
}

// The linked object goes by its position in the scene's element list, with 0 for none. A position
// that is read back is looked up in the list as it is then.
void TransferWorldLinks(Strm_Stream& s, WorldElement* world, int mode) {
  TransferInt32s(s, world->links, 3, mode);
  std::int32_t position = Writing(mode) && world->linkObject ? Element_IndexInGlobalList(world->linkObject) : 0;
  TransferInt32(s, &position, mode);
  if (Reading(mode))
    world->linkObject = position >= 1 ? static_cast<Element*>(Atlas::ObjectNodeAt(Element_ListHead(), position)) : nullptr;
}

void TransferIKLinks(Strm_Stream& s, IKHandleElement* handle, int mode) {
  TransferElementId(s, &handle->leaf, mode);
  TransferElementId(s, &handle->root, mode);
}

// The dialog's settings: the solver kind (21), the option word (23) and the
// position and orientation goals (24, 25); a new solver kind makes a new
// solver.
void TransferIKSetting(Strm_Stream& s, IKHandleElement* handle, std::int32_t field, int mode) {
  // The current value is fetched first, and an unknown field throws before a byte is moved.
  std::int32_t value = 0;
  switch (field) {
    case 21: value = handle->solverKind; break;
    case 23: value = std::int32_t(handle->optionWord); break;
    case 24: value = handle->optionA; break;
    case 25: value = handle->optionB; break;
    default: throw Atlas::Strm_FormatErrorX();
  }
  TransferInt32(s, &value, mode);
  // The setters run only on a read, so recording a setting never disturbs the handle.
  if (!Reading(mode)) return;
  switch (field) {
    case 21: IKHandleSetSolver(handle, value); break;
    case 23: handle->optionWord = std::uint32_t(value); break;
    case 24: IKHandleSetOptionA(handle, value != 0); break;
    // Only field 25 can get here, as the first switch threw for the rest. The options are set as
    // on or off, so any value but 0 counts as on.
    default: IKHandleSetOptionB(handle, value != 0); break;
  }
}

// Has to name the same pairs as TransferOwnField handles. A light or texture map field listed only
// here would end in the format error there. The same number can mean different things by kind: 29
// is the offset angles of an effector but the rigid body of a group.
bool HasOwnFieldTransfer(std::uint16_t kind, std::int32_t field) {
  switch (kind) {
    case kKindLight:
      return field == 40 || field == 41 || field == 43 || field == 49 || field == 57 || field == 59 || field == 60 || field == 64 || field == 65;
    case kKindLightingStage: return field == 30;
    case kKindEffector: return field == 22 || field == 26 || field == 28 || field == 29 || field == 30 || field == 33 || field == 34 || field == 35;
    case kKindGroup: return field == 27 || field == 29;
    case kKindSound: return field == 22 || field == 23;
    case kTextureMapKind: return field == 180 || field == 190 || field == 340 || field == 490 || field == 510;
    case kKindWorld: return field == 23;
    // Field 22 is the pair of chain ends; the others go through TransferIKSetting.
    case kKindIKHandle: return field >= 21 && field <= 25;
    case kConstraintKind: return field == 10 || field == 20;
    case kKindForce: return field == 20;
    case kObjectGroupMapEntry: return field == kFieldEntryBones;
    default: return false;
  }
}

// `data` is looked at only on writing, where it can hold the caller's old record in place of the
// object's present one. `owner` is used for group map entries and for the constraint engine data.
// A case that breaks out of the switch ends in the format error at the bottom.
void TransferOwnField(Strm_Stream& s, std::uint16_t kind, Atlas::ObjectNode* object, Element* owner,
                      std::int32_t field, const void* data, int mode) {
  switch (kind) {
    case kObjectGroupMapEntry: {
      // The entry's id and its bones' ids.  A deleted entry comes back with
      // its id but not at its old place in the list, so the entry is found
      // by its id; the bones still there take it again.
      auto* entry = static_cast<GroupMapEntry*>(object);
      std::int32_t id = Writing(mode) && entry ? Atlas::ObjectNodeID(entry) : 0;
      TransferInt32(s, &id, mode);
      std::vector<Element*> bones;
      // The bones are collected from the scene only on writing; afterwards the list is sized by
      // the count in the stream, and the ids fill it.
      if (Writing(mode) && entry) bones = Effectors_UsingStrengthMap(entry);
      const std::int32_t count = TransferCount(s, std::int32_t(bones.size()), 4, mode);
      if (!Writing(mode)) bones.assign(std::size_t(count), nullptr);
      for (Element*& bone : bones) TransferElementId(s, &bone, mode);
      GroupElement* group = Reading(mode) ? Group_Record(owner) : nullptr;
      // The entry must already be back in its group when this is replayed. If it is not found, the
      // ids have still been read and no bone is bound.
      auto* restored = group && id ? static_cast<GroupMapEntry*>(Atlas::ObjectNodeFindID(group->strengthMaps, id)) : nullptr;
      if (restored)
        for (Element* bone : bones) Effector_BindStrengthMap(bone, owner, restored);
      return;
    }
    case kKindLight:
      switch (field) {
        case 43: {
          // Written from the caller's record, never restored: read and dropped.
          WordRecord record = Writing(mode) && data ? *static_cast<const WordRecord*>(data) : WordRecord{};
          TransferWordRecord(s, &record, Writing(mode) ? mode : kTransferRead);
          return;
        }
        case 40:
        case 41: {
          // The light's element reference 1 or 2, by id.
          SceneOwnerServices* owners = SceneOwners::Get();
          const std::int32_t n = field == 40 ? 1 : 2;
          Element* light = static_cast<Element*>(object);
          // Without the services or the light a null reference is written, which still puts an id
          // in the stream.
          Element* referred = Writing(mode) && owners && light ? owners->Light_ElementReference(light, n) : nullptr;
          TransferElementId(s, &referred, Writing(mode) ? mode : kTransferRead);
          if (Reading(mode) && owners && light) owners->Light_SetElementReference(light, n, referred);
          return;
        }
        case 49:
          On<LightElement>(object, mode, [&](LightElement& l, int m) { TransferLightObjectSets(s, &l.objectList, m); });
          return;
        case 57:
          On<LightElement>(object, mode, [&](LightElement& l, int m) {
            // This is a copy gathered from the light, so what was read has to be put back
            // explicitly.
            LightLink geometry = LightGeometryRecord(l);
            TransferLightLink(s, &geometry, m);
            if (Reading(m)) LightRestoreGeometryRecord(l, geometry);
          });
          return;
        case 59: On<LightElement>(object, mode, [&](LightElement& l, int m) { TransferUInt8(s, &l.photonFlags, m); }); return;
        case 60:
          On<LightElement>(object, mode, [&](LightElement& l, int m) { TransferLightPortSet(s, &l.portSet, m); });
          return;
        case 64:
          On<LightElement>(object, mode, [&](LightElement& l, int m) { TransferLocator(s, &l.photonMapSettings.file, m); });
          return;
        case 65: {
          PhotonBakeSettings scratch;
          // The settings belong to the scene, so replaying one light's record changes them for
          // all. The light only decides whether they are touched or the bytes go to the scratch.
          TransferPhotonBakeSettings(s, object ? &PhotonBakeSettings::Current() : &scratch, object ? mode : kTransferRead);
          return;
        }
        default: break;
      }
      break;
    case kKindLightingStage:
      On<StageElement>(object, mode, [&](StageElement& st, int m) { TransferSelectionSetPairs(s, &st.sets, m); });
      return;
    case kKindEffector:
    case kKindGroup: {
      if (kind == kKindGroup && field == 27) {
        // The group's link: the material by id (it is the group's attachment
        // 3) and the link mode, which an unlink changes with it.
        Element* group = static_cast<Element*>(object);
        GroupElement* record = group ? Group_Record(group) : nullptr;
        Element* material = Writing(mode) && record ? record->linkedMaterial : nullptr;
        std::int32_t linkMode = record ? record->materialLinkMode : 2;
        TransferElementId(s, &material, Writing(mode) ? mode : kTransferRead);
        TransferInt32(s, &linkMode, Writing(mode) ? mode : kTransferRead);
        if (Reading(mode) && record) {
          // The record's material and attachment 3 must name the same material, so both are set
          // here from the one that was read.
          Group_SetLinkedMaterial(group, material);
          Group_SetMaterialLinkMode(group, linkMode);
          Atlas::ObjectNodeSetAttachment(group, material, kAttachLightOrMaterial);
        }
        return;
      }
      if (field == 30) {
        On<EffectorElement>(object, mode, [&](EffectorElement& e, int m) { TransferSelectionSetPairs(s, &e.sets, m); });
        return;
      }
      if (kind == kKindEffector && field == 35) {
        // The weight-map list: each entry's flags and its map by the group's
        // place among groups and the map's place in the group, which an
        // undo finds as they were.
        auto* effector = static_cast<Element*>(object);
        EffectorElement* record = effector ? static_cast<EffectorElement*>(effector) : nullptr;
        // Brings the stored positions up to date with the map pointers, since only the positions
        // are written.
        if (Writing(mode) && record) EffectorMapListStorePositions(effector);
        const std::int32_t count =
            TransferCount(s, record ? std::int32_t(record->mapList.size()) : 0, 12, Writing(mode) ? mode : kTransferRead);
        std::vector<EffectorMapEntry> entries;
        for (std::int32_t i = 0; i < count; ++i) {
          // Each entry is three 32-bit words, which is the 12 given to the count.
          EffectorMapEntry e = Writing(mode) && record ? record->mapList[std::size_t(i)] : EffectorMapEntry{};
          std::int32_t words[3] = {std::int32_t(e.flags), e.groupPosition, e.mapPosition};
          TransferInt32s(s, words, 3, Writing(mode) ? mode : kTransferRead);
          e.flags = std::uint32_t(words[0]);
          e.groupPosition = words[1];
          e.mapPosition = words[2];
          if (Reading(mode)) entries.push_back(e);
        }
        if (Reading(mode) && record) {
          // Replaced only once all entries are read, so a read error part way leaves the old list
          // in place.
          record->mapList = std::move(entries);
          // Turns the positions back into map pointers. This has to come before the erase, because
          // entries fresh from the stream have no map yet and would all be dropped.
          EffectorMapListResolve(effector);
          std::erase_if(record->mapList, [](const EffectorMapEntry& e) { return !e.map; });
        }
        return;
      }
      if (kind == kKindEffector && (field == 22 || field == 28 || field == 34)) {
        // The region display switch, the falloff shape, or both bone colours.
        On<EffectorElement>(object, mode, [&](EffectorElement& e, int m) {
          if (field == 22) {
            TransferUInt8(s, &e.showRegion, m);
          } else if (field == 28) {
            TransferInt32(s, &e.falloffShape, m);
          } else {
            TransferByteQuad(s, &e.boneColor, m);
            TransferByteQuad(s, &e.boneSelectedColor, m);
          }
        });
        return;
      }
      if (kind == kKindEffector && (field == 26 || field == 29)) {
        // The joint vector, or the offset angles.
        On<EffectorElement>(object, mode, [&](EffectorElement& e, int m) {
          TransferDoubles(s, field == 26 ? e.kindData.directionVector : e.kindData.orientationAngles, 3, m);
        });
        return;
      }
      // What is left is the rigid body, field 33 of an effector and 29 of a group. `own` stays
      // null without an object, and the read then goes to a scratch record.
      RigidBodyProperties** own = nullptr;
      if (object) own = kind == kKindGroup ? &static_cast<GroupElement*>(object)->rigidBody
                                           : &static_cast<EffectorElement*>(object)->rigidBody;
      if (Writing(mode)) {
        // The caller's old record, else the element's own.
        auto* record = data ? static_cast<RigidBodyProperties*>(const_cast<void*>(data)) : (own ? *own : nullptr);
        // Thrown before any byte goes out, so no half record is left in the stream.
        if (!record) throw Atlas::FS_WriteErrorX();
        TransferRigidBodyProperties(s, record, mode);
        return;
      }
      ReadRigidBodyInto(s, own);
      return;
    }
    case kKindSound:
      // The main record (22) or the cue list (23).
      On<SoundElement>(object, mode, [&](SoundElement& snd, int m) {
        if (field == 22)
          TransferSoundMarker(s, &snd.marker, m);
        else
          TransferSoundCues(s, &snd.cues, m);
      });
      return;
    case kTextureMapKind:
      if (field == 180 || field == 190) {
        // An image file record: the map's first or second image.
        On<MapRecord>(object, mode, [&](MapRecord& m, int md) {
          TransferImageFileSpec(s, field == 180 ? &m.imageFile : &m.alphaFile, md);
        });
        return;
      }
      if (field == 340) {
        // Only a write can take the caller's record. The read goes through the map branch below,
        // which expects the same layout.
        if (Writing(mode) && data) {
          WordRecord record = *static_cast<const WordRecord*>(data);
          TransferWordRecord(s, &record, mode);
          return;
        }
        // The map's image sequence: first frame, limit, total, rate and loop mode.
        On<MapRecord>(object, mode, [&](MapRecord& m, int md) {
          // Built from the map first, so that a write has its values. It is copied back only after
          // a read.
          WordRecord record;
          std::copy(m.sequence.words, m.sequence.words + 3, record.words);
          record.value = m.sequence.rate;
          record.last = m.sequence.last;
          TransferWordRecord(s, &record, md);
          if (!Reading(md)) return;
          std::copy(record.words, record.words + 3, m.sequence.words);
          m.sequence.rate = record.value;
          m.sequence.last = record.last;
        });
        return;
      }
      if (field == 490) {
        // The whole HDR block but its tone channel ids.
        On<MapRecord>(object, mode, [&](MapRecord& m, int md) { MapHDRSettingsTransfer(s, m.hdr, md); });
        return;
      }
      if (field == 510) {
        // The custom bounds ('tcst'): the two corners the map uses while map
        // flag 22 is set.
        On<MapRecord>(object, mode, [&](MapRecord& m, int md) {
          for (float& v : m.bounds.values) TransferFloat(s, &v, md);
        });
        return;
      }
      break;
    case kKindWorld:
      On<WorldElement>(object, mode, [&](WorldElement& w, int m) { TransferWorldLinks(s, &w, m); });
      return;
    case kKindIKHandle:
      // A read with a handle is taken apart from the other modes: the ids go into a scratch handle
      // first, and the setters then move the real one. Filling the two pointers directly would
      // leave the attachments behind.
      if (field == 22 && object && Reading(mode)) {
        // The ends come back through the handle, so their attachments do.
        IKHandleElement ends;
        TransferIKLinks(s, &ends, mode);
        IKHandleSetEndEffector(static_cast<Element*>(object), ends.leaf);
        IKHandleSetChainRoot(static_cast<Element*>(object), ends.root);
        return;
      }
      On<IKHandleElement>(object, mode, [&](IKHandleElement& h, int m) {
        if (field == 22) TransferIKLinks(s, &h, m);
        else TransferIKSetting(s, &h, field, m);
      });
      return;
    case kConstraintKind:
      On<ConstraintNode>(object, mode, [&](ConstraintNode& n, int m) {
        // Any field but 10 is taken as the engine data, which also needs the constraint's owner.
        if (field == 10) {
          TransferConstraintSettings(s, &n, m);
        } else {
          TransferConstraintEngineData(s, &n, owner, m);
        }
      });
      return;
    case kKindForce:
      if (!object) throw Atlas::Strm_FormatErrorX();  // only the force knows its bytes
      TransferForceRecord(s, static_cast<Element*>(object), mode);
      return;
    default: break;
  }
  // Reached by unknown kinds and by light and texture map fields without a case of their own.
  throw Atlas::Strm_FormatErrorX();
}

// Puts a presence byte before the record. Without a record, or without the record services, 0 is
// written and nothing follows; reading that 0 leaves the element's record as it stands.
void TransferOwnRigidBody(Strm_Stream& s, RigidBodyProperties** own, int mode) {
  std::uint8_t present = Writing(mode) && *own && RigidBodyRecords::Get() ? 1 : 0;
  TransferBool(s, &present, mode);
  if (!present) return;
  if (Writing(mode)) TransferRigidBodyProperties(s, *own, mode);
  else ReadRigidBodyInto(s, own);
}

void TransferRigidBodyProperties(Strm_Stream& s, RigidBodyProperties* properties, int mode) {
  RigidBodyRecordServices* records = RigidBodyRecords::Get();
  // Nothing here knows how long the record is, so without the services or a record the stream
  // could not be kept in step. The error type follows the direction.
  if (!records || !properties) {
    if (Writing(mode)) throw Atlas::FS_WriteErrorX();
    throw Atlas::Strm_FormatErrorX();  // only the record knows its bytes
  }
  if (Writing(mode)) {
    records->RigidBodyPropertiesWriteUndo(s, *properties);
  } else if (Reading(mode)) {
    records->RigidBodyPropertiesReadUndo(s, properties);
  } else {
    // A skip is refused for the same reason, which is why ReadRigidBodyInto reads into a scratch
    // record to get past the bytes.
    throw Atlas::Strm_FormatErrorX();
  }
}
