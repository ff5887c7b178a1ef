/*
 * Puts the scene back as it was before one recorded undo step. Undo_Replay walks the step and
 * passes the kind of each record to Replay::Apply, which picks the handler that reads the body
 * from the stream and restores the old state. A handler must take up exactly its own record's
 * bytes even when the target is gone, because the next record starts where it stops; where that
 * cannot be done it throws Strm_FormatErrorX. Handlers mostly do not refresh the display
 * themselves but set numbered flags, and Finish turns these into rebuilds and posted changes once,
 * after the last record.
 */
#include "animator/scene/undo_replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <initializer_list>

#include "animator/channels/channel.h"
#include "base/string_lists.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/cl_set_services.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/smoke_field_services.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/environment_palette_services.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/group_setting_fields.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/rigid_body_sessions.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/sound_element_services.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/scene/undo_subobject_records.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

namespace {

// Set by Touch when an element changes for the first time; Finish answers it with a view redraw
// posted without a view number.
constexpr int kFlagTouched = 70;
// Field codes common to every element.
constexpr std::int32_t kFieldJointRecord = 7;
// Undo_Replay sets this bit on all elements before the walk and clears it afterwards. While the
// walk runs, a set bit means that the element has not been changed yet.
constexpr int kScratchBit = 16;

// One object serves one step. It borrows the stream, owns the refresh flags and gathers them
// across all records, so Finish must come after the last Apply.
class Replay {
 public:
  explicit Replay(Atlas::Strm_Stream& s) : s_(s) {}

  // The record kind has already been read by the caller, so the stream stands at the first byte of
  // the body. A new record kind needs a case here as well as a writer, since an unknown kind ends
  // the replay with an exception.
  void Apply(std::uint16_t kind) {
    switch (kind) {
      case kUndoField: Field(); break;
      case kUndoName: Name(); break;
      case kUndoKeyValue: KeyValue(); break;
      case kUndoWholeCurve: WholeCurve(); break;
      case kUndoKeyRemoved: KeyRemoved(); break;
      case kUndoCurveValues: CurveValues(); break;
      case kUndoFrameTable: FrameTable(); break;
      case kUndoCreation: Creation(); break;
      case kUndoDeletion: Deletion(); break;
      case kUndoSubObjectData: SubObjectData(); break;
      case kUndoParentLink: ParentLink(); break;
      case kUndoChannelCreation: ChannelCreation(); break;
      case kUndoWholeChannel: WholeChannel(); break;
      case kUndoCurrentValue: CurrentValue(); break;
      case kUndoChannelFlags: ChannelFlags(); break;
      case kUndoChannelName: ChannelName(); break;
      case kUndoTimeSettings:
        Transfers().TransferTimeSettings(s_, 0);
        // Time settings reach into nearly every dialog, hence the long list. Flag 75 also makes
        // Finish rebuild the curves of all animated elements.
        Set({2, 3, 4, 5, 6, 9, 10, 12, 14, 22, 64, 71, 72, 73, 74, 75});
        break;
      case kUndoElementOrder: ElementOrder(); break;
      case kUndoDeformers: Deformers(); break;
      case kUndoSkin: SkinRecord(); break;
      case kUndoChannelContents: ChannelContents(); break;
      case kUndoOffsetKeySettings:
        Transfers().TransferOffsetKeySettings(s_, 0);
        Set({11});
        break;
      case kUndoLayerSets: {
        UndoSerializable* sets = Undo_LayerSets();
        if (!sets) throw Atlas::Strm_FormatErrorX();  // only the sets know their bytes
        sets->Serialize(s_, false);
        Set({10, 71});
        break;
      }
      case kUndoGlowLayers: {
        UndoSerializable* layers = Undo_GlowLayers();
        if (!layers) throw Atlas::Strm_FormatErrorX();
        layers->Serialize(s_, false);
        Set({73});
        break;
      }
      case kUndoShockwaveSettings:
        Transfers().TransferShockwaveSettings(s_, 0);
        Set({21});
        break;
      case kUndoRadiositySettings:
        Transfers().TransferRadiositySettings(s_, 0);
        Set({20});
        break;
      case kUndoRigidBodySession: {
        auto index = std::int32_t(Atlas::Strm_Read32Native(s_));
        RigidBodySessionServices* sessions = RigidBodySessions::Get();
        if (!sessions) throw Atlas::Strm_FormatErrorX();
        // In the transfer calls, mode 0 reads into the object and mode 2 reads the bytes and drops
        // them. With two sessions present, index 1 is restored, while index 2 is passed over so
        // that the stream stays in step.
        sessions->TransferRigidBodySession(s_, index, index < sessions->RigidBodySessionCount() ? 0 : 2);
        Set({23});
        break;
      }
      case kUndoRigidBodySessions: {
        RigidBodySessionServices* sessions = RigidBodySessions::Get();
        if (!sessions) throw Atlas::Strm_FormatErrorX();
        sessions->TransferRigidBodySessions(s_, 0);
        Set({24});
        break;
      }
      case kUndoEnvironmentElement: {
        // Read before the palette is looked up, so the body is consumed even without one. A
        // position of 0 or less stands for no element.
        auto position = std::int32_t(Atlas::Strm_Read32Native(s_));
        if (EnvironmentPaletteServices* palette = EnvironmentPalette::Get())
          palette->SetEnvironmentElement(position > 0 ? static_cast<Element*>(Atlas::ObjectNodeAt(
                                                            Element_ListHead(), position))
                                                      : nullptr);
        break;
      }
      case kUndoIBLLightSet:
        SetIBLLightSetByPosition(std::int32_t(Atlas::Strm_Read32Native(s_)));
        break;
      case kUndoCLSet: {
        CLSetServices* set = CLSets::Get();
        if (!set) throw Atlas::Strm_FormatErrorX();
        set->CLSet_ReplayUndo(s_);
        break;
      }
      default: throw Atlas::Strm_FormatErrorX();  // its body cannot be passed over
    }
  }

  void Finish();

 private:
  // Flags are only ever added during a replay, so the order of the records does not matter to the
  // refresh and a flag set twice costs nothing more.
  void Set(std::initializer_list<int> flags) {
    for (int f : flags) flags_.set(std::size_t(f));
  }
  // The refresh flags of an element's kind.
  void SetKindFlags(const Element* e) {
    switch (Atlas::ObjectNodeKind(e)) {
      case kKindCamera: Set({2}); break;
      case kKindModelFile: Set({15}); break;
      case kKindLight: Set({3}); break;
      case kKindGroup: Set({4, 9}); break;
      case kKindEffector: Set({5}); break;
      case kKindSound: Set({8}); break;
      case kKindSmoke: Set({12}); break;
      case kKindWorld: Set({14, 22}); break;
      case kKindMaterial: Set({13}); break;
      case kKindIKHandle:
        Set({6});
        // The one kind for which more than flags changes: the handle itself loses its solved mark,
        // which is why the const of the parameter is cast away.
        if (RiggingServices* rigging = Rigging::Get()) rigging->IKHandleClearSolvedFlag(const_cast<Element*>(e));
        break;
      case kKindLightingStage: Set({7}); break;
      case kKindForce: Set({25}); break;
      default: break;
    }
  }
  // The first change to an element in this replay.
  void Touch(Element* e) {
    // Later changes to the same element find the bit cleared and return at once.
    if (!Element_FlagBit16(e)) return;
    Element_SetFlagBit16(e, false);
    Set({kFlagTouched});
  }

  Element* ReadElementReference() {
    // Both numbers are read before either is judged, so a reference always takes up six bytes. A
    // kind or index of zero or less gives null, which is how a missing parent comes through in
    // ParentLink.
    auto kind = std::int16_t(Atlas::Strm_Read16Native(s_));
    auto index = std::int32_t(Atlas::Strm_Read32Native(s_));
    if (kind <= 0 || index <= 0) return nullptr;
    return Element_NthOfKind(kind, index);
  }
  static UndoTransferServices& Transfers() {
    UndoTransferServices* t = UndoTransfers::Get();
    // Written with the transfers, so without them the body cannot be read.
    if (!t) throw Atlas::Strm_FormatErrorX();
    return *t;
  }
  Element* ReadElementLink(std::int32_t* id) {
    Atlas::ObjectNode* object = nullptr;
    // The transfer fills in both the object and the curve or channel id. An object whose kind has
    // no storage class is not an element and is reported as null, but the id has been read all the
    // same.
    Transfers().TransferElementLink(s_, &object, id, 0);
    if (!object || ElementKind_StorageClass(Atlas::ObjectNodeKind(object)) == 0) return nullptr;
    return static_cast<Element*>(object);
  }
  static Channel* FindChannel(Element* e, std::int32_t id) {
    // Group ids may be recorded negated, so the lookup goes by magnitude: -1010 and 1010 both find
    // channel 1010. A null element gives a null channel, which lets callers skip a test of their
    // own.
    return e ? Channel_FindById(Element_GetChannels(e), id < 0 ? -id : id) : nullptr;
  }

  void Field();
  void KindField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes);
  void MaterialField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes);
  void SoundField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes);
  void GroupAxisField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes);
  void OwnField(std::uint16_t kind, Atlas::ObjectNode* object, Element* owner, std::int32_t field);
  void Name();
  void KeyValue();
  void WholeCurve();
  void KeyRemoved();
  void CurveValues();
  void FrameTable();
  void Creation();
  void Deletion();
  void DeletedElement(std::uint16_t kind, std::int32_t beforeId, std::int32_t id);
  void DeletedSelectionSet(std::int32_t beforeId, std::int32_t id);
  void SubObjectData();
  void ParentLink();
  void ChannelCreation();
  void WholeChannel();
  void CurrentValue();
  void ChannelFlags();
  void ChannelName();
  void ElementOrder();
  void AfterChannelReplay(Element* e, std::int32_t channelId);
  void RemoveModelFile(Element* modelFile);
  void Deformers();
  void SkinRecord();
  void ChannelContents();
  void RebuildGroup(Element* group);

  // Borrowed from Undo_Replay. Between two records it must stand exactly at the end of the last
  // body.
  Atlas::Strm_Stream& s_;
  // Also handed to the sub-object replays, which add their own flags to the same set.
  UndoReplayFlags flags_;
};

// A map entry's own field; a record of another size restores nothing.
bool MapEntryRestoreField(GroupMapEntry* entry, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  if (field == kFieldEntryFlags && bytes.size() == sizeof entry->flags) {
    std::memcpy(&entry->flags, bytes.data(), bytes.size());
    return true;
  }
  if (field == kFieldEntryColour && bytes.size() == sizeof entry->colour) {
    std::memcpy(&entry->colour, bytes.data(), bytes.size());
    return true;
  }
  // The size is compared with what the entry holds now, so a restore overwrites the data but never
  // resizes it.
  if (field == kFieldEntryBytes && bytes.size() == entry->data.size()) {
    std::copy(bytes.begin(), bytes.end(), entry->data.begin());
    return true;
  }
  return false;
}

// The body is the object kind and index, an owner reference for sub-objects, the field code, the
// byte count and then the value. The value is either raw bytes or the field's own form, and the
// transfer service decides which. All of it is read before the target is tested.
void Replay::Field() {
  const std::uint16_t objectKind = Atlas::Strm_Read16Native(s_);
  const auto index = std::int32_t(Atlas::Strm_Read32Native(s_));
  Element* e = nullptr;
  Element* owner = nullptr;
  Atlas::ObjectNode* object = nullptr;
  if (objectKind == kUndoObjectTextureMap || objectKind == kUndoObjectConstraint || objectKind == kUndoObjectMapEntry) {
    // A map, constraint or map entry is numbered within its owner, so the owner's reference
    // follows and must be read before the index means anything.
    owner = ReadElementReference();
    object = Undo_SubObjectAt(owner, objectKind, index);
  } else if (ElementKind_StorageClass(objectKind) != 0 && index > 0) {
    e = Element_NthOfKind(objectKind, index);
    object = e;
  }
  auto field = std::int32_t(Atlas::Strm_Read32Native(s_));
  std::uint32_t count = Atlas::Strm_Read32Native(s_);
  // Starts out as the recorded kind but becomes the texture map kind for a map inside an entry.
  // From there on fieldKind, not objectKind, says how the field code is to be read.
  std::uint16_t fieldKind = objectKind;
  GroupMapEntry* entry = nullptr;
  if (objectKind == kUndoObjectMapEntry && field == kFieldEntryMap) {
    // A field of the entry's texture map follows, in the map's own terms.
    entry = static_cast<GroupMapEntry*>(object);
    fieldKind = kUndoObjectTextureMap;
    object = entry ? entry->map : nullptr;
    // The inner field code and count replace the outer ones, because the outer code only said that
    // the entry's map is meant. Both are read even when the entry is gone.
    field = std::int32_t(Atlas::Strm_Read32Native(s_));
    count = Atlas::Strm_Read32Native(s_);
  }
  UndoTransferServices* transfers = UndoTransfers::Get();
  // A count of 0 means that no value follows, so the own form is tried only for a positive count.
  // The own form reads by its own rules, and the count is not used as its length.
  if (count > 0 && transfers && transfers->HasOwnFieldTransfer(fieldKind, field)) {
    OwnField(fieldKind, object, owner, field);
    if (entry && object) entry->changed = true;
    return;
  }
  // The raw bytes are taken off the stream before any check of target or width. Every return below
  // therefore leaves the stream at the next record, and a mismatch merely restores nothing.
  std::vector<std::uint8_t> bytes;
  if (count > 0) {
    // The record lies inside the step: a count past it is damage.
    if (count > s_.GetSize() - s_.GetPosition()) throw Atlas::Strm_FormatErrorX();
    bytes.resize(count);
    s_.Read(bytes.data(), count);
  }
  if (fieldKind == kUndoObjectTextureMap) {
    if (MapRecordRestoreField(static_cast<MapRecord*>(object), field, bytes)) {
      if (entry) entry->changed = true;
      Set({1});
    }
    return;
  }
  if (fieldKind == kUndoObjectMapEntry) {
    if (object && MapEntryRestoreField(static_cast<GroupMapEntry*>(object), field, bytes)) Set({4});
    return;
  }
  if (!e) return;
  const auto kind = Atlas::ObjectNodeKind(e);
  // These codes mean the same for every element. Each case checks the byte count before it copies,
  // and any other code goes on to KindField.
  switch (field) {
    case kFieldVisible:
      if (count != 1) return;
      Touch(e);
      Element_SetVisible(e, bytes[0] != 0);
      SetKindFlags(e);
      // A sound is not drawn in the views, so only the layout (73) is refreshed; for other kinds
      // the camera view (71) and the three numbered views (72) are redrawn too.
      Set(kind == kKindSound ? std::initializer_list<int>{73} : std::initializer_list<int>{71, 72, 73});
      return;
    case kFieldLocked:
      if (count != 1) return;
      Element_SetLocked(e, bytes[0] != 0);
      Set({73});
      return;
    case kFieldAnimationLock:
      if (count != 1) return;
      Element_SetFlagBit2(e, bytes[0] != 0);
      Set({73});
      return;
    case kFieldLinkRecord:
      if (count != sizeof(HierarchyLink) || !Element_IsFull(e)) return;
      {
        HierarchyLink link;
        std::memcpy(&link, bytes.data(), sizeof link);
        Element_SetBaseFrame(e, link);
      }
      Set(kind == kKindForce ? std::initializer_list<int>{0, 72, 74} : std::initializer_list<int>{0, 71, 72, 74});
      return;
    case kFieldLinkFlags:
      // Four bytes hold the hierarchy flags alone, eight hold the flags followed by the link mode.
      // With four, the link mode stays as it is now.
      if ((count != 4 && count != 8) || !Element_IsFull(e)) return;
      {
        std::uint32_t words[2] = {};
        std::memcpy(words, bytes.data(), count);
        Element_SetHierarchyFlags(e, words[0]);
        if (count == 8) Atlas::ObjectNodeSetLinkMode(e, std::int32_t(words[1]));
      }
      Set({71, 72, 0});
      return;
    case kFieldModelFileLink:
      if (count != 4 || !Element_IsFull(e)) return;
      {
        std::int32_t id = 0;
        std::memcpy(&id, bytes.data(), 4);
        // Id 0 stands for no model file. An id that now belongs to an element of another kind is
        // treated as none, so the link cannot end up on something that is not a model file.
        Element* modelFile = id ? Element_FindByIdFast(id) : nullptr;
        if (modelFile && Atlas::ObjectNodeKind(modelFile) != kKindModelFile) modelFile = nullptr;
        Element_AssignLinkValues(e, &modelFile, nullptr, nullptr, nullptr);
      }
      Set({0, 15});
      return;
    case kFieldJointRecord:
      if (count != sizeof(JointConstraint) || !Element_IsFull(e)) return;
      std::memcpy(&e->joint, bytes.data(), sizeof(JointConstraint));
      Set(kind == kKindForce ? std::initializer_list<int>{0, 72, 74} : std::initializer_list<int>{0, 71, 72, 74});
      return;
    case kFieldGroupBytes:
      // Field codes are reused between kinds, so for anything but a group this number may mean
      // something else and is left to KindField.
      if (kind != kKindGroup || count != 4) {
        KindField(e, field, bytes);
        return;
      }
      {
        // Stored third, first, second, fourth: each goes back to its place.
        std::uint8_t settings[4] = {};
        // With the order 2, 0, 1, 3 described above, recorded bytes 7, 8, 9, 6 become settings 8,
        // 9, 7, 6.
        for (int i = 0; i < 4; ++i) settings[kGroupBytesOrder[i]] = bytes[std::size_t(i)];
        Group_SetByteSettings(e, settings);
      }
      Set({4, 1});
      return;
    default: KindField(e, field, bytes); return;
  }
}

// Raw fields of the kinds' settings that live in the element record: the
// rotation order, and an effector's box, subtype, direction, orientation
// and bone length.  A field of another width restores nothing.
void Replay::KindField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  const auto kind = Atlas::ObjectNodeKind(e);
  // Copies only on an exact match of width, so a member is either replaced whole or left alone,
  // and the result tells the caller whether to set flags.
  auto take = [&](void* member, std::size_t width) {
    if (bytes.size() != width) return false;
    std::memcpy(member, bytes.data(), width);
    return true;
  };
  // The code for the rotation order differs by kind, so it is tested ahead of the branches by
  // kind, which would otherwise read the number as one of their own fields.
  if (field == Undo_RotationOrderField(kind)) {
    if (!take(&e->rotationOrder, 4)) return;
    Set(kind == kKindForce ? std::initializer_list<int>{0, 72} : std::initializer_list<int>{0, 71, 72});
    if (kind == kKindGroup)
      if (DeformersServices* deformers = ::Deformers::Get()) deformers->Element_RefreshDeformedGeometry(e);
    if (kind == kKindEffector)
      if (ElementsServices* elements = Elements::Get()) elements->Effector_Update(e);
    return;
  }
  if (kind == kKindSound) {
    SoundField(e, field, bytes);
    return;
  }
  if (kind == kKindSmoke) {
    if (SmokeFieldServices* smoke = SmokeFields::Get(); smoke && smoke->Smoke_RestoreField(e, field, bytes))
      Set({0, 71, 72});
    return;
  }
  if ((kind == kKindLight || kind == kKindLightingStage) && field == kFieldLinkedLight) {
    // The element the light or stage was linked to, by id.
    std::int32_t id = 0;
    if (!take(&id, 4)) return;
    // Id 0 clears the link. The linked element is noted in two places, with the scene owner
    // service and as the node's attachment, and both are set here so that they agree.
    Element* linked = id ? Element_FindByIdFast(id) : nullptr;
    if (SceneOwnerServices* owners = SceneOwners::Get()) owners->Light_SetLinkedElement(e, linked);
    Atlas::ObjectNodeSetAttachment(e, linked, kAttachLightOrMaterial);
    Set({kind == kKindLight ? 3 : 7});
    return;
  }
  if (kind == kKindCamera) {
    if (ElementsServices* elements = Elements::Get(); elements && elements->Camera_RestoreField(e, field, bytes))
      Set({71, 72});
    return;
  }
  if (kind == kKindLight) {
    if (ElementsServices* elements = Elements::Get(); elements && elements->Light_RestoreField(e, field, bytes))
      Set({3, 70});
    return;
  }
  if (kind == kKindLightingStage) {
    // The stage's own fields go through the lights' restore.
    if (ElementsServices* elements = Elements::Get(); elements && elements->Light_RestoreField(e, field, bytes))
      Set({0, 7});
    return;
  }
  if (kind == kKindWorld) {
    auto* w = static_cast<WorldElement*>(e);
    // The field test comes first in each pair, so at most one member is written: four bytes for
    // field 20, two for fields 21 and 22.
    if ((field == 20 && take(&w->optionWord, 4)) || (field == 21 && take(&w->fogColourSource, 2)) || (field == 22 && take(&w->fogType, 2)))
      Set({14});
    // The four GI values; the set by its position in the set list.
    std::int32_t gi[4] = {};
    if (field == kWorldFieldGIValues && take(gi, sizeof gi)) {
      w->giLevel = gi[0];
      w->giValueA = gi[1];
      w->giValueB = gi[2];
      // The set is recorded by its place in the set list and not by address, since a set that was
      // deleted and brought back lies elsewhere in memory. A place of 0 or less means no set.
      w->giSet = gi[3] > 0 ? SelectionSet_AtIndex(gi[3]) : nullptr;
      Set({14});
    }
    return;
  }
  if (kind == kKindGroup && (field == kFieldGroupAxisMatrix || field == kFieldGroupBounds)) {
    GroupAxisField(e, field, bytes);
    return;
  }
  if (kind == kKindGroup && field == kGroupFieldVertexColours) {
    if (GroupsServices* groups = Groups::Get(); groups && groups->Group_RestoreVertexColours(e, bytes)) Set({4, 1});
    return;
  }
  if (kind == kKindGroup && field == kGroupFieldSurface) {
    if (GroupsServices* groups = Groups::Get(); groups && groups->Group_RestoreSurface(e, bytes)) Set({4, 1});
    return;
  }
  // The dialog's settings; the option word goes with the material fields.
  if (kind == kKindGroup && field != kFieldGroupOptions && Group_RestoreSettingField(e, field, bytes)) {
    Set({4, 1});
    return;
  }
  // Groups arrive here with the option word, which the test above leaves out on purpose, and with
  // any field that Group_RestoreSettingField did not accept. A group's own material block is then
  // the target.
  if (kind == kKindMaterial || kind == kKindGroup) {
    MaterialField(e, field, bytes);
    return;
  }
  if (kind != kKindEffector) return;
  KindDisplayData& data = e->kindData;
  bool done = false;
  switch (field) {
    case 20:
    case 21:
      done = take(field == 20 ? data.boxSize : data.boxCorner, 24);
      // The box size and corner are inputs of the bounding box, so it is worked out again before
      // Effector_Update runs below.
      if (done) Group_UpdateBoundingBox(e);
      break;
    case 24: done = take(&e->transform.m[0], sizeof(Atlas::Matrix4)); break;
    case 25: {
      std::int32_t subtype = 0;
      done = take(&subtype, 4);
      // Goes through the conversion instead of a plain store. The value is recorded in four bytes
      // but narrowed to the 16 bits that a subtype has.
      if (done) Element_ConvertSubtype(e, std::int16_t(subtype));
      break;
    }
    case 26: done = take(data.directionVector, 24); break;
    case 27: done = take(&data.optionWord, 4); break;
    case 29: done = take(data.orientationAngles, 24); break;
    case 32: done = take(&data.storedLength, 8); break;
    default: break;
  }
  if (!done) return;
  // Field 24, the matrix, moves the effector without altering a dialog setting, so it does without
  // flag 5.
  Set(field == 24 ? std::initializer_list<int>{71, 72} : std::initializer_list<int>{5, 71, 72});
  // Runs after the member is written, and only if one was. The fields from 27 up (option word,
  // orientation angles and stored length) go on to update the deformation as well; the box,
  // matrix, subtype and direction stop here.
  if (ElementsServices* elements = Elements::Get()) elements->Effector_Update(e);
  if (field >= 27)
    if (DeformersServices* deformers = ::Deformers::Get()) deformers->Effector_UpdateDeformation(e);
}

// A group's axis matrix or bounds region, whole; another width restores
// nothing.
void Replay::GroupAxisField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  GroupElement* g = Group_Record(e);
  if (!g) return;
  if (field == kFieldGroupAxisMatrix) {
    if (bytes.size() != sizeof(Atlas::Matrix4)) return;
    std::memcpy(&e->transform.m[0], bytes.data(), sizeof(Atlas::Matrix4));
  } else {
    if (bytes.size() != sizeof(RegionBox)) return;
    std::memcpy(&g->source.extent, bytes.data(), sizeof(RegionBox));
  }
  // The flags only take effect in Finish, while the deformed geometry is refreshed at once, record
  // by record.
  Set({0, 71, 72});
  if (DeformersServices* deformers = ::Deformers::Get()) deformers->Element_RefreshDeformedGeometry(e);
}

// A sound's start time (20), the two ends of its span (24, 25), its flags
// (21) and its volume and rate as fractions (26, 27), through the sound
// engine; without it, or for a field of another width, nothing.
void Replay::SoundField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  SoundElementServices* sounds = SoundElements::Get();
  if (!sounds) return;
  // The width comes from the type of the variable: eight bytes for a time, four for the flags or a
  // fraction. A wrong width falls through to the final return, so neither the sound nor the flags
  // change.
  auto take = [&](auto& value) {
    if (bytes.size() != sizeof value) return false;
    std::memcpy(&value, bytes.data(), sizeof value);
    return true;
  };
  double time = 0;
  std::int32_t flags = 0;
  float fraction = 0;
  if (field == 20 && take(time)) {
    sounds->SoundElementSetStartTime(e, time);
  } else if ((field == 24 || field == 25) && take(time)) {
    double in = 0, out = 0;
    // The engine sets both ends together, so the present span is fetched and one end replaced. For
    // a span of 1.0 to 4.0, field 25 with 3.0 gives 1.0 to 3.0.
    sounds->SoundElement_GetSelection(e, in, out);
    (field == 24 ? in : out) = time;
    sounds->SoundElement_SetSelection(e, in, out);
  } else if (field == 21 && take(flags)) {
    sounds->SoundElementSetSoundFlags(e, flags);
  } else if ((field == 26 || field == 27) && take(fraction) && std::isfinite(fraction)) {
    // Only finite fractions get this far; an infinity or NaN in the record takes the last branch
    // and restores nothing.
    if (field == 26)
      sounds->SoundElementSetVolumeFraction(e, fraction);
    else
      sounds->SoundElementSetRateFraction(e, fraction);
  } else {
    return;
  }
  Set({8, 73});
}

// The material settings of a material element or of a group's own block:
// the option word (2120), the six values from 2140 to 2190 and the two
// factors 2200 and 2210.
void Replay::MaterialField(Element* e, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  auto take = [&](void* member, std::size_t width) {
    if (bytes.size() != width) return false;
    std::memcpy(member, bytes.data(), width);
    return true;
  };
  const bool group = Atlas::ObjectNodeKind(e) == kKindGroup;
  GroupElement* g = group ? Group_Record(e) : nullptr;
  // The same field codes serve a material element and a group's own block, so everything below
  // works on one reference and needs no second copy.
  GroupMaterialBlock& block = g ? g->material : static_cast<MaterialElement*>(e)->surface;
  std::int32_t* values[6] = {};
  for (int i = 0; i < 6; ++i) values[i] = &block.values[i];
  double* factors[2] = {&block.factors[0], &block.factors[1]};
  std::uint32_t* options = &block.optionWord;
  if (field == kFieldGroupOptions) {
    if (!take(options, 4)) return;
    Set({13, 1, 71, 72});
    if (g) Set({4});
  } else if (field >= 2140 && field <= 2190 && field % 10 == 0) {
    // The codes step by ten, so field 2170 gives (2170 - 2140) / 10 = 3, the fourth value. A code
    // such as 2145 fails the remainder test and changes nothing.
    if (take(values[(field - 2140) / 10], 4)) Set({13});
  } else if (field == 2200 || field == 2210) {
    if (take(factors[(field - 2200) / 10], 8)) Set({13});
  }
}

// A field in its own form: read into the object (passed over without one).
void Replay::OwnField(std::uint16_t kind, Atlas::ObjectNode* object, Element* owner, std::int32_t field) {
  // Called even without an object, because only the transfer knows how long this form is. The
  // flags below are for an object that was really changed.
  Transfers().TransferField(s_, kind, object, owner, field, nullptr, 0);
  if (!object) return;
  switch (kind) {
    case kKindLight:
      // Three of a light's fields refresh only its dialog, and field 43 sets no flag at all; the
      // rest also redraw the views through flag 70.
      if (field == 40 || field == 41 || field == 49) Set({3});
      else if (field != 43) Set({3, 70});
      break;
    case kKindLightingStage: Set({7}); break;
    case kKindEffector:
      if (field == 33) {
        Set({0});
        break;
      }
      Set({5, 71, 72});
      if (DeformersServices* deformers = ::Deformers::Get()) deformers->Effector_UpdateDeformation(static_cast<Element*>(object));
      break;
    case kKindGroup: Set(field == 27 ? std::initializer_list<int>{4} : std::initializer_list<int>{0}); break;
    case kKindSound: Set({8, 73}); break;
    case kUndoObjectTextureMap: Set({1}); break;
    case kKindIKHandle: Set({6, 71, 72}); break;
    case kUndoObjectConstraint: Set({18}); break;
    case kKindForce: Set({25, 72}); break;
    default: break;
  }
}

void Replay::Name() {
  Element* e = ReadElementReference();
  // The length byte can be at most 255, so the counted name always fits these 256 bytes. It is
  // read before the element is tested, to keep the stream in step.
  std::uint8_t counted[256];
  counted[0] = Atlas::Strm_Read8(s_);
  s_.Read(counted + 1, counted[0]);
  if (!e) return;
  Element_SetNameRaw(e, counted);
  Set({73, 76});
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindCamera: Set({2, 0, 26}); break;
    case kKindLight:
    case kKindLightingStage: Set({3, 0}); break;
    case kKindGroup: Set({4, 1, 0}); break;
    case kKindEffector: Set({5, 0}); break;
    case kKindSound: Set({8}); break;
    case kKindSmoke: Set({12, 0}); break;
    case kKindWorld: Set({14}); break;
    case kKindMaterial: Set({13}); break;
    case kKindIKHandle: Set({6, 0}); break;
    case kKindForce: Set({25, 0}); break;
    default: break;
  }
}

// The body is a key reference, a selector and the value. The value is a double whatever the
// selector, so type, flags and angles are all converted back from it.
void Replay::KeyValue() {
  std::int16_t kind = 0;
  Element* e = nullptr;
  std::int32_t curveId = 0;
  CurveKey* key = nullptr;
  Transfers().TransferKeyRef(s_, &kind, &e, &curveId, &key, 0);
  auto selector = std::int16_t(Atlas::Strm_Read16Native(s_));
  double value = Atlas::Strm_ReadDoubleNative(s_);
  // Tested only after the whole body has been read, so a curve that no longer exists costs nothing
  // but this record.
  CurveBlock* curve = e ? Channel_FindComponentCurve(Element_GetChannels(e), curveId) : nullptr;
  if (!curve) return;
  Touch(e);
  if (selector == 9) {
    // Selectors 9 to 11 belong to the curve and not to a key, so they skip the rebuild of segments
    // below and rely on flag 75, which makes Finish rebuild the curve.
    curve->type = std::int16_t(value);
  } else if (selector == 10 || selector == 11) {
    (selector == 10 ? curve->before : curve->after) = std::uint32_t(value);
  } else if (!key && curve->count < 2) {
    if (selector == 1) curve->constant = value;
    // A curve with fewer than two keys is a constant over a time range, so its time is both ends:
    // 2.5 sets start and end alike to 2.5.
    if (selector == 2) curve->startTime = curve->endTime = value;
  } else {
    // A reference without a key means the curve's current key, matching how the writer falls back
    // when it is given no key number.
    if (!key) key = Curve_CurrentKey(curve);
    if (!key) return;
    switch (selector) {
      case 1: key->value = value; break;
      case 2: key->time = value; break;
      case 3: key->tension = float(value); break;
      case 4: key->continuity = float(value); break;
      case 5: key->bias = float(value); break;
      case 6: key->speed = float(value); break;
      case 7: key->acceleration = float(value); break;
      // Only the low 16 bits were recorded and the high half is kept: flags 0x30005 with the value
      // 9 become 0x30009.
      case 8: key->flags = (key->flags & ~0xFFFFu) | (std::uint32_t(value) & 0xFFFFu); break;
      case KeyUndoOutAngle: key->outAngle = value; break;
      case KeyUndoInAngle: key->inAngle = value; break;
      case KeyUndoTangentFlags: key->tangentFlags = std::uint32_t(value); break;
      default: break;
    }
    // The segments are derived from the keys, so they are worked out again after any change to
    // one.
    Curve_RebuildSegments(curve);
  }
  SetKindFlags(e);
  Set({64, 71, 72, 73, 74, 75});
  AfterChannelReplay(e, curveId);
}

// Below two keys the body has a fixed length of three doubles, so it can be passed over without
// the curve. A key list cannot, because its layout depends on the curve's type.
void Replay::WholeCurve() {
  std::int32_t curveId = 0;
  Element* e = ReadElementLink(&curveId);
  auto count = std::int32_t(Atlas::Strm_Read32Native(s_));
  CurveBlock* curve = e ? Channel_FindComponentCurve(Element_GetChannels(e), curveId) : nullptr;
  if (!curve && count >= 2) {
    // The keys' layout follows the curve's type, which went with the curve.
    throw Atlas::Strm_FormatErrorX();
  }
  if (!curve) {
    // The constant, start time and end time, eight bytes each.
    std::uint8_t scratch[24];
    s_.Read(scratch, 24);
    return;
  }
  Touch(e);
  // The present keys are freed in both cases, so that a curve which had keys can go back to being
  // a plain constant.
  Curve_FreeKeys(curve);
  if (count < 2) {
    curve->constant = Atlas::Strm_ReadDoubleNative(s_);
    curve->startTime = Atlas::Strm_ReadDoubleNative(s_);
    curve->endTime = Atlas::Strm_ReadDoubleNative(s_);
  } else {
    Transfers().TransferKeyList(s_, curve, 0);
  }
  Curve_RebuildSegments(curve);
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindCamera:
    case kKindLight:
    case kKindGroup:
    case kKindEffector:
    case kKindSmoke:
    case kKindIKHandle:
    case kKindLightingStage:
    case kKindForce: SetKindFlags(e); break;
    default: break;
  }
  Set({64, 72, 73, 74, 75});
  AfterChannelReplay(e, curveId);
}

void Replay::KeyRemoved() {
  std::int32_t curveId = 0;
  Element* e = ReadElementLink(&curveId);
  auto number = std::int32_t(Atlas::Strm_Read32Native(s_));
  // A number of 0 says that no key was removed and none follows, so the record ends here.
  if (number < 1) return;
  CurveBlock* curve = e ? Channel_FindComponentCurve(Element_GetChannels(e), curveId) : nullptr;
  // The key's layout follows the curve's type, which went with the curve.
  if (!curve) throw Atlas::Strm_FormatErrorX();
  Touch(e);
  // Created with the curve's type, since the same type tells the transfer which key layout to
  // read.
  CurveKey* key = Key_Create(0, 0, curve->type);
  // The key belongs to this function until Curve_AppendKey takes it over, so a failed read must
  // delete it here.
  try {
    Transfers().TransferKey(s_, key, curve->type, 0);
  } catch (...) {
    delete key;
    throw;
  }
  // Appended; the curve rebuild after the last record (flag 75) puts it
  // back in time order.
  Curve_AppendKey(curve, key);
  SetKindFlags(e);
  Set({64, 71, 72, 73, 74, 75});
  AfterChannelReplay(e, curveId);
}

void Replay::CurveValues() {
  std::int16_t kind = 0;
  Element* e = nullptr;
  std::int32_t curveId = 0;
  // The transfer finds the curve and writes its values itself; the element comes back only so that
  // it can be marked.
  Transfers().TransferCurveValues(s_, &kind, &e, &curveId, 0);
  if (!e) return;
  Touch(e);
  SetKindFlags(e);
  Set({64, 71, 72, 73, 75});
  AfterChannelReplay(e, curveId);
}

void Replay::FrameTable() {
  std::int32_t curveId = 0;
  Element* e = ReadElementLink(&curveId);
  CurveBlock* curve = e ? Channel_FindComponentCurve(Element_GetChannels(e), curveId) : nullptr;
  if (!curve) {
    // A throwaway block gives the transfer something to work on while mode 2 passes over the
    // table.
    CurveBlock scratch;
    Transfers().TransferFrameTable(s_, &scratch, 2);
    return;
  }
  // The present table is dropped first, so nothing of it remains beside the one that is read.
  curve->frameTable.reset();
  Transfers().TransferFrameTable(s_, curve, 0);
  Set({73});
  AfterChannelReplay(e, curveId);
}

// Undoing a creation removes the object. The index counts within the kind as things stand at this
// point of the replay, so light 3 is the third light now, and records must be replayed in the
// walk's order for it to hit the right one.
void Replay::Creation() {
  std::uint16_t kind = Atlas::Strm_Read16Native(s_);
  auto index = std::int32_t(Atlas::Strm_Read32Native(s_));
  switch (kind) {
    case kKindCamera:
    case kKindLight:
    case kKindEffector:
    case kKindSmoke:
    case kKindIKHandle:
    case kKindLightingStage:
    case kKindForce:
    case kKindModelFile:
    case kKindGroup:
    case kKindSound:
    case kKindMaterial: {
      Element* e = Element_NthOfKind(kind, index);
      if (!e) return;
      if (kind == kKindModelFile) {
        // A model file also takes its groups with it, which a plain removal would leave pointing
        // at it.
        RemoveModelFile(e);
      } else {
        Element_RemoveFromScene(e, false);
      }
      if (kind == kKindMaterial) {
        Set({74, 73});
      } else {
        Set({71, 72, 73, 74});
        if (kind == kKindModelFile || kind == kKindGroup) Set({78});
      }
      return;
    }
    case kUndoObjectTextureMap:
    case kUndoObjectDeformation:
    case kUndoObjectMorphRecord:
    case kUndoObjectMorphTarget:
    case kUndoObjectConstraint:
    case kUndoObjectMapEntry:
    case kUndoObjectRotoscopeLayer:
      Undo_ReplaySubObjectCreation(s_, kind, index, flags_);
      return;
    case kUndoObjectSelectionSet:
      if (SelectionSet* set = SelectionSet_AtIndex(index)) {
        // Taken off the list before it is freed, so the list never holds a freed set.
        SelectionSet_RemoveFromList(set);
        SelectionSet_Free(set);
        Set({95, 17});
      }
      return;
    default:
      // Passing over is possible here because kind and index are the whole body, so the next
      // record can still be read. Deletion has to throw in the same place, as what follows there
      // depends on the kind.
      std::fputs("WARNING: unhandled undo\n", stdout);
      std::fflush(stdout);
      return;
  }
}

// The kind, the id of the object before it and its own id come first for every object; the
// remaining bytes depend on the kind and are left to the helper chosen here.
void Replay::Deletion() {
  std::uint16_t kind = Atlas::Strm_Read16Native(s_);
  auto beforeId = std::int32_t(Atlas::Strm_Read32Native(s_));
  auto id = std::int32_t(Atlas::Strm_Read32Native(s_));
  if (kind == kUndoObjectSelectionSet) {
    DeletedSelectionSet(beforeId, id);
  } else if (ElementKind_StorageClass(kind) != 0) {
    DeletedElement(kind, beforeId, id);
  } else if (Undo_IsSubObjectKind(kind) || kind == kUndoObjectDisplayMesh || kind == kUndoObjectPlugIn) {
    Undo_ReplaySubObjectDeletion(s_, kind, beforeId, id, flags_);
  } else {
    throw Atlas::Strm_FormatErrorX();  // no other object is recorded
  }
  // A restored object can bring keyed channels with it, so Finish rebuilds the curves.
  Set({75});
}

namespace {

// Judges by the bare kind number, because the deleted element does not exist yet when its record
// is read and Element_IsFull needs an element.
bool IsFullKind(int kind) {
  switch (kind) {
    case kKindCamera: case kKindLight: case kKindGroup: case kKindEffector: case kKindSmoke:
    case kKindIKHandle: case kKindLightingStage: case kKindForce: return true;
    default: return false;
  }
}

}  // namespace

void Replay::DeletedElement(std::uint16_t kind, std::int32_t beforeId, std::int32_t id) {
  Element* parent = nullptr;
  Element* link = nullptr;
  // Materials are recorded without parent and link, so these ten bytes are there only for the
  // other kinds; reading them for a material would eat into its data.
  if (kind != kKindMaterial) {
    auto parentKind = std::int16_t(Atlas::Strm_Read16Native(s_));
    auto parentId = std::int32_t(Atlas::Strm_Read32Native(s_));
    auto linkId = std::int32_t(Atlas::Strm_Read32Native(s_));
    if (IsFullKind(parentKind) && parentId != -1) parent = Element_FindByIdFast(parentId);
    // The link id is present for all kinds but materials, yet only full kinds other than a camera
    // make use of it.
    if (IsFullKind(kind) && kind != kKindCamera && linkId) link = Element_FindByIdFast(linkId);
  }
  Element* e = Element_Create(kind);
  try {
    Transfers().TransferElement(s_, kind, e, 0);
  } catch (...) {
    // At this point the element is in no list and has no id, so nothing else refers to it and it
    // can simply be deleted before the exception goes on.
    if (e) Element_Delete(e);
    throw;
  }
  if (!e) return;  // the kind makes no elements here: the record was passed over
  // Goes back behind its old neighbour. With id 0, or when the neighbour cannot be found, null is
  // passed instead.
  ElementList_InsertAfter(e, beforeId ? Element_FindByIdFast(beforeId) : nullptr);
  // The element takes its old id again, so later records that name it as parent, neighbour or link
  // find it, as does ResolveMorphTargets at the end.
  Element_SetIdAndRegister(e, id);
  if (Element_IsFull(e)) {
    Atlas::ObjectNodeSetParent(e, parent);
    e->modelFile = link;
  }
  if (LayoutServices* layout = Layout::Get()) layout->Layout_AddElement(e);
  switch (kind) {
    case kKindCamera: Set({71, 72, 73, 74, 26}); break;
    case kKindGroup: Set({71, 72, 73, 74, 78}); break;
    case kKindSound:
    case kKindMaterial: Set({73, 74}); break;
    case kKindModelFile:
    case kKindWorld: Set({73}); break;
    default: Set({71, 72, 73, 74}); break;
  }
}

void Replay::DeletedSelectionSet(std::int32_t beforeId, std::int32_t id) {
  Atlas::Strm_Read16Native(s_);  // parent kind, parent id, link id: none for a set
  Atlas::Strm_Read32Native(s_);
  Atlas::Strm_Read32Native(s_);
  SelectionSet* set = SelectionSet_Create(nullptr);
  try {
    Transfers().TransferSelectionSet(s_, set, 0);
  } catch (...) {
    // The set is not in the list yet and is still owned here, so it is freed before the exception
    // goes on.
    SelectionSet_Free(set);
    throw;
  }
  // With sets 4 and 9 in the list, a record with neighbour 4 and id 7 gives 4, 7, 9. With
  // neighbour 0, or one that is gone, the set goes to the front.
  SelectionSet* before = nullptr;
  for (SelectionSet* s = beforeId ? SelectionSet_ListHead() : nullptr; s && !before;
       s = static_cast<SelectionSet*>(s->next))
    if (s->id == beforeId) before = s;
  if (before) {
    SelectionSet_AddToList(before, set);
  } else {
    SelectionSet_PushFront(set);
  }
  // Taking up the old id lets the record of another deleted set name this one as its neighbour.
  set->id = id;
  Set({95, 17});
}

void Replay::SubObjectData() {
  std::uint16_t kind = Atlas::Strm_Read16Native(s_);
  auto position = std::int32_t(Atlas::Strm_Read32Native(s_));
  if (kind == kUndoObjectTextureMap || kind == kUndoObjectMapEntry) {
    Undo_ReplaySubObjectData(s_, kind, position, flags_);
    return;
  }
  if (kind != kUndoObjectSelectionSet) throw Atlas::Strm_FormatErrorX();
  // Positions count from 1. The transfer below runs with or without a set, because the set data
  // has to leave the stream either way.
  SelectionSet* set = position >= 1 ? SelectionSet_AtIndex(position) : nullptr;
  Transfers().TransferSelectionSet(s_, set, 0);
  if (set) Set({95, 17});
}

// All three parts are read before anything is decided. A null parent is valid and makes the
// element a root again, whereas a missing element or one that is not full ends the record without
// effect.
void Replay::ParentLink() {
  Element* e = ReadElementReference();
  Element* parent = ReadElementReference();
  std::uint32_t hierarchy = Atlas::Strm_Read32Native(s_);
  if (!e || !Element_IsFull(e)) return;
  // A parent that is the element or hangs below it would close a loop of
  // parents, which every walk up the hierarchy would follow for ever.
  if (parent && Atlas::ObjectNodeIsAncestorOrSelf(e, parent)) return;
  Atlas::ObjectNodeSetParent(e, parent);
  Element_SetHierarchyFlags(e, hierarchy);
  SetKindFlags(e);
  Set({71, 72, 73, 74});
}

namespace {

// A position form converted back: the form follows the position channels
// the element holds again; the other forms are kept.
void FollowPositionChannels(Element* e, std::int32_t id) {
  if (id != 1010 && id != 1030 && id != 1040 && id != 1050) return;
  // Kept aside because deriving the modes may alter the whole word. Only the low four bits are
  // taken from the result: 0x1A2 before and 0x305 after give 0x1A5.
  const std::uint32_t word = Element_GetOptionBits(e);
  Element_DeriveTransformModes(e);
  Element_SetOptionBlock(e, (word & ~0xFu) | (Element_GetOptionBits(e) & 0xFu));
}

}  // namespace

void Replay::ChannelCreation() {
  Element* e = ReadElementReference();
  auto id = std::int32_t(Atlas::Strm_Read32Native(s_));
  if (!FindChannel(e, id)) return;
  Channel_DeleteGroup(e, id);
  // The channels are fetched again after the deletion, since the first of the list may have been
  // the one that went. The position form is derived last, from the channels that remain.
  Channel_ResetRefCounts(Element_GetChannels(e));
  FollowPositionChannels(e, id);
  Set({9});
}

void Replay::WholeChannel() {
  Element* e = ReadElementReference();
  Atlas::Strm_Read16Native(s_);  // the value kind; the channel carries it too
  auto beforeId = std::int32_t(Atlas::Strm_Read32Native(s_));
  Channel* head = e ? Element_GetChannels(e) : nullptr;
  if (!e) {
    // Without the element there is no list to join, but the channel still has to be read past.
    Transfers().TransferChannel(s_, nullptr, nullptr, 2);
    return;
  }
  Channel* channel = nullptr;
  // A null channel goes in, so the transfer creates one; it is not linked into the element's list
  // until the steps below.
  Transfers().TransferChannel(s_, &channel, head, 0);
  if (!channel) return;
  channel->element = e;
  if (beforeId == 0) {
    // It was first: it goes back in front, not after the others.
    if (head) {
      channel->next = head;
      head->previous = channel;
    }
    head = channel;
  } else {
    // With channels 1010 and 1040 in the list and 1010 recorded as the one before, the channel
    // goes between the two.
    head = ChannelList_Append(head, channel, Channel_FindById(head, beforeId));
  }
  // The first channel may have changed, so the head is stored back before the reference counts are
  // reset and the position form is derived from the list.
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
  FollowPositionChannels(e, channel->id);
  // A channel may belong to any kind of element, so the dialogs of many kinds are refreshed
  // instead of asking for this one.
  Set({1, 2, 3, 4, 5, 6, 9, 12, 13, 14, 22, 73});
}

void Replay::CurrentValue() {
  std::int32_t id = 0;
  Element* e = ReadElementLink(&id);
  std::uint16_t width = Atlas::Strm_Read16Native(s_);
  Channel* channel = FindChannel(e, id);
  // The recorded width must match the one for the channel's present value kind; otherwise the
  // bytes would be read as the wrong type.
  if (!channel || width == 0 || width != Undo_CurrentValueWidth(channel->valueKind)) {
    // Gone or changed: passed over by its width so the step stays in order.
    std::uint8_t scratch[24];
    for (std::uint32_t left = width; left > 0;) {
      // A width of 30 is passed over as 24 bytes and then 6, so any width works with the small
      // buffer.
      std::uint32_t n = left < sizeof scratch ? left : std::uint32_t(sizeof scratch);
      s_.Read(scratch, n);
      left -= n;
    }
    return;
  }
  Touch(e);
  // Eight bytes are one double and 24 are three; anything else is read as a four-byte colour. A
  // new width in Undo_CurrentValueWidth needs its own branch here, or the stream falls out of
  // step.
  if (width == 8) {
    double v = Atlas::Strm_ReadDoubleNative(s_);
    Channel_StoreCurrent(channel, ValueTypeDouble, &v);
  } else if (width == 24) {
    double v[3];
    s_.Read(v, 24);
    Channel_StoreCurrent(channel, ValueTypeThree, v);
  } else {
    std::uint8_t v[4];
    s_.Read(v, 4);
    Channel_StoreCurrent(channel, ValueTypeColour, v);
  }
  SetKindFlags(e);
  Set({64, 71, 72, 73, 74, 75});
  AfterChannelReplay(e, id);
}

void Replay::ChannelFlags() {
  std::int32_t id = 0;
  Element* e = ReadElementLink(&id);
  std::uint32_t word = Atlas::Strm_Read32Native(s_);
  if (Channel* channel = FindChannel(e, id)) channel->flags = word;
  Set({73});
}

void Replay::ChannelName() {
  Element* e = ReadElementReference();
  const auto id = std::int32_t(Atlas::Strm_Read32Native(s_));
  // The length is a single byte, so at most 255 characters arrive. No terminator is stored, and
  // the length is passed along with the text.
  char text[255];
  const std::uint8_t length = Atlas::Strm_Read8(s_);
  s_.Read(text, length);
  if (Channel* channel = FindChannel(e, id)) {
    FWDynamicString name;
    name.Set(text, length);
    // The title lives in the shared name table under the channel's index, so the channel itself is
    // left unchanged.
    ChannelNameTable().Set(channel->nameIndex, name);
    Set({73});
  }
}

// A group's deformed geometry follows, and its plug-in hears of it.
void Replay::RebuildGroup(Element* group) {
  if (DeformersServices* deformers = Deformers::Get()) deformers->Element_RefreshDeformedGeometry(group);
  if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(group, 5);
}

void Replay::Deformers() {
  Element* e = ReadElementReference();
  if (e) Channel_ResetRefCounts(Element_GetChannels(e));
  if (!e) {
    Transfers().TransferDeformerData(s_, nullptr, 2);
    return;
  }
  Transfers().TransferDeformerData(s_, e, 0);
  if (Atlas::ObjectNodeKind(e) == kKindGroup) {
    Set({9});
    RebuildGroup(e);
  } else if (Atlas::ObjectNodeKind(e) == kKindEffector) {
    Set({9});
    if (DeformersServices* deformers = ::Deformers::Get()) deformers->Effector_UpdateDeformation(e);
  }
  Set({71, 72, 73, 75});
}

void Replay::SkinRecord() {
  // The kind says what follows, also when the element is gone.
  auto kind = std::int16_t(Atlas::Strm_Read16Native(s_));
  auto index = std::int32_t(Atlas::Strm_Read32Native(s_));
  // Looked up by hand instead of through ReadElementReference, which would return null and lose
  // the kind that decides between the two layouts below.
  Element* e = kind > 0 && index > 0 ? Element_NthOfKind(kind, index) : nullptr;
  if (kind == kKindGroup) {
    Transfers().TransferSkin(s_, e, e ? 0 : 2);
    if (e) RebuildGroup(e);
  } else if (kind == kKindEffector) {
    // The affected elements are asked for after the bindings have been read, so the refresh goes
    // by the restored state.
    Transfers().TransferSkinBindings(s_, e, e ? 0 : 2);
    if (e)
      if (ElementsServices* elements = Elements::Get())
        for (Element* held : elements->Effector_AffectedElements(e))
          if (DeformersServices* deformers = ::Deformers::Get()) deformers->Element_RefreshDeformedGeometry(held);
  }
  Set({19, 71, 72, 73});
}

void Replay::ChannelContents() {
  Element* e = ReadElementReference();
  auto id = std::int32_t(Atlas::Strm_Read32Native(s_));
  Channel* channel = FindChannel(e, id);
  if (!channel) {
    Transfers().TransferChannel(s_, nullptr, nullptr, 2);
    return;
  }
  // The channel still exists and is refilled where it stands, so its old keys go first and, unlike
  // in WholeChannel, no linking into the list is needed.
  Channel_DeleteKeys(channel, KeyAll, gProjectTime.currentTime);
  Transfers().TransferChannel(s_, &channel, Element_GetChannels(e), 0);
  channel->element = e;
  Channel_ResetRefCounts(Element_GetChannels(e));
  Set({1, 2, 3, 4, 5, 6, 9, 12, 13, 14, 22, 73});
}

// What follows a restored channel of a group or an effector.
void Replay::AfterChannelReplay(Element* e, std::int32_t channelId) {
  if (!e) return;
  // Component ids share the tens of their channel: 1013 / 10 * 10 = 1010. The tests below can
  // therefore compare channel ids alone.
  const std::int32_t id = channelId / 10 * 10;
  // Channels that place the element. A change to one of them moves geometry that depends on the
  // element, so it is updated now and not left to the flags.
  const bool transform = (id >= 1010 && id <= 1080) || (id >= 1120 && id <= 1140) || (id >= 1200 && id <= 1230);
  if (Atlas::ObjectNodeKind(e) == kKindGroup) {
    GroupsServices* groups = Groups::Get();
    if (id == 1000 && groups) groups->MarkPlugInChannelChanged(e, 2);
    if (transform) {
      if (DeformersServices* deformers = ::Deformers::Get()) deformers->Element_RefreshDeformedGeometry(e);
      if (groups) groups->MarkPlugInChannelChanged(e, 4);
    }
  } else if (Atlas::ObjectNodeKind(e) == kKindEffector) {
    if (id == 2020)
      if (DeformersServices* deformers = ::Deformers::Get()) deformers->Effector_UpdateDeformation(e);
    if (transform)
      if (ElementsServices* elements = Elements::Get()) elements->Effector_Update(e);
  }
}

// A created model file goes with its groups, the deepest first.
void Replay::RemoveModelFile(Element* modelFile) {
  // The groups are collected first because removing one changes the list being walked.
  std::vector<Element*> groups;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (g->modelFile == modelFile) groups.push_back(g);
  // Children come before their parents, so no group is removed while one of its own groups below
  // it still waits. Groups of equal depth stay in list order.
  std::stable_sort(groups.begin(), groups.end(), [](const Element* a, const Element* b) {
    return Atlas::ObjectNodeDepth(a) > Atlas::ObjectNodeDepth(b);
  });
  for (Element* g : groups) Element_RemoveFromScene(g, false);
  // Last, because the groups hold pointers to it.
  Element_RemoveFromScene(modelFile, false);
}

void Replay::ElementOrder() {
  Transfers().TransferElementOrder(s_, 0);
  // The hierarchy numbers follow the list order, so they are worked out after the order is
  // restored and before the layout is told to rebuild.
  Element_RenumberHierarchy();
  Element_PostChange(kChangeLayoutRebuild, nullptr, 0x4fffff0);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
  for (int pane : {1, 2, 3}) Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane), 0x4fffff0);
}

// Morph targets name their element by id: re-created elements are found
// again.
void ResolveMorphTargets() {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (!Element_HasChannelList(e)) continue;
    for (Atlas::ObjectNode* d = Element_GetDeformations(e); d; d = d->next)
      for (Atlas::ObjectNode* m = static_cast<MorphSet*>(d)->records; m; m = m->next)
        for (Atlas::ObjectNode* t = static_cast<MorphRecord*>(m)->targets; t; t = t->next) {
          auto* target = static_cast<MorphTarget*>(t);
          // An element that was deleted and restored lies at a new address, but its id is the
          // same, so every pointer is looked up anew. Id 0, or an id that is not found, leaves the
          // target without a group.
          target->group = target->groupId ? Element_FindByIdFast(target->groupId) : nullptr;
        }
  }
}

// The order matters: pointers and the hierarchy are put right and the curves rebuilt first, and
// only then are redraws and dialog refreshes posted, which rely on that state.
void Replay::Finish() {
  auto on = [this](int f) { return flags_.test(std::size_t(f)); };
  auto post = [](std::int32_t code, std::intptr_t object, std::uint32_t mask) {
    Element_PostChange(code, object ? ChangeNumber(object) : nullptr, mask);
  };
  if (!Element_IsChangeSuppressed(kChangeCurrentTime)) post(kChangeCurrentTime, 0, 0xfffff);
  ResolveMorphTargets();
  // Set when a group or model file was removed or a group brought back, the cases in which a model
  // may have lost its last user.
  if (on(78)) GroupModels_PurgeUnused();
  if (on(74)) {
    Element_RenumberHierarchy();
    Element_UpdateAll();
    Constraints_EvaluateAll();
    post(kChangeRebuildMenu, 140, 0x7fffffff);
  }
  if (on(75)) {
    // Covers all animated elements and not just those touched. This is also what sorts in the keys
    // that KeyRemoved appended at the end of their curves.
    for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
      for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) Channel_RebuildCurve(c);
  }
  if (on(70)) post(kChangeRedrawViews, 0, 0x7fffff00);
  if (on(72))
    for (int view : {1, 2, 3}) post(kChangeRedrawViews, view, 0x7fffff00);
  if (on(71)) {
    post(kChangeCameraProjection, 4, 0x7ffff000);
    post(kChangeRedrawViews, 4, 0x7fffff00);
  }
  if (on(77)) post(kChangeCameraViewParameters, 4, 0x7ffff000);
  if (on(64)) post(kChangePathWindowSecond, 0, 0x7fffff00);
  if (on(73)) {
    post(kChangeLayoutRedrawPart, 0, 0x4fffff0);
    post(kChangeLayoutRebuild, 0, 0x4fffff0);
    post(kChangeLayoutRedraw31, 0, 0x4ffffff);
    post(kChangeLayout32, 0, 0x4ffffff);
    post(kChangeLayoutRows, 0, 0x4ffffff);
    post(kChangeHierarchy, 0, 0x3fffffff);
    post(kChangeTimingPalette, 0, 0x7ffff000);
    for (int pane : {1, 2, 3}) post(kChangeLayoutSelection, pane, 0x4fffff0);
  }
  bool anyDialog = false;
  // Flags 0 to 31 stand for dialogs, so a single one of them is enough to have the create editor
  // refreshed.
  for (int f = 0; f < 32; ++f) anyDialog = anyDialog || on(f);
  if (anyDialog) post(kChangeCreateEditor, 0, 0x7ffff0ff);
  if (on(19)) post(kChangeDialogPage, 418, 0x7ffff0ff);
  if (on(9)) post(kChangeDialogPage, 8100, 0x7ffff0ff);
  // Pairs of a flag and the number of the dialog it refreshes; the posts go out in the order of
  // the table.
  static constexpr int kDialogs[][2] = {{2, 400},  {3, 401},  {7, 417},  {4, 402},  {5, 406},  {6, 415},  {0, 403},
                                        {1, 404},  {18, 416}, {10, 408}, {20, 419}, {21, 420}, {11, 200}, {14, 409},
                                        {22, 425}, {15, 414}, {16, 413}, {13, 410}, {17, 412}, {12, 407}, {32, 402}, {8, 405}};
  for (const auto& d : kDialogs)
    if (on(d[0])) post(kChangeRefreshDialog, d[1], 0x7ffff0ff);
  if (on(95)) post(kChangeRebuildMenu, 0, 0x7fffffff);
  if (on(23)) post(kChangeRefreshDialog, 431, 0x7ffff0ff);
  if (on(24)) post(kChangeRefreshDialog, 430, 0x7ffff0ff);
  // Comes after all records, so that elements brought back by the replay are counted in and
  // removed ones are not.
  Selection_RebuildFromFlags();
  post(kChangeSceneBounds, 0, 0x7ffff000);
}

}  // namespace

void Undo_Replay(Atlas::Strm_Stream& stream, std::int32_t length) {
  // Set up and torn down by a local object so that a record that throws still closes the id map
  // and clears the bit. Without that, the next replay would start with state left over from this
  // one.
  struct Scope {
    Scope() {
      ElementIdMap_Begin();
      Element_SetFlagBitAll(kScratchBit, true);
    }
    ~Scope() {
      Element_SetFlagBitAll(kScratchBit, false);
      ElementIdMap_End();
    }
  } scope;
  BusyCursorScope cursor(60);
  Replay replay(stream);
  // Reads the kind of each record and calls back with the stream at its body. An exception from
  // Apply leaves here at once: the records replayed so far stay applied, and Finish is not
  // reached.
  Undo_WalkStep(stream, length, [&](std::uint16_t kind) {
    cursor.Animate();
    replay.Apply(kind);
  });
  // Still inside the scope, because ResolveMorphTargets looks elements up by id and needs the map
  // open.
  replay.Finish();
}
